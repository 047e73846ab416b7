// Whole dialogues of ENTER: where it starts from, the fields, their checks and help, the
// confirmation and both ways out to MATSIM (MATSIM itself taking the data: tests/suite).
#include "enter/enter_flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/mat_inputs.h"
#include "records/handover_flags.h"
#include "records/mat_inputs_record.h"
#include "tests/enter/enter_console.h"
#include "tests/enter/enter_inputs.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

using testing::defaultsWith;
using testing::EnterConsole;
using testing::twoMats;
using Screen = EnterConsole::Screen;

// Every refusal of a typed text begins so; the rest says why.
const std::string kInvalid = "Invalid entry. ";

// A line of numbers as the programs write them: each in a print zone of 14, the last one
// followed by its blank and the line end.
std::string zonedLine(const std::vector<std::string>& texts) {
    // Needs at least one text, since the last is taken with back().
    std::string line;
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        line += texts[i] + " ";
        // Pads to the next multiple of 14 after the text and its blank: "-1 " is 3 long and grows
        // to 14. A text that fills its zone exactly, blank included, is followed by a whole empty
        // zone, as 14 / 14 + 1 gives 28.
        line.resize((line.size() / 14 + 1) * 14, ' ');
    }
    return line + texts.back() + " \r\n";
}

// The two lines differ in the second number, dataReady: -1 after confirmed inputs, 0 after a
// return without them. The blank before the 0 is the place of the sign.
const std::string kFlagsDataReady = zonedLine({"-1", "-1"});
const std::string kFlagsNoData = zonedLine({"-1", " 0"});

// Compares field by field so that a failure names the value that differs. The mat values are
// compared for both mats, even where the count says that one is in use.
void expectSameInputs(const MatInputs& a, const MatInputs& b) {
    EXPECT_EQ(a.slabLength, b.slabLength);
    EXPECT_EQ(a.slabWidth, b.slabWidth);
    EXPECT_EQ(a.permeability, b.permeability);
    EXPECT_EQ(a.pressure, b.pressure);
    EXPECT_EQ(a.matCount, b.matCount);
    EXPECT_EQ(a.matWidth, b.matWidth);
    EXPECT_EQ(a.matPosition, b.matPosition);
    EXPECT_EQ(a.matLength, b.matLength);
    EXPECT_EQ(a.matDistance, b.matDistance);
}

class EnterDialogue : public ::testing::Test {
  protected:
    // files is built from dir.path(), so dir has to stay declared before it.
    EnterDialogue() : files(dir.path()) {}

    // Plays the dialogue to its end with the keys queued so far and returns the name of the
    // program that comes next, or an empty text if none can be started. All keys must therefore be
    // queued before this is called.
    std::string run() { return runFlow(console, files, runEnter); }
    // Returns the console so that a test can go on queuing keys, as in enters(9).type("Y"). type
    // ends its text with Enter, while press and pressEach add nothing.
    EnterConsole& enters(int count) {
        for (int i = 0; i < count; ++i) console.press(keys::kEnter);
        return console;
    }
    // ASSERT_TRUE needs a function that returns nothing, and on failure it leaves this helper, not
    // the test that called it.
    void record(const MatInputs& in) { ASSERT_TRUE(writeMatInputs(files, in)); }
    MatInputs stored() {
        const std::optional<MatInputs> read = readMatInputs(files);
        EXPECT_TRUE(read) << "MATSIM.TMP holds no record";
        // Falls back to empty inputs so that a missing record is reported as a failure instead of
        // reading an empty optional.
        return read.value_or(MatInputs{});
    }
    // The screen on which the key before the last was taken, e.g. the one Esc was pressed on.
    const Screen& screenOfKey(std::size_t fromEnd) const {
        return console.screens()[console.screens().size() - 1 - fromEnd];
    }

    testing::TempDir dir;
    DataFiles files;
    EnterConsole console;
};

// ---------------------------------------------------------------------------------------------
// Where the screen starts from

TEST_F(EnterDialogue, WithoutARecordTheScreenShowsTheDefaults) {
    console.press(keys::kEscape);
    EXPECT_EQ(run(), "MATSIM");
    // A screen is kept as its key is taken, so the first one shows the dialogue before anything
    // was done to it.
    const Screen& start = console.screens().front();
    SCOPED_TRACE(start.dump());
    EXPECT_TRUE(start.shows(3, 16, "E D I T  /  E N T R Y    D R A I N M A T   D A T A"));
    EXPECT_TRUE(start.shows(6, 5, "Slab length (ft)    :  50 "));
    EXPECT_TRUE(start.shows(6, 40, "Slab width (ft)    :  50 "));
    EXPECT_TRUE(start.shows(8, 5, "Permeability (cm2)  :  .0000006 "));
    EXPECT_TRUE(start.shows(8, 40, "Pressure (Pa)      :  400 "));
    EXPECT_TRUE(start.shows(10, 5, "Number of drainmats :  1 "));
    EXPECT_TRUE(start.shows(10, 40, "Drainmat width (cm):  48 "));
    EXPECT_TRUE(
        start.shows(14, 5, "Drainmat     Position         Length (ft)       Distance from edge (ft)"));
    EXPECT_TRUE(start.shows(15, 9, "1        AXIAL "));
    EXPECT_TRUE(start.shows(15, 36, " 25 "));
    EXPECT_TRUE(start.shows(15, 58, " 20 "));
    EXPECT_TRUE(start.shows(21, 8, "F1 : HELP   Esc: Main Menu"));
    EXPECT_EQ(start.highlighted(), EntryField::SlabLength);
    // The upper fields rest black on light grey, the table in light grey on blue; the second
    // mat's row is dimmed while there is one mat.
    EXPECT_EQ(start.cell(8, 28).background, kLightGrey);
    EXPECT_EQ(start.cell(15, 18).foreground, kLightGrey);
    EXPECT_EQ(start.cell(15, 18).background, kBlue);
    EXPECT_EQ(start.cell(16, 9).character, '2');
    EXPECT_EQ(start.cell(16, 9).foreground, kDarkGrey);
    EXPECT_EQ(start.cell(16, 38).foreground, kDarkGrey);
    EXPECT_FALSE(dir.has("MATSIM.TMP")) << "Esc writes no inputs";
}

TEST_F(EnterDialogue, ConfirmedDefaultsMakeTheDocumentedRecord) {
    // With one mat there are nine fields: six for the slab, the pressure and the mats in common,
    // and three for mat 1. The ninth Enter leads to the confirmation.
    enters(9).type("Y");
    EXPECT_EQ(run(), "MATSIM");
    // Twelve numbers are written whatever the mat count. The seventh is mat 1's position, where 1
    // is axial, and the three zeros at the end belong to the second mat, which is not in use.
    EXPECT_EQ(dir.read("MATSIM.TMP"), zonedLine({" 50", " 50", " .0000006", " 400", " 1", " 48", " 1", " 25",
                                                 " 20", " 0", " 0", " 0"}));
    EXPECT_EQ(dir.read("FLAG.TMP"), kFlagsDataReady);
}

TEST_F(EnterDialogue, StartsFromTheRecordAndStoresItAsItWas) {
    record(twoMats());
    const std::string before = dir.read("MATSIM.TMP");
    // The second mat's position, length and distance add three fields to the nine, so twelve
    // Enters reach the confirmation.
    enters(12).type("y");
    EXPECT_EQ(run(), "MATSIM");
    const Screen& start = console.screens().front();
    SCOPED_TRACE(start.dump());
    EXPECT_TRUE(start.shows(6, 27, " 60 "));
    EXPECT_TRUE(start.shows(6, 61, " 40 "));
    EXPECT_TRUE(start.shows(8, 27, " .000001 "));
    EXPECT_TRUE(start.shows(10, 27, " 2 "));
    EXPECT_TRUE(start.shows(15, 17, " TRANSVERSAL "));
    EXPECT_TRUE(start.shows(15, 36, " 30 "));
    EXPECT_TRUE(start.shows(16, 9, "2        AXIAL "));
    EXPECT_TRUE(start.shows(16, 36, " 50 "));
    EXPECT_TRUE(start.shows(16, 58, " 25 "));
    EXPECT_EQ(start.cell(16, 9).foreground, kLightGrey) << "two mats: the second row is in use";
    // Compared byte for byte: numbers that are read, shown and written again must come out in the
    // same form.
    EXPECT_EQ(dir.read("MATSIM.TMP"), before);
    EXPECT_EQ(dir.read("FLAG.TMP"), kFlagsDataReady);
}

TEST_F(EnterDialogue, AnUnreadableRecordGivesTheDefaults) {
    // Three numbers where a record has twelve. None of them is taken over in part, and the file
    // itself stays as it is, since Esc does not write the record.
    dir.put("MATSIM.TMP", " 50  50  .0000006\r\n");
    console.press(keys::kEscape);
    EXPECT_EQ(run(), "MATSIM");
    EXPECT_TRUE(console.screens().front().shows(15, 17, " AXIAL "));
    EXPECT_TRUE(console.screens().front().shows(15, 36, " 25 "));
    EXPECT_EQ(dir.read("MATSIM.TMP"), " 50  50  .0000006\r\n");
}

// ---------------------------------------------------------------------------------------------
// Editing fields

TEST_F(EnterDialogue, TypedValuesAreStoredByEnterAndByTheCursorKeys) {
    // A cursor key stores a typed number just as Enter does and moves on, so the slab width is the
    // next field.
    console.pressEach("60").press(keys::kRight);      // slab length, left by a cursor key
    console.type("40");                               // slab width
    console.press(keys::kEnter);                      // permeability kept
    console.type("250");                              // pressure
    // On a choice field the right arrow steps the value and stays there; Enter is needed to go on.
    console.press(keys::kRight).press(keys::kEnter);  // two mats
    console.type("30");                               // mat width
    console.press(keys::kRight).press(keys::kEnter);  // mat 1 transversal
    console.type("30").type("10");
    console.press(keys::kEnter);  // mat 2 axial: the position it was given when it came into use
    console.type("50").type("25");
    console.type("Y");
    EXPECT_EQ(run(), "MATSIM");
    MatInputs expected = twoMats();
    // The dialogue began with the defaults and the permeability was passed over with Enter, so it
    // keeps the default and not the value of twoMats.
    expected.permeability = 6E-07f;
    expectSameInputs(stored(), expected);
    EXPECT_EQ(dir.read("FLAG.TMP"), kFlagsDataReady);
}

// The Enter presses that lead from the screen start to a field (all fields with two mats).
int entersTo(EntryField field) {
    // The order of the enumerators must match the order in which Enter visits the fields:
    // SlabLength is 0 and Pressure, the fourth field, is 3. With one mat the count would be too
    // high for what follows the second mat's fields.
    return static_cast<int>(field);
}

struct TypedCase {
    EntryField field;
    const char* typed;
    const char* shownAfterEnter;  // nullptr: refused
};

TEST_F(EnterDialogue, TypedTextsAreCheckedForSyntaxAndRange) {
    // Most limits are tried from both sides: a slab length of 9 is refused and 10 taken, 150 taken
    // and 151 refused. The texts shown after Enter are in the program's own number form, so
    // 6.0E-07 comes back as .0000006, with a blank on either side that rules out leftover digits.
    const TypedCase cases[] = {
        {EntryField::SlabLength, "9", nullptr},
        {EntryField::SlabLength, "10", " 10 "},
        {EntryField::SlabLength, "150", " 150 "},
        {EntryField::SlabLength, "151", nullptr},
        {EntryField::SlabLength, "0", nullptr},
        {EntryField::SlabLength, "12.5.", nullptr},
        {EntryField::SlabWidth, "9.99", nullptr},
        {EntryField::SlabWidth, "10.0", " 10 "},
        {EntryField::Permeability, "0", nullptr},
        {EntryField::Permeability, "6E-7", nullptr},  // an exponent needs a decimal point
        {EntryField::Permeability, "6.0E-07", " .0000006 "},
        {EntryField::Permeability, "1.0E-16", nullptr},
        {EntryField::Permeability, "1.0E-15", " 1E-15 "},
        {EntryField::Permeability, ".001", " .001 "},
        {EntryField::Permeability, ".0011", nullptr},
        {EntryField::Permeability, "-.0000006", nullptr},
        {EntryField::Pressure, "0", nullptr},  // a run at 0 Pa would never stop
        {EntryField::Pressure, ".5", nullptr},
        {EntryField::Pressure, "1", " 1 "},
        {EntryField::Pressure, "2000", " 2000 "},
        {EntryField::Pressure, "2001", nullptr},
        {EntryField::Pressure, "-400", nullptr},
        {EntryField::MatWidth, "19", nullptr},
        {EntryField::MatWidth, "20", " 20 "},
        {EntryField::MatWidth, "60", " 60 "},
        {EntryField::MatWidth, "61", nullptr},
        {EntryField::Length1, "0", nullptr},
        {EntryField::Length1, "1", " 1 "},
        {EntryField::Length1, "145", " 145 "},
        {EntryField::Length1, "146", nullptr},
        {EntryField::Distance1, "1.9", nullptr},
        {EntryField::Distance1, "2", " 2 "},
        {EntryField::Distance1, "150", " 150 "},
        {EntryField::Distance1, "151", nullptr},
        {EntryField::Length2, "0", nullptr},
        {EntryField::Length2, "2.5", " 2.5 "},
        {EntryField::Distance2, "1", nullptr},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(entryFieldDescription(c.field).label) + " '" + c.typed + "'");
        // A directory and console of its own for each case, so that no record, flag or key is
        // carried over from the case before.
        testing::TempDir caseDir;
        DataFiles dialogueFiles{caseDir.path()};
        EnterConsole dialogue;
        ASSERT_TRUE(writeMatInputs(dialogueFiles, twoMats()));
        const std::string before = caseDir.read("MATSIM.TMP");
        for (int i = 0; i < entersTo(c.field); ++i) dialogue.press(keys::kEnter);
        dialogue.type(c.typed);
        // A refusal waits for one more key. After an accepted text no key is due, and a blank
        // queued there would be typed into the next field.
        if (!c.shownAfterEnter) dialogue.press(" ");  // the key that takes the message away
        dialogue.press(keys::kEscape);
        ASSERT_EQ(runFlow(dialogue, dialogueFiles, runEnter), "MATSIM");

        const EditField& at = entryFieldDescription(c.field).edit;
        // Row 23 is the lower frame line, which the message covers for as long as it is shown.
        const std::vector<Screen> refusals = dialogue.screensShowing(23, 2, kInvalid);
        const Screen& last = dialogue.screens().back();  // the one Esc was pressed on
        if (c.shownAfterEnter) {
            EXPECT_TRUE(refusals.empty());
            EXPECT_TRUE(last.shows(at.row, at.column, c.shownAfterEnter)) << last.dump();
        } else {
            // Asserted, not expected, because refusals[0] is read next.
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_EQ(refusals[0].highlighted(), c.field) << refusals[0].dump();
            // The frame line is put back and the field is edited again.
            EXPECT_EQ(last.cell(23, 2).character, 205);
            EXPECT_EQ(last.highlighted(), c.field);
        }
        // Even an accepted value stays on the screen until the confirmation, so Esc leaves the
        // file byte for byte as it was.
        EXPECT_EQ(caseDir.read("MATSIM.TMP"), before) << "Esc keeps the record";
    }
}

// The message row says why a text is refused: the field's range, or what the form lacks.
TEST_F(EnterDialogue, RefusedTextsAreToldWhy) {
    // The form is judged before the range: 6E-7 would lie within the permeability's range, yet it
    // is refused for its missing decimal point. A choice field refuses any typed text in words of
    // its own, without a range.
    const struct {
        EntryField field;
        const char* typed;
        std::string message;
    } cases[] = {
        {EntryField::SlabLength, "151", "Invalid entry. Slab length (ft): from 10 to 150. Try again..."},
        {EntryField::Permeability, ".0011",
         "Invalid entry. Permeability (cm2): from 1.0E-15 to 1.0E-03. Try again..."},
        {EntryField::Permeability, "6E-7",
         "Invalid entry. An exponent needs a decimal point, as in 6.E-7. Try again..."},
        {EntryField::Permeability, "1.5E-123",
         "Invalid entry. An exponent has at most two digits, as in 6.E-07. Try again..."},
        {EntryField::Pressure, "0", "Invalid entry. Pressure (Pa): from 1 to 2000. Try again..."},
        {EntryField::Length1, "07", "Invalid entry. Not a number of the form 25, 2.5 or 6.E-7. Try again..."},
        {EntryField::Distance2, "151",
         "Invalid entry. Drainmat 2 distance from edge (ft): from 2 to 150. Try again..."},
        {EntryField::Position1, "1",
         "Invalid entry. Drainmat 1 position: AXIAL or TRANSVERSAL, by the arrow keys."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(entryFieldDescription(c.field).label) + " '" + c.typed + "'");
        testing::TempDir caseDir;
        EnterConsole dialogue;
        // This local hides the fixture's files, which belong to another directory.
        DataFiles files(caseDir.path());
        ASSERT_TRUE(writeMatInputs(files, twoMats()));
        for (int i = 0; i < entersTo(c.field); ++i) dialogue.press(keys::kEnter);
        // The blank takes the message away and Esc then leaves, so the last screen kept is the one
        // after the message.
        dialogue.type(c.typed).press(" ").press(keys::kEscape);
        ASSERT_EQ(runFlow(dialogue, files, runEnter), "MATSIM");

        const std::vector<Screen> told = dialogue.screensShowing(23, 2, c.message);
        ASSERT_EQ(told.size(), 1u) << dialogue.screens().back().dump();
        EXPECT_EQ(told[0].cell(23, 80).character, 188) << "the frame's corner stays";
        // The key takes the message away and the whole frame line is back.
        const Screen& after = dialogue.screens().back();
        // Columns 2 to 79 are the 78 places a message can cover; the longest one must leave none
        // of its characters behind.
        for (int column = 2; column <= 79; ++column)
            EXPECT_EQ(after.cell(23, column).character, 205) << column;
    }
}

// The message row holds 78 characters between the frame's corners: every reason fits whole.
TEST(EntryRefusalMessage, EveryMessageFitsTheFrameLine) {
    // Every field is tried with a number out of range, two faulty exponents, a leading zero and a
    // bare sign.
    for (EntryField field : allEntryFields()) {
        for (const char* typed : {"99999", "6E-7", "1.5E-123", "07", "+"}) {
            const std::string message = entryRefusalMessage(field, typed);
            // There is no room to spare: the range message for the distance of drainmat 2, with
            // its "from 2 to 150", is exactly 78 characters long.
            EXPECT_LE(message.size(), 78u) << message;
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the words.
            EXPECT_EQ(message.rfind("Invalid entry. ", 0), 0u) << message;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Help

struct HelpCase {
    EntryField field;
    // Looked for anywhere in the title row, so its exact column is left open.
    const char* title;
    // Compared from column 16, just inside the frame, so its leading blanks count.
    const char* rangeLine;  // a line of the page that states the range, or the choice keys
};

TEST_F(EnterDialogue, F1ShowsTheFieldsPageAndPutsTheScreenBack) {
    const HelpCase cases[] = {
        {EntryField::SlabLength, "Slab length", "  Range: 10 to 150 ft."},
        {EntryField::SlabWidth, "Slab width", "  Range: 10 to 150 ft."},
        {EntryField::Permeability, "Permeability", "  Range: 1.0E-15 to 1.0E-03 cm2."},
        {EntryField::Pressure, "Pressure", "  Range: 1 to 2000 Pa."},
        {EntryField::MatCount, "Number of Drainmats", "  the same width. Choose with the left and right"},
        {EntryField::MatWidth, "Drainmat width", "  Range: 20 to 60 cm."},
        {EntryField::Position1, "Drainmat position", "  Choose with the left and right arrow keys."},
        {EntryField::Length1, "Drainmat length", "  1 ft up to that side less 6 ft (drainmat 1) or"},
        {EntryField::Distance1, "Distance from edge (ft)", "  2 ft and two drainmat widths; at most about"},
        {EntryField::Position2, "Drainmat position", "  Choose with the left and right arrow keys."},
        {EntryField::Length2, "Drainmat length", "  5 ft (drainmat 2), its ends at least two"},
        {EntryField::Distance2, "Distance from edge (ft)", "  2 ft and two drainmat widths; at most about"},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.title);
        testing::TempDir caseDir;
        DataFiles dialogueFiles{caseDir.path()};
        EnterConsole dialogue;
        ASSERT_TRUE(writeMatInputs(dialogueFiles, twoMats()));
        for (int i = 0; i < entersTo(c.field); ++i) dialogue.press(keys::kEnter);
        // F1 opens the page, the blank closes it and Esc leaves.
        dialogue.press(keys::kF1).press(" ").press(keys::kEscape);
        ASSERT_EQ(runFlow(dialogue, dialogueFiles, runEnter), "MATSIM");

        const auto& screens = dialogue.screens();
        // Counted from the end, because the number of Enters before differs by field: third from
        // last is the screen F1 was pressed on, then the page, then the screen Esc was pressed on.
        const Screen& beforeHelp = screens[screens.size() - 3];
        const Screen& help = screens[screens.size() - 2];
        const Screen& after = screens.back();
        SCOPED_TRACE(help.dump());
        EXPECT_EQ(help.cell(7, 15).character, 201) << "the window's frame";
        EXPECT_EQ(help.cell(17, 65).character, 188);
        EXPECT_EQ(help.cell(10, 30).background, kLightGrey);
        EXPECT_NE(help.text(8, 16, 49).find(c.title), std::string::npos);
        bool rangeShown = false;
        // The row of the line varies from page to page, so all rows between the title and the
        // lower frame are searched.
        for (int row = 9; row <= 16; ++row)
            if (help.shows(row, 16, c.rangeLine)) rangeShown = true;
        EXPECT_TRUE(rangeShown);
        EXPECT_TRUE(help.shows(15, 16, "  Press any key to continue.."));
        // Compares characters and colours of the whole screen, so the window must put back all
        // that it covered.
        EXPECT_TRUE(after.cells == beforeHelp.cells) << after.dump();
    }
}

TEST_F(EnterDialogue, TypedTextSurvivesTheHelpPageAndItsKey) {
    console.press(keys::kEnter).press(keys::kEnter).press(keys::kEnter);  // to the pressure
    // The 5 is typed before the page opens, the 7 only closes it, and the 0 goes on where the
    // typing stopped. The result is 50, not 570 or 0.
    console.press("5").press(keys::kF1).press("7").press("0").press(keys::kEnter);
    // Five fields are left after the pressure when there is one mat: the count, the width, and mat
    // 1's position, length and distance.
    enters(5).type("Y");
    EXPECT_EQ(run(), "MATSIM");
    EXPECT_EQ(stored().pressure, 50) << "the key that closed the page was not typed";
}

// ---------------------------------------------------------------------------------------------
// Choices and the second mat

TEST_F(EnterDialogue, ChoicesAreSteppedWithTheArrowKeysAndRefuseTyping) {
    // Four Enters use up screens 0 to 3, so screen 4 is the first on the count field. A screen
    // shows the state before its own key, so the effect of key 4 is seen on screen 5.
    enters(4);
    console.press(keys::kRight);  // two mats
    console.press(keys::kLeft);   // one mat
    console.press(keys::kRight);  // two mats again
    console.press(keys::kEnter).press(keys::kEnter);
    console.press(keys::kRight);                        // mat 1 transversal
    console.press(keys::kLeft);                         // axial
    // Stepping left from axial, the first choice, goes round to transversal, just as stepping
    // right does.
    console.press(keys::kLeft);                         // transversal
    console.press("1").press(keys::kEnter).press(" ");  // typing on a choice is refused
    console.press(keys::kEnter);
    console.press(keys::kEscape);
    EXPECT_EQ(run(), "MATSIM");

    const auto& s = console.screens();
    ASSERT_GE(s.size(), 12u);
    // s[4..6]: the keys taken on the count field after each step.
    EXPECT_TRUE(s[5].shows(10, 27, " 2 ")) << s[5].dump();
    EXPECT_EQ(s[5].cell(16, 9).foreground, kLightGrey) << "the second mat's row comes into use";
    // The defaults hold 0 as the second mat's position, which is no choice; raising the count
    // gives it a valid one.
    EXPECT_TRUE(s[5].shows(16, 17, " AXIAL ")) << "with a position of its own";
    EXPECT_TRUE(s[6].shows(10, 27, " 1 "));
    EXPECT_EQ(s[6].cell(16, 9).foreground, kDarkGrey);
    EXPECT_TRUE(s[7].shows(10, 27, " 2 "));
    EXPECT_EQ(s[8].highlighted(), EntryField::MatWidth);
    EXPECT_TRUE(s[10].shows(15, 17, " TRANSVERSAL "));
    EXPECT_EQ(s[10].cell(15, 18).background, kRed);
    // The trailing blanks matter: AXIAL is shorter than TRANSVERSAL, and the rest of the longer
    // word has to be wiped.
    EXPECT_TRUE(s[11].shows(15, 17, " AXIAL       "));
    EXPECT_TRUE(s[12].shows(15, 17, " TRANSVERSAL "));
    EXPECT_EQ(console.screensShowing(23, 2, kInvalid).size(), 1u);
    const Screen& onLength = console.screens().back();
    EXPECT_EQ(onLength.highlighted(), EntryField::Length1);
    EXPECT_TRUE(onLength.shows(15, 17, " TRANSVERSAL ")) << "Enter after the refusal keeps the choice";
    // Once left, the field loses its red highlight and rests in the table's blue.
    EXPECT_EQ(onLength.cell(15, 18).background, kBlue);
}

TEST_F(EnterDialogue, WithOneMatTheSecondMatIsSkippedAndKept) {
    // The second mat holds values that would be refused if it were in use, which shows that one
    // not counted is neither checked nor changed.
    MatInputs in = twoMats();
    in.matCount = 1;
    in.matPosition[1] = 7;  // no position at all, and no length: it does not count
    in.matLength[1] = 0;
    record(in);
    // Six Enters reach mat 1's position. Down would lead to the second mat's row, but with one mat
    // it goes round to the top of the screen.
    enters(6).press(keys::kDown);  // from mat 1's position down: round to the slab
    console.press(keys::kUp);      // and up again: to mat 1, not mat 2
    console.press(keys::kRight);   // mat 1 axial (it was transversal)
    enters(3).type("Y");           // its length, its distance, then the confirmation
    EXPECT_EQ(run(), "MATSIM");

    const auto& s = console.screens();
    SCOPED_TRACE(s.front().dump());
    EXPECT_TRUE(s.front().shows(16, 17, " 7 ")) << "a position that is no choice shows as its number";
    EXPECT_EQ(s.front().cell(16, 18).foreground, kDarkGrey);
    // Screens 0 to 5 belong to the Enters and 6 to the Down key, so screen 7 shows where Down led
    // and screen 8 where Up led back to.
    EXPECT_EQ(s[7].highlighted(), EntryField::SlabLength);
    EXPECT_EQ(s[8].highlighted(), EntryField::Position1);
    // Only mat 1's position differs from the record; the 7 and the 0 of the unused mat must be
    // stored again as they were.
    MatInputs expected = in;
    expected.matPosition[0] = kAxial;
    expectSameInputs(stored(), expected);
}

// ---------------------------------------------------------------------------------------------
// The confirmation

struct RefusedCase {
    // Names the case in the trace of a failure.
    const char* name;
    // Written as the record before the dialogue, because values taken from a record reach the
    // confirmation without the checks made on typing.
    MatInputs inputs;
    const char* message;
    EntryField field;  // where the user is taken to correct it
};

TEST_F(EnterDialogue, ConfirmationRefusesWhatTheMatProgramWouldRefuse) {
    // An axial mat is held against the slab length and a transversal one against its width. On the
    // default slab of 50 ft that leaves mat 1 at most 50 - 6 = 44 ft and mat 2 at most 50 - 5 = 45
    // ft. A second limit, 43.7 ft here, keeps the ends clear of the edge cells, so a length of
    // exactly 44 passes the first rule and is refused by the other.
    const RefusedCase cases[] = {
        {"axial mat 1 without its 6 ft", defaultsWith([](MatInputs& in) { in.matLength[0] = 44.5f; }),
         "Drainmat 1 length (ft) must be at most 44: the slab length less 6 ft", EntryField::Length1},
        {"transversal mat 1 without its 6 ft", defaultsWith([](MatInputs& in) {
             // With the length at 60, a limit of 44 can only come from the width of 50.
             in.slabLength = 60;
             in.matPosition[0] = kTransversal;
             in.matLength[0] = 45;
         }),
         "Drainmat 1 length (ft) must be at most 44: the slab width less 6 ft", EntryField::Length1},
        {"axial mat 2 without its 5 ft", defaultsWith([](MatInputs& in) {
             in.matCount = 2;
             in.matPosition[1] = kAxial;
             in.matLength[1] = 45.5f;
             // The default distance of the second mat is 0, which is out of range itself; 30
             // leaves the length as the value to be refused.
             in.matDistance[1] = 30;
         }),
         "Drainmat 2 length (ft) must be at most 45: the slab length less 5 ft", EntryField::Length2},
        {"axial mat 1 ending on the open end cells",
         defaultsWith([](MatInputs& in) { in.matLength[0] = 44; }),
         "Drainmat 1 length (ft) must be at most 43.7: ends clear of the edge cells", EntryField::Length1},
        {"transversal mat 1 ending on the open side cells", defaultsWith([](MatInputs& in) {
             // Exactly the 44 ft that the 6 ft rule allows, so it is the rule on the edge cells
             // that refuses it.
             in.matPosition[0] = kTransversal;
             in.matLength[0] = 44;
         }),
         "Drainmat 1 length (ft) must be at most 43.7: ends clear of the edge cells", EntryField::Length1},
        {"mat on the open side", defaultsWith([](MatInputs& in) { in.matDistance[0] = 3; }),
         "Drainmat 1 distance from edge (ft) must be from 3.15 to 48.81 on this slab", EntryField::Distance1},
        {"mat beyond the far side", defaultsWith([](MatInputs& in) { in.matDistance[0] = 48.9f; }),
         "Drainmat 1 distance from edge (ft) must be from 3.15 to 48.81 on this slab", EntryField::Distance1},
        {"transversal mat beyond the end", defaultsWith([](MatInputs& in) {
             // The distance of a transversal mat is measured along the slab length, so the shorter
             // slab brings the upper limit down to 29.92, although the width is still 50.
             in.slabLength = 30;
             in.matPosition[0] = kTransversal;
             in.matDistance[0] = 29.95f;
         }),
         "Drainmat 1 distance from edge (ft) must be from 3.15 to 29.92 on this slab", EntryField::Distance1},
        {"slab beyond the range", defaultsWith([](MatInputs& in) { in.slabWidth = 200; }),
         "Slab width (ft) must be from 10 to 150", EntryField::SlabWidth},
        {"no pressure", defaultsWith([](MatInputs& in) { in.pressure = 0; }),
         "Pressure (Pa) must be from 1 to 2000", EntryField::Pressure},
        {"second mat at the edge", defaultsWith([](MatInputs& in) {
             // The distance is left at its default of 0. The message then gives the field's plain
             // range from 2 to 150, not the limits worked out for this slab.
             in.matCount = 2;
             in.matPosition[1] = kTransversal;
             in.matLength[1] = 20;
         }),
         "Drainmat 2 distance from edge (ft) must be from 2 to 150", EntryField::Distance2},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir caseDir;
        DataFiles dialogueFiles{caseDir.path()};
        EnterConsole dialogue;
        ASSERT_TRUE(writeMatInputs(dialogueFiles, c.inputs));
        const std::string before = caseDir.read("MATSIM.TMP");
        // The second mat's three fields are visited only when it is in use.
        const int fields = c.inputs.matCount == 2 ? 12 : 9;
        for (int i = 0; i < fields; ++i) dialogue.press(keys::kEnter);
        // Y brings up the message, the blank takes it away and Esc leaves from the field the
        // dialogue went to. The message is thus on the last screen but one.
        dialogue.type("Y").press(" ").press(keys::kEscape);
        ASSERT_EQ(runFlow(dialogue, dialogueFiles, runEnter), "MATSIM");

        const auto& s = dialogue.screens();
        const Screen& message = s[s.size() - 2];
        EXPECT_TRUE(message.shows(18, 5, c.message)) << message.dump();
        EXPECT_TRUE(message.shows(19, 5, "Press any key to correct it"));
        EXPECT_EQ(s.back().highlighted(), c.field) << s.back().dump();
        // Columns 5 to 79 of the row must be blank, everything from the start of the message up to
        // the frame.
        EXPECT_EQ(s.back().text(18, 5, 75), std::string(75, ' ')) << "the message is gone";
        EXPECT_EQ(caseDir.read("MATSIM.TMP"), before);
        // The refused Y hands nothing over; what is in FLAG.TMP is the result of the Esc.
        EXPECT_EQ(caseDir.read("FLAG.TMP"), kFlagsNoData);
    }
}

TEST_F(EnterDialogue, TheFieldNamedAtConfirmationIsCorrectedThere) {
    // A length of 46 breaks the limit of 43.7 ft, while the 43 typed later keeps it.
    record(defaultsWith([](MatInputs& in) { in.matLength[0] = 46; }));
    enters(9).type("Y").press(" ");
    // The blank has already led to the length field, so one typed value and one Enter for the
    // distance reach the confirmation again, without passing the seven fields before.
    console.type("43").press(keys::kEnter);  // the length, then the distance
    console.type("Y");
    EXPECT_EQ(run(), "MATSIM");
    const MatInputs in = stored();
    EXPECT_EQ(in.matLength[0], 43);
    EXPECT_FALSE(matInputsBreakRules(in));
    EXPECT_EQ(dir.read("FLAG.TMP"), kFlagsDataReady);
}

TEST_F(EnterDialogue, OnlyYOrNAnswersTheConfirmation) {
    // This stores 60 and moves to the second field, so eight more Enters complete the nine.
    console.type("60");
    // The answer is taken as a whole: a word that merely begins with y is refused, and the
    // question stays for the next answer.
    enters(8).type("yes");
    console.type("n");  // back to the first field, the values kept
    // After n the dialogue is back at the first field, so all nine fields are passed again.
    enters(9).type("y");
    EXPECT_EQ(run(), "MATSIM");
    EXPECT_GE(console.beeps(), 1);
    const std::vector<Screen> hinted = console.screensShowing(19, 5, "Press only  Y  or  N");
    ASSERT_FALSE(hinted.empty());
    EXPECT_EQ(hinted.front().cell(19, 17).foreground, kRed + kBlink);
    EXPECT_EQ(hinted.front().text(18, 40, 3), "   ") << "the refused answer is wiped";
    const std::vector<Screen> again = console.screensShowing(6, 27, " 60 ");
    bool backOnTheFirstField = false;
    for (const Screen& screen : again)
        if (screen.highlighted() == EntryField::SlabLength && screen.text(18, 5, 4) == "    ")
            backOnTheFirstField = true;
    EXPECT_TRUE(backOnTheFirstField);
    // The 60 typed before the first question is stored, so n dropped nothing.
    EXPECT_EQ(stored().slabLength, 60);
}

// ---------------------------------------------------------------------------------------------
// Esc and the hand-over flags

// Esc is a return without inputs: dataReady 0 whatever FLAG.TMP held, so that MATSIM offers the
// default inputs rather than the record it may have refused.
TEST_F(EnterDialogue, EscKeepsTheRecordAndLeavesDataReadyZero) {
    const struct {
        // The texts cover both values of both flags, a file with no numbers in it and no file at
        // all.
        const char* held;  // FLAG.TMP before ENTER, nullptr for none
        std::string expected;
    } cases[] = {
        {nullptr, kFlagsNoData},
        {"-1            -1 \r\n", kFlagsNoData},
        {" 0            -1 \r\n", kFlagsNoData},
        {" 0             0 \r\n", kFlagsNoData},
        {"-1             0 \r\n", kFlagsNoData},
        {"garbage\r\n", kFlagsNoData},
    };
    // A record in a layout of its own, which only a write would change.
    const std::string record = " 50\n50\n.0000006\n400\n1\n48\n1\n25\n20\n0\n0\n0\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held ? c.held : "no FLAG.TMP");
        testing::TempDir caseDir;
        caseDir.put("MATSIM.TMP", record);
        if (c.held) caseDir.put("FLAG.TMP", c.held);
        DataFiles dialogueFiles{caseDir.path()};
        EnterConsole dialogue;
        // type and the arrow key would have stored the 70 in the screen's values; Esc must drop it
        // all the same.
        dialogue.type("70").press(keys::kRight).press(keys::kEscape);  // an edit, then Esc
        ASSERT_EQ(runFlow(dialogue, dialogueFiles, runEnter), "MATSIM");
        EXPECT_EQ(caseDir.read("MATSIM.TMP"), record);
        // The first flag is -1 afterwards even where the file held 0, so the line is written anew
        // and not just changed in its second number.
        EXPECT_EQ(caseDir.read("FLAG.TMP"), c.expected);
    }
}

TEST_F(EnterDialogue, EscAtTheSecondMatLeavesToo) {
    record(twoMats());
    // Eleven Enters reach the last field. The 3 is typed without Enter, so Esc is pressed in the
    // middle of an edit, which is dropped with the rest.
    enters(11).pressEach("3").press(keys::kEscape);
    EXPECT_EQ(run(), "MATSIM");
    expectSameInputs(stored(), twoMats());
    EXPECT_EQ(dir.read("FLAG.TMP"), kFlagsNoData);
}

// ---------------------------------------------------------------------------------------------
// Storing

TEST_F(EnterDialogue, ARecordThatCannotBeStoredIsReportedOnTheScreen) {
    std::filesystem::create_directory(dir / "MATSIM.TMP");  // the record cannot take its place
    // The blank answers the report, after which the dialogue goes on; Esc is then needed to leave
    // it.
    enters(9).type("Y").press(" ");
    console.press(keys::kEscape);
    EXPECT_EQ(run(), "MATSIM");
    const std::vector<Screen> told =
        console.screensShowing(18, 5, "The data could not be stored in MATSIM.TMP; it is as it was");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].shows(19, 5, "Press any key to return to the data"));
    // A failed store ends nothing: the user is back at the first field with the data still there.
    EXPECT_EQ(console.screens().back().highlighted(), EntryField::SlabLength) << "still on the screen";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "MATSIM.TMP"));
    // No flags of ready data may follow a record that was not stored, or MATSIM would be told of
    // inputs that are not there.
    EXPECT_EQ(dir.read("FLAG.TMP"), kFlagsNoData) << "the flags of a return without inputs";
}

TEST_F(EnterDialogue, FlagsThatCannotBeStoredAreReported) {
    // A directory in the file's place makes both attempts fail, the one after Y and the one on
    // Esc. Each has its own message and needs its own key.
    std::filesystem::create_directory(dir / "FLAG.TMP");
    enters(9).type("Y").press(" ");
    console.press(keys::kEscape).press(" ");
    EXPECT_EQ(run(), "MATSIM");
    // The record is stored before the flags, so when the flags fail the data are already in place.
    EXPECT_EQ(
        console.screensShowing(18, 5, "The data are in MATSIM.TMP, but FLAG.TMP could not be written").size(),
        1u);
    const std::vector<Screen> onLeaving =
        console.screensShowing(18, 5, "FLAG.TMP could not be written; MATSIM finds it as it was");
    // Failing on Esc does not hold the user back: the key leads on to MATSIM, which run() returns.
    ASSERT_EQ(onLeaving.size(), 1u);
    EXPECT_TRUE(onLeaving[0].shows(19, 5, "Press any key to go on to MATSIM"));
    EXPECT_TRUE(dir.has("MATSIM.TMP"));
}

TEST_F(EnterDialogue, WithoutMatsimTheStoredDataStayAndEnterEnds) {
    // The list leaves MATSIM out, so the start fails after the data are stored. The queued blank
    // answers that message.
    console.setStartablePrograms({"RADON", "PITSIM", "XSGRAPH"});
    enters(9).type("Y").press(" ");
    // An empty name means that no program follows.
    EXPECT_EQ(run(), "");
    EXPECT_FALSE(console.screensShowing(11, 23, "The program MATSIM cannot be started:").empty());
    // Record and flags were both written before the start was tried, so they are complete in spite
    // of the failure.
    EXPECT_EQ(dir.read("FLAG.TMP"), kFlagsDataReady);
    expectSameInputs(stored(), defaultMatInputs());
}

}  // namespace
}  // namespace radon
