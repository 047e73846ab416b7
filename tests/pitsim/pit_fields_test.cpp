// The field table of the pit edit/entry screen: each field's range, what an edit stores into the
// inputs, and the count field that follows the count.
#include "pitsim/pit_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_recorder.h"

namespace radon {
namespace {

using testing::ScreenRecorder;

const std::string kInvalid = "Invalid entry. Try again...";

struct FieldAt {
    const char* name;
    int row, column;
};

// One pit field edited on a console that keeps the screens the message appeared on.
struct PitField {
    explicit PitField(FieldAt at) : at(at) { console.watch(23, 2, kInvalid); }
    FieldEdit edit(float preset = 0) { return editField(console, inputs, at.row, at.column, preset); }
    float stored() { return *pitFieldMember(inputs, at.row, at.column); }
    std::size_t refusals() const { return console.appearances(23, 2, kInvalid).size(); }

    FieldAt at;
    ScreenRecorder console;
    PitInputs inputs = defaultPitInputs();
};

TEST(FieldRanges, IsInFieldRange) {
    const struct {
        int row, column;
        const char* text;
        bool inRange;
    } cases[] = {
        {5, 25, "75", true},     {5, 25, "75.5", false},    {5, 25, "0", false},
        {5, 25, ".001", true},   {5, 59, "75", true},       {5, 40, "-1", false},
        {7, 25, "3", true},      {7, 25, "3.001", false},   {7, 25, ".0000006", true},
        {7, 25, "0", false},     {7, 25, "-.00001", false}, {7, 59, "30", true},
        {7, 59, "50", true},     {7, 59, "29.99", false},   {7, 59, "50.01", false},
        {7, 59, "0", false},     {9, 25, "1", true},        {9, 31, "3", true},
        {9, 28, "0", false},     {9, 25, "4", false},       {13, 21, "0", true},
        {14, 36, "70", true},    {15, 21, "70.5", false},   {13, 51, "2000", true},
        {14, 51, "2001", false}, {15, 51, "0", true},       {13, 40, "2000", true},
        {13, 51, "-1", false},   {12, 21, "5", false},      {16, 21, "5", false},
        {4, 25, "5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInFieldRange(c.row, c.column, c.text), c.inRange)
            << "row " << c.row << ", column " << c.column << ", '" << c.text << "'";
}

TEST(PitFields, AcceptedTextIsStoredInTheFieldsMemberAndRefusedTextIsNot) {
    const struct {
        FieldAt field;
        const char* text;
        bool accepted;
        float value;  // when accepted
    } cases[] = {
        {{"slab length", 5, 25}, "75", true, 75},
        {{"slab width", 5, 59}, "75.5", false, 0},
        {{"permeability", 7, 25}, ".0000006", true, 6E-07f},
        {{"permeability", 7, 25}, "-.00001", false, 0},
        {{"pit radius", 7, 59}, "30", true, 30},
        {{"pit radius", 7, 59}, "29", false, 0},
        {{"X of point 1", 13, 21}, "7", true, 7},
        {{"Y of point 2", 14, 36}, "71", false, 0},
        {{"pressure of point 3", 15, 51}, "2000", true, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field.name) + ": '" + c.text + "'");
        PitField field(c.field);
        const float before = field.stored();
        // A refused text waits for a key after its message; Esc then ends the edit.
        field.console.pressEach(c.text).press(keys::kEnter).press(" ").press(keys::kEscape);
        field.edit();
        EXPECT_EQ(field.stored(), c.accepted ? c.value : before);
        EXPECT_EQ(field.refusals(), c.accepted ? 0u : 1u);
    }

    // With nothing typed the screen stores the value of Enter itself.
    PitField untouched({"slab length", 5, 25});
    untouched.inputs.slabLength = 60;
    untouched.console.press(keys::kEnter);
    EXPECT_EQ(untouched.edit(50).value, 50);
    EXPECT_EQ(untouched.inputs.slabLength, 60);
}

TEST(FieldEditor, CountFieldTakesNoTyping) {
    PitField field({"count", 9, 28});
    field.inputs.suctionCount = 2;
    field.console.pressEach("2").press(keys::kEnter).press(" ");
    field.console.press(keys::kBackspace).press(keys::kRight).press(" ");
    field.console.press(keys::kEnter);
    const FieldEdit edit = field.edit(1);
    EXPECT_EQ(field.refusals(), 2u);
    EXPECT_EQ(field.console.appearances(23, 2, kInvalid)[0].text(9, 28, 4), "    ");  // nothing echoed
    EXPECT_EQ(field.console.beeps(), 2);                                              // the refusals only
    EXPECT_EQ(edit.value, 2);  // with nothing typed, the current count
    EXPECT_EQ(field.inputs.suctionCount, 2);
    EXPECT_EQ(field.console.text(9, 28, 4), " 2  ");
    EXPECT_EQ(field.console.cell(9, 29).background, kLightGrey);
}

}  // namespace
}  // namespace radon
