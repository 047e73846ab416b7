/*
 * Tests the editor for one input field, from the syntax checks on the typed text up to whole edits
 * driven by scripted keys. Text goes through three stages when Enter or a cursor key commits it:
 * it must be an integer or a decimal by syntax, it is turned into a number, and the number must
 * lie in the range of the field. A refusal shows a message, waits for a key and starts the edit
 * again. The edit tests queue their keys before calling the editor, then check the returned
 * FieldEdit and what is left on the screen.
 */
#include "console/field_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "tests/support/screen_recorder.h"

namespace radon {
namespace {

using testing::ScreenRecorder;

// The text is 27 characters long, so from column 2 it covers columns 2 to 28 of row 23.
const std::string kInvalid = "Invalid entry. Try again...";

// A field table of the kind the data-entry screens have: wide fields that come to rest black on
// light grey, narrow fields of a table that come to rest light grey on blue, and a choice.
struct FieldAt {
    const char* name;
    // The values are row, column, width, range, choice flag, and the foreground and background at
    // rest. In the range, the two flags after the limits tell whether the lower and the upper
    // limit themselves are allowed: {0, 75, false, true} refuses 0 and takes 75.
    EditField edit;
    int row() const { return edit.row; }
    int column() const { return edit.column; }
};
const FieldAt kSlabLength{"slab length", {5, 25, 11, {0, 75, false, true}, false, kBlack, kLightGrey}};
const FieldAt kSlabWidth{"slab width", {5, 59, 11, {0, 75, false, true}, false, kBlack, kLightGrey}};
const FieldAt kPermeability{"permeability", {7, 25, 11, {0, 3, false, true}, false, kBlack, kLightGrey}};
const FieldAt kPitRadius{"pit radius", {7, 59, 11, {30, 50, true, true}, false, kBlack, kLightGrey}};
const FieldAt kCount{"count", {9, 28, 3, {1, 3, true, true}, true, kBlack, kLightGrey}};
const FieldAt kX1{"X of point 1", {13, 21, 3, {0, 70, true, true}, false, kLightGrey, kBlue}};
const FieldAt kY2{"Y of point 2", {14, 36, 3, {0, 70, true, true}, false, kLightGrey, kBlue}};
const FieldAt kPressure3{"pressure of point 3", {15, 51, 8, {0, 2000, true, true}, false, kLightGrey, kBlue}};
// The count field is left out because it is a choice and takes no typing.
const std::vector<FieldAt> kTypedFields{kSlabLength, kSlabWidth, kPermeability, kPitRadius,
                                        kX1,         kY2,        kPressure3};

// One field edited on a console that keeps the screens the message appeared on.
struct EditedField {
    // The watch has to be set before the edit starts, because the message is gone from the screen
    // again by the time the edit returns.
    explicit EditedField(FieldAt at) : at(at) { console.watch(23, 2, kInvalid); }
    // Passes no help hook; the help test calls editField directly for that reason.
    FieldEdit edit(float preset = 0) { return editField(console, at.edit, preset, nullptr); }
    std::size_t refusals() const { return console.appearances(23, 2, kInvalid).size(); }

    FieldAt at;
    ScreenRecorder console;
};

// ---------------------------------------------------------------------------------------------
// Syntax tests

TEST(FieldSyntax, IntegerText) {
    // An integer is empty, a lone 0, or digits that start with 1 to 9, with an optional sign in
    // front. A sign before a zero is refused, and so is a leading zero. An E is taken as the first
    // character but not after a digit, so "E5" passes and "5E" does not.
    const struct {
        const char* text;
        bool integer;
    } cases[] = {
        {"", true},    {"7", true},   {"0", true},   {"75", true},    {"07", false},  {"00", false},
        {"+5", true},  {"-5", true},  {"+0", false}, {"-0", false},   {"+", false},   {"-", false},
        {"+E", false}, {"E", true},   {"e5", true},  {"E55", true},   {"5E", false},  {"5E5", false},
        {"1.", false}, {".5", false}, {"1-", false}, {"6E-7", false}, {"+05", false}, {"12345", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isIntegerText(c.text), c.integer) << "'" << c.text << "'";
}

TEST(FieldSyntax, DecimalText) {
    // Apart from the empty text, a decimal needs a point, which is why "5" and "6E-7" fail here. A
    // single zero may stand before the point, but "00.5" and "05." are refused. After a signed
    // exponent two digits pass and a third does not, as "1.5E-12" and "1.5E-123" show, while an
    // unsigned exponent may run on, as in "9.E9999999".
    const struct {
        const char* text;
        bool decimal;
    } cases[] = {
        {"", true},
        {"5", false},
        {"6E-7", false},
        {".", false},
        {"0.", true},
        {"0.5", true},
        {"00.5", false},
        {"05.", false},
        {".0000006", true},
        {"6.E-7", true},
        {"6.0E-07", true},
        {"1.5E-12", true},
        {"1.5E-123", false},
        {"1.5E+1x", false},
        {"1.5E5", true},
        {"1.5e55", true},
        {"-.00001", true},
        {"+1.5", true},
        {"1.5-", true},
        {"1.2.3", false},
        {"E.5", false},
        {"1.E", true},
        {"1.E+", true},
        {"1.5E-", true},
        {".E5", true},
        {"9.E9999999", true},
        {"-.", true},
        {"1..", false},
        // A digit right after the exponent letter counts twice, which lets one bad character
        // through after it.
        {"1.E0.", true},
        {"1.E05.", true},
        {"1.E+0.", false},
        {"1.E0..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isDecimalText(c.text), c.decimal) << "'" << c.text << "'";
}

TEST(FieldSyntax, NumberATextDenotes) {
    // The conversion does not check syntax: it reads the number at the start and ignores what
    // cannot continue it. "2E-1E5" stops at the second E and gives 0.2, "5E+" drops the unfinished
    // exponent, and "07" gives 7 although the integer check refuses it. Text with no digits before
    // an exponent gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"E5", 0},       {"e", 0},
        {"+", 0},        {"", 0},
        {".", 0},        {"-", 0},
        {"1.5-", 1.5},   {"75", 75},
        {"+5", 5},       {"5E", 5},
        {"5E+", 5},      {"1.5E5", 150000},
        {"6.E-7", 6E-7}, {"-.00001", -0.00001},
        {"1.2.3", 1.2},  {".E5", 0},
        {"2E-1E5", 0.2}, {"07", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(fieldTextValue(c.text), c.value) << "'" << c.text << "'";
    // Beyond double precision: far above is refused by every range, far below is zero.
    EXPECT_EQ(fieldTextValue("9.E9999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(fieldTextValue("9.E-999999"), 0.0);
    // The stored value is rounded once, from the decimal.
    EXPECT_EQ(fieldTextSingle(".0000006"), 6E-07f);
    // Both spellings must give the identical float, so the comparison is exact. Rounding to double
    // first and then to float could end one step away.
    EXPECT_EQ(fieldTextSingle("6.0E-07"), 6E-07f);
    // 1E-50 still exists as a double but lies below the smallest float, so the stored value is
    // zero.
    EXPECT_EQ(fieldTextSingle("1.E-50"), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Committing typed text

struct TypedCase {
    FieldAt field;
    const char* text;
    bool accepted;
    float value;  // when accepted
};

TEST(FieldEditor, TypedTextIsCheckedOnCommit) {
    // The refusals come from different stages. "07" and "1.5E-123" fail the syntax. "0." is a
    // valid decimal, but its value 0 is the excluded lower limit of the slab length. "1.5E5" is
    // valid too, but 150000 is above 3. "9.E9999999" becomes infinity, which is above any upper
    // limit. "E" passes as an integer with the value 0, so it is accepted where 0 is in range.
    std::vector<TypedCase> cases = {
        {kSlabLength, "75", true, 75},
        {kSlabLength, "75.5", false, 0},
        {kSlabLength, "0", false, 0},
        {kSlabLength, "0.", false, 0},
        {kSlabLength, "1.E1.", true, 10},
        {kPermeability, "6.E-7", true, 6E-07f},
        {kPermeability, "6.0E-07", true, 6E-07f},
        {kPermeability, ".0000006", true, 6E-07f},
        {kPermeability, "1.5E-123", false, 0},
        {kPermeability, "1.5E5", false, 0},
        {kPermeability, "-.00001", false, 0},  // no soil has a negative permeability
        {kPermeability, "-1", false, 0},
        {kPermeability, "9.E9999999", false, 0},
        {kPitRadius, "30", true, 30},
        {kPitRadius, "29", false, 0},
        {kX1, "07", false, 0},
        {kX1, "7", true, 7},
        {kX1, "0", true, 0},
        {kX1, "+5", true, 5},
        {kX1, "+0", false, 0},
        {kX1, "+", false, 0},
        {kX1, "E", true, 0},
        {kY2, "e5", true, 0},
        {kPressure3, "E", true, 0},
        {kPressure3, "1.5-", true, 1.5},
        {kPressure3, "2000", true, 2000},
    };
    // Without a point this text is neither integer nor decimal, so no field takes it. The fields
    // of width 3 hold just two characters, so there the text committed is "6E", which is refused
    // as well.
    for (const FieldAt& field : kTypedFields) cases.push_back({field, "6E-7", false, 0});

    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(c.field.name) + ": '" + c.text + "'");
        EditedField field(c.field);
        // A refused text waits for a key after its message; Esc then ends the edit.
        field.console.pressEach(c.text).press(keys::kEnter).press(" ").press(keys::kEscape);
        const FieldEdit edit = field.edit();
        if (c.accepted) {
            // The edit has ended at Enter here, so the space and the Esc stay unread in the
            // script.
            EXPECT_FALSE(edit.escaped);
            EXPECT_TRUE(edit.typed);
            EXPECT_EQ(edit.value, c.value);
            EXPECT_EQ(field.refusals(), 0u);
        } else {
            EXPECT_TRUE(edit.escaped);
            EXPECT_FALSE(edit.typed);
            EXPECT_EQ(field.refusals(), 1u);
        }
    }
}

// The typed flag separates a value the user entered from the preset handed back, so a caller can
// tell whether there is anything new to store.
TEST(FieldEditor, NothingTypedGivesThePresetAndStoresNothing) {
    EditedField field(kSlabLength);
    field.console.press(keys::kEnter);
    FieldEdit edit = field.edit(50);
    EXPECT_EQ(edit.value, 50);
    EXPECT_EQ(edit.exitKey, ExitKey::Enter);
    EXPECT_FALSE(edit.typed);  // the screen stores the value of Enter itself
    // Redrawn at rest with the value it takes, black on light grey.
    EXPECT_EQ(field.console.text(5, 25, 12), " 50         ");
    // The first cell of a field is a blank before the number, so the digits start one column in,
    // at 26.
    EXPECT_EQ(field.console.cell(5, 26).foreground, kBlack);
    EXPECT_EQ(field.console.cell(5, 26).background, kLightGrey);
    // The colours for later writes are put back to light grey on blue, independent of the colours
    // the field rests in. Otherwise the next thing the caller writes would take on the field's
    // look.
    EXPECT_EQ(field.console.foreground(), kLightGrey);
    EXPECT_EQ(field.console.background(), kBlue);

    const struct {
        std::string key;
        ExitKey exit;
    } cursors[] = {{keys::kUp, ExitKey::Up},
                   {keys::kDown, ExitKey::Down},
                   {keys::kLeft, ExitKey::Left},
                   {keys::kRight, ExitKey::Right}};
    for (const auto& cursor : cursors) {
        // A fresh console for each key keeps the blank field seen below from being left over from
        // the edit before.
        EditedField moved(kSlabLength);
        moved.console.press(cursor.key);
        edit = moved.edit(50);
        EXPECT_EQ(edit.exitKey, cursor.exit);
        EXPECT_FALSE(edit.typed);
        EXPECT_EQ(moved.console.text(5, 25, 12), std::string(12, ' '));  // the caller redraws it
    }
}

TEST(FieldEditor, CursorKeyCommitsTypedText) {
    EditedField field(kPitRadius);
    field.console.pressEach("35").press(keys::kDown);
    const FieldEdit edit = field.edit(48);
    EXPECT_EQ(edit.exitKey, ExitKey::Down);
    EXPECT_TRUE(edit.typed);
    // The typed 35 wins over the preset 48, and a cursor key checks and returns it just as Enter
    // does.
    EXPECT_EQ(edit.value, 35);
}

TEST(FieldEditor, TableFieldsComeToRestInLightGreyOnBlue) {
    EditedField field(kPressure3);
    field.console.pressEach("1500").press(keys::kEnter);
    field.edit();
    // Reads nine cells for a field of width 8, so that a write past its end would show.
    EXPECT_EQ(field.console.text(15, 51, 9), " 1500    ");
    EXPECT_EQ(field.console.cell(15, 52).foreground, kLightGrey);
    EXPECT_EQ(field.console.cell(15, 52).background, kBlue);
}

TEST(FieldEditor, TypedTextIsEchoedHighlighted) {
    EditedField field(kPermeability);
    // "6.E-" is unfinished, but syntax is not checked until a commit. Esc leaves without redrawing
    // the field, so the highlighted echo can still be examined afterwards.
    field.console.pressEach("6.E-").press(keys::kEscape);
    field.edit();
    EXPECT_EQ(field.console.text(7, 25, 12), " 6.E-       ");
    // The highlight spans all 11 cells of the field, columns 25 to 35, not just the typed
    // characters.
    for (int column = 25; column <= 35; ++column) {
        EXPECT_EQ(field.console.cell(7, column).foreground, kBlue) << column;
        EXPECT_EQ(field.console.cell(7, column).background, kRed) << column;
    }
}

// A field takes one character less than its width, because the leading blank uses up a cell: width
// 3 takes two characters, width 8 seven and width 11 ten. The extra character sounds the bell and
// is dropped, and the text typed so far stays.
TEST(FieldEditor, TextBeyondTheLongestIsRefusedWithTheBell) {
    const struct {
        FieldAt field;
        const char* text;  // one character more than the field takes
        const char* shown;
    } cases[] = {
        {kX1, "123", " 12"},
        {kPressure3, "12345678", " 1234567"},
        {kSlabLength, "12345678901", " 1234567890"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.name);
        EditedField field(c.field);
        field.console.pressEach(c.text).press(keys::kEscape);
        const FieldEdit edit = field.edit();
        EXPECT_TRUE(edit.escaped);
        EXPECT_EQ(field.console.beeps(), 1);
        const std::string shown = c.shown;
        EXPECT_EQ(field.console.text(c.field.row(), c.field.column(), static_cast<int>(shown.size()) + 1),
                  shown + " ");
    }
}

TEST(FieldEditor, OtherKeysOnlySoundTheBell) {
    EditedField field(kSlabLength);
    // The a, the extended key and the tab ring once each and leave the text alone, so the 0 is
    // appended to the 6 and Enter commits 60.
    field.console.pressEach("6a").press(keys::kOtherExtended).press("\t").pressEach("0").press(keys::kEnter);
    const FieldEdit edit = field.edit(50);
    EXPECT_EQ(field.console.beeps(), 3);
    EXPECT_EQ(edit.value, 60);
}

TEST(FieldEditor, BackspaceRemovesTypedCharacters) {
    EditedField field(kSlabLength);
    field.console.pressEach("605").press(keys::kBackspace).press(keys::kEscape);
    field.edit(50);
    EXPECT_EQ(field.console.text(5, 25, 4), " 60 ");
    // Backspace is silent as long as some text remains after it.
    EXPECT_EQ(field.console.beeps(), 0);

    // Removing the last character, or Backspace with nothing typed, blanks the field with the
    // bell and starts the edit again, so Enter finds nothing typed.
    EditedField emptied(kSlabLength);
    emptied.console.pressEach("6").press(keys::kBackspace).press(keys::kBackspace).press(keys::kEnter);
    const FieldEdit edit = emptied.edit(50);
    EXPECT_EQ(emptied.console.beeps(), 2);
    EXPECT_FALSE(edit.typed);
    EXPECT_EQ(edit.value, 50);
}

TEST(FieldEditor, RefusedTextShowsTheMessageAndRestarts) {
    EditedField field(kSlabLength);
    field.console.pressEach("80").press(keys::kEnter).press(" ").pressEach("7").press(keys::kEnter);
    const FieldEdit edit = field.edit(50);
    EXPECT_EQ(edit.value, 7);  // the refused text is gone: only the 7 typed afterwards counts
    // Has to be an assertion, because the next line indexes the first recorded screen.
    ASSERT_EQ(field.refusals(), 1u);
    const auto& message = field.console.appearances(23, 2, kInvalid)[0];
    EXPECT_EQ(message.cell(23, 2).foreground, kBlack);  // after Enter: black on light grey
    EXPECT_EQ(message.cell(23, 2).background, kLightGrey);
    EXPECT_EQ(message.text(5, 26, 2), "80");  // the refused text stays in the field meanwhile
    // The bell rings at the refusal; the space that dismisses the message adds none.
    EXPECT_EQ(field.console.beeps(), 1);
    // The frame line comes back in light grey on blue.
    for (int column = 2; column <= 28; ++column) {
        // These are exactly the 27 cells the message covered. The editor draws this piece of the
        // frame itself, since the test never put one on the screen.
        EXPECT_EQ(field.console.screenChar(23, column), 205) << column;
        EXPECT_EQ(field.console.cell(23, column).foreground, kLightGrey) << column;
        EXPECT_EQ(field.console.cell(23, column).background, kBlue) << column;
    }
    EXPECT_EQ(field.console.screenChar(23, 29), ' ');  // nothing beyond the message is drawn

    EditedField moved(kSlabLength);
    // The colour of the message depends on the key that tried to commit: blue on light grey after
    // a cursor key, black after Enter.
    moved.console.pressEach("80").press(keys::kUp).press(" ").press(keys::kEscape);
    moved.edit(50);
    ASSERT_EQ(moved.refusals(), 1u);
    EXPECT_EQ(moved.console.appearances(23, 2, kInvalid)[0].cell(23, 2).foreground, kBlue);  // 1 on 7
}

TEST(FieldEditor, EscapeLeavesTheStoredValue) {
    EditedField field(kPermeability);
    field.console.pressEach(".00001").press(keys::kEscape);
    const FieldEdit edit = field.edit(6E-07f);
    EXPECT_TRUE(edit.escaped);
    // Although ".00001" would have been valid, Esc reports nothing typed, so a caller that goes by
    // this flag keeps its old value.
    EXPECT_FALSE(edit.typed);
    EXPECT_EQ(field.console.foreground(), kLightGrey);
    EXPECT_EQ(field.console.background(), kBlue);
}

TEST(FieldEditor, AChoiceTakesNoTyping) {
    EditedField field(kCount);
    // The script runs through three rounds. The 2 followed by Enter is refused, and so is
    // Backspace followed by Right; a space dismisses the message each time. The last Enter has no
    // other key before it and is accepted.
    field.console.pressEach("2").press(keys::kEnter).press(" ");
    field.console.press(keys::kBackspace).press(keys::kRight).press(" ");
    field.console.press(keys::kEnter);
    const FieldEdit edit = field.edit(2);
    EXPECT_EQ(field.refusals(), 2u);
    EXPECT_EQ(field.console.appearances(23, 2, kInvalid)[0].text(9, 28, 4), "    ");  // nothing echoed
    EXPECT_EQ(field.console.beeps(), 2);                                              // the refusals only
    EXPECT_FALSE(edit.typed);
    EXPECT_EQ(edit.value, 2);  // with nothing typed, the preset
    EXPECT_EQ(field.console.text(9, 28, 4), " 2  ");
    // The redraw at Enter uses the resting colours, as for a typed field.
    EXPECT_EQ(field.console.cell(9, 29).background, kLightGrey);
}

TEST(FieldEditor, HelpKeyCallsTheHookAndKeepsTheTypedText) {
    EditField field{13, 21, 3, FieldRange{0, 70, true, true}, false, kLightGrey, kBlue};
    MemoryConsole console;
    int helpShown = 0;
    // A help window that covers the field and does not put it back.
    auto help = [&] {
        // The window blanks columns 15 to 34 of row 13, which includes the field at 21 to 23, and
        // it also changes the current colours. The editor therefore has to set its own colours and
        // draw the text again after the hook returns.
        ++helpShown;
        console.setColour(kBlue, kLightGrey);
        console.moveTo(13, 15);
        console.writeBlanks(20);
    };
    console.pressEach("1").press(keys::kF1).press(keys::kEscape);
    editField(console, field, 0, help);
    EXPECT_EQ(helpShown, 1);
    // The text that Enter would store is on show again, highlighted.
    EXPECT_EQ(console.text(13, 21, 4), " 1  ");
    EXPECT_EQ(console.cell(13, 22).background, kRed);

    // The Esc above used up the script, so the same console can be given new keys. The 1 from the
    // first edit must not carry over: the result is 2, not 12.
    console.pressEach("2").press(keys::kEnter);
    EXPECT_EQ(editField(console, field, 0, help).value, 2);  // the hook may be empty, too:
    console.press(keys::kF1).press(keys::kEnter);
    // F1 does not count as typing, so with no hook the Enter after it still gives the preset 5.
    EXPECT_EQ(editField(console, field, 5, nullptr).value, 5);
}

}  // namespace
}  // namespace radon
