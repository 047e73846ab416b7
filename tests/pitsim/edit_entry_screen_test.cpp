/*
 * Plays scripted keys through the edit/entry screen and compares what it drew and stored with
 * expected values. A script is queued on an EditScreen, run() hands it to editEntryScreen, and the
 * test then reads the inputs, dataReady and the screens recorded as keys were taken. Such a script
 * ends in Esc or in a second confirmation answered with y. The screen works in two passes, first
 * the upper fields with the count of suction points, then a table with a row per point, and a
 * confirmation closes each pass. The last test goes through the whole menu flow instead.
 */
#include "pitsim/edit_entry_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pitsim/pit_program.h"
#include "tests/pitsim/edit_screen_fixture.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

using testing::at;
using testing::coloured;
using testing::EditScreen;
using testing::highlights;
using testing::ScreenRecorder;

using Keys = std::vector<std::string>;

const std::string kUp = keys::kUp;
const std::string kDown = keys::kDown;
const std::string kLeft = keys::kLeft;
const std::string kRight = keys::kRight;
const std::string kEnter = keys::kEnter;
const std::string kEsc = keys::kEscape;

void expectStartValues(const PitInputs& inputs) {
    EXPECT_EQ(inputs.slabLength, 50);
    EXPECT_EQ(inputs.slabWidth, 50);
    // The f suffix matters because the comparison is exact: 6E-07 as a double differs from the
    // same number rounded to single precision.
    EXPECT_EQ(inputs.permeability, 6E-07f);
    EXPECT_EQ(inputs.pitRadius, 48);
    EXPECT_EQ(inputs.suctionCount, 1);
}

// Looks at the arrays up to kMaxSuctionPoints and not just at the first suctionCount entries, so a
// value left in a slot beyond the current count is caught too.
void expectNoSuctionPoints(const PitInputs& inputs) {
    for (int i = 0; i < kMaxSuctionPoints; ++i) {
        EXPECT_EQ(inputs.suctionX[i], 0) << i;
        EXPECT_EQ(inputs.suctionY[i], 0) << i;
        EXPECT_EQ(inputs.appliedPressure[i], 0) << i;
    }
}

// From the screen start to the first cell of the table of n points.
Keys toTable(int points) {
    // Down twice goes from the slab length over the permeability to the count, which starts at 1.
    // For three points two Rights follow; a fourth point would wrap the choice back to 1. Enter
    // then raises the confirmation, and y with Enter answers it.
    Keys keys{kDown, kDown};
    for (int i = 1; i < points; ++i) keys.push_back(kRight);
    keys.push_back(kEnter);
    keys.push_back("y");
    keys.push_back(kEnter);
    return keys;
}

// Esc is the sole key, so the last key screen is the screen as first drawn, before any input could
// change it.
TEST(EditEntryScreen, StartScreen) {
    EditScreen screen;
    screen.keys({kEsc});
    screen.run();
    const auto& start = screen.lastKeyScreen();

    // In the PC character set (code page 437) 201 and 188 are the top left and bottom right
    // corners of a double-line frame. Opposite corners pin down three frames: the outer one, the
    // one round the upper fields and the one round the key line.
    EXPECT_EQ(start.cell(2, 1).character, 201);
    EXPECT_EQ(start.cell(23, 80).character, 188);
    EXPECT_EQ(start.cell(4, 3).character, 201);
    EXPECT_EQ(start.cell(10, 78).character, 188);
    EXPECT_EQ(start.cell(20, 3).character, 201);
    EXPECT_EQ(start.cell(22, 78).character, 188);
    EXPECT_EQ(start.text(3, 15, 42), "E D I T  /  E N T R Y    D A T A   M E N U");

    // The codes \x18 to \x1b are arrows in the same character set. The slash after each is no hex
    // digit and so ends the escape. The 55 characters from column 8 end in column 62, where the
    // colour checks below stop as well.
    EXPECT_EQ(start.text(21, 8, 55), "F1 : HELP   Esc: Main Menu   \x18/\x19/\x1a/\x1b/Return : EnterData");
    EXPECT_TRUE(coloured(start, 21, 8, 10, kBlack, kLightGrey));
    EXPECT_TRUE(coloured(start, 21, 11, 19, kLightGrey, kBlue));
    EXPECT_TRUE(coloured(start, 21, 20, 22, kBlack, kLightGrey));
    EXPECT_TRUE(coloured(start, 21, 23, 36, kLightGrey, kBlue));
    EXPECT_TRUE(coloured(start, 21, 37, 50, kBlack, kLightGrey));
    EXPECT_TRUE(coloured(start, 21, 51, 62, kLightGrey, kBlue));

    // A value stands after one blank in a field of 12 columns: the slab length has columns 25 to
    // 36, with its 50 in 26 and 27.
    EXPECT_EQ(start.text(5, 4, 33), "Slab length (ft)   :  50         ");
    EXPECT_EQ(start.text(5, 40, 31), "Slab width (ft)  :  50         ");
    EXPECT_EQ(start.text(7, 4, 33), "Permeability (cm2) :  .0000006   ");
    EXPECT_EQ(start.text(7, 40, 31), "Pit Radius (cm)  :  48         ");
    EXPECT_EQ(start.text(9, 4, 29), "No. suction points :  1  2  3");
    EXPECT_TRUE(coloured(start, 5, 4, 24, kLightGrey, kBlue));
    EXPECT_TRUE(coloured(start, 5, 25, 36, kBlue, kRed));  // the current field
    EXPECT_TRUE(coloured(start, 5, 59, 70, kBlack, kLightGrey));
    EXPECT_TRUE(coloured(start, 7, 25, 36, kBlack, kLightGrey));
    EXPECT_TRUE(coloured(start, 7, 59, 70, kBlack, kLightGrey));
    // The choices start at columns 25, 28 and 31 but the bar on a choice is four columns wide, so
    // neighbours share a column: the bar on 1 covers 25 to 28, and 28 is also where the bar on 2
    // begins.
    EXPECT_TRUE(coloured(start, 9, 25, 28, kBlack, kLightGrey));
    EXPECT_TRUE(coloured(start, 9, 29, 32, kLightGrey, kBlue));
    EXPECT_EQ(start.rows[12], std::string(1, '\xba') + std::string(78, ' ') + "\xba");  // no table yet

    expectStartValues(screen.inputs);
    expectNoSuctionPoints(screen.inputs);
    EXPECT_FALSE(screen.dataReady);
}

// Five Enters pass slab length, slab width, permeability, pit radius and count, and the fifth
// raises the confirmation. The 70 set beforehand has to give way to 50.
TEST(EditEntryScreen, FiveEntersStoreTheStartValuesAndAskForConfirmation) {
    EditScreen screen;
    screen.inputs.slabLength = 70;  // only the start values count
    screen.enters(5).type("y").keys({kEsc});
    screen.run();
    EXPECT_EQ(screen.confirmations(), 1u);
    expectStartValues(screen.inputs);
    const auto& asked = screen.console.appearances(18, 5, testing::kConfirmPrompt)[0];
    // The highlight must already be off the count when the question appears.
    EXPECT_TRUE(highlights(asked).empty());
    EXPECT_TRUE(coloured(asked, 9, 25, 28, kBlack, kLightGrey));  // the count at rest after Enter
    EXPECT_FALSE(screen.dataReady);
}

// Keys count from 0: type("60") sends 6, 0 and Enter, the next Enter leaves the slab width, so Up
// is key 4. It leads from the permeability back to the slab length, where Enter then stores 50 and
// not the 60 entered before.
TEST(EditEntryScreen, EnterWithNothingTypedStoresThePresetAgain) {
    EditScreen screen;
    screen.type("60").keys({kEnter, kUp}).enters(1).keys({kEsc});
    screen.run();
    EXPECT_EQ(screen.console.keyScreens()[4].text(5, 25, 4), " 60 ");  // the screen when Up was taken
    EXPECT_EQ(screen.inputs.slabLength, 50);
    EXPECT_EQ(screen.lastKeyScreen().text(5, 25, 4), " 50 ");
}

// One key pressed on one field of the upper pass. The path must end on the field that from names,
// which serves the failure message; to is where the highlight has to start afterwards.
struct Move {
    const char* from;
    Keys path;  // from the screen start
    std::string key;
    std::pair<int, int> to;
};

TEST(EditEntryScreen, UpperPassNavigation) {
    const Keys toSlabLength{}, toSlabWidth{kRight}, toPermeability{kDown}, toPitRadius{kRight, kDown},
        toCount{kDown, kDown};
    const auto slabLength = at(5, 25), slabWidth = at(5, 59), permeability = at(7, 25), pitRadius = at(7, 59),
               count1 = at(9, 25), count2 = at(9, 28), count3 = at(9, 31);
    // Up and Down wrap between top and bottom, so Up on the slab length lands on the count. Left
    // and Right stop at the edge on the other fields but go round among the three counts: Left on
    // 1 gives 3.
    const Move moves[] = {
        {"slab length", toSlabLength, kUp, count1},
        {"slab length", toSlabLength, kDown, permeability},
        {"slab length", toSlabLength, kLeft, slabLength},
        {"slab length", toSlabLength, kRight, slabWidth},
        {"slab length", toSlabLength, kEnter, slabWidth},
        {"slab width", toSlabWidth, kUp, pitRadius},
        {"slab width", toSlabWidth, kDown, pitRadius},
        {"slab width", toSlabWidth, kLeft, slabLength},
        {"slab width", toSlabWidth, kRight, slabWidth},
        {"slab width", toSlabWidth, kEnter, permeability},
        {"permeability", toPermeability, kUp, slabLength},
        {"permeability", toPermeability, kDown, count1},
        {"permeability", toPermeability, kLeft, permeability},
        {"permeability", toPermeability, kRight, pitRadius},
        {"permeability", toPermeability, kEnter, pitRadius},
        {"pit radius", toPitRadius, kUp, slabWidth},
        {"pit radius", toPitRadius, kDown, count1},
        {"pit radius", toPitRadius, kLeft, permeability},
        {"pit radius", toPitRadius, kRight, pitRadius},
        {"pit radius", toPitRadius, kEnter, count1},
        {"count", toCount, kUp, permeability},
        {"count", toCount, kDown, slabLength},
        {"count", toCount, kRight, count2},
        {"count", toCount, kLeft, count3},
        {"count of 2", {kDown, kDown, kRight}, kRight, count3},
        {"count of 3", {kDown, kDown, kLeft}, kRight, count1},
        {"count of 2", {kDown, kDown, kRight}, kLeft, count1},
        {"count of 3", {kDown, kDown, kLeft}, kLeft, count2},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(std::string(move.from) + ", key " + std::to_string(static_cast<int>(move.key.back())));
        EditScreen screen;
        screen.keys(move.path).keys({move.key, kEsc});
        screen.run();
        // Comparing the complete list also catches a field that stayed lit after the highlight
        // moved on.
        const std::vector<std::pair<int, int>> expected{move.to};
        EXPECT_EQ(highlights(screen.lastKeyScreen()), expected);
    }
}

// Moving the highlight is enough to set suctionCount: the first run gets 2 without an Enter. The
// second goes Left from 1, which wraps to 3, and confirms that.
TEST(EditEntryScreen, CountChoiceFollowsTheCursorKeys) {
    EditScreen screen;
    screen.keys({kDown, kDown, kRight, kEsc});
    screen.run();
    const auto& onTwo = screen.lastKeyScreen();
    EXPECT_EQ(onTwo.text(9, 25, 8), " 1  2  3");
    // The check stops at column 27 because column 28 belongs to the lit bar on 2.
    EXPECT_TRUE(coloured(onTwo, 9, 25, 27, kLightGrey, kBlue));  // left at rest in 7 on 1
    EXPECT_TRUE(coloured(onTwo, 9, 28, 31, kBlue, kRed));
    EXPECT_EQ(screen.inputs.suctionCount, 2);

    EditScreen entered;
    entered.keys({kDown, kDown, kLeft, kEnter}).type("y").keys({kEsc});
    entered.run();
    EXPECT_EQ(entered.inputs.suctionCount, 3);
    EXPECT_EQ(entered.lastKeyScreen().text(15, 7, 1), "3");  // three rows in the table
}

// The path picks 2 and then 3, goes up to the permeability and comes down again. Arrival resets
// both the highlight and suctionCount, so an earlier choice is lost unless it is made again.
TEST(EditEntryScreen, ArrivingAtTheCountStartsAgainFromOnePoint) {
    EditScreen screen;
    screen.keys({kDown, kDown, kRight, kRight, kUp, kDown, kEsc});
    screen.run();
    EXPECT_EQ(screen.inputs.suctionCount, 1);
    const auto& back = screen.lastKeyScreen();
    const std::vector<std::pair<int, int>> expected{at(9, 25)};
    EXPECT_EQ(highlights(back), expected);
    EXPECT_EQ(back.text(9, 31, 4), " 3  ");  // the choice left before stays as it was drawn
    EXPECT_TRUE(coloured(back, 9, 31, 34, kLightGrey, kBlue));
}

// The moves of the table pass, in the names of its cells (C: the confirmation).
struct TableMove {
    // The number of points decides where Up and Down wrap and which pressure cell is the last.
    int points;
    const char* from;
    const char *up, *down, *left, *right, *enter;
};

// With two points, P1 reads: Up wraps to P2, Down goes to P2, Left to Y1, Right wraps to X1, Enter
// goes on to X2. Enter reaches C from the last pressure cell alone.
const TableMove kTableMoves[] = {
    {1, "X1", "X1", "X1", "P1", "Y1", "Y1"}, {1, "Y1", "Y1", "Y1", "X1", "P1", "P1"},
    {1, "P1", "P1", "P1", "Y1", "X1", "C"},  {2, "X1", "X2", "X2", "P1", "Y1", "Y1"},
    {2, "Y1", "Y2", "Y2", "X1", "P1", "P1"}, {2, "P1", "P2", "P2", "Y1", "X1", "X2"},
    {2, "X2", "X1", "X1", "P2", "Y2", "Y2"}, {2, "Y2", "Y1", "Y1", "X2", "P2", "P2"},
    {2, "P2", "P1", "P1", "Y2", "X2", "C"},  {3, "X1", "X3", "X2", "P1", "Y1", "Y1"},
    {3, "Y1", "Y3", "Y2", "X1", "P1", "P1"}, {3, "P1", "P3", "P2", "Y1", "X1", "X2"},
    {3, "X2", "X1", "X3", "P2", "Y2", "Y2"}, {3, "Y2", "Y1", "Y3", "X2", "P2", "P2"},
    {3, "P2", "P1", "P3", "Y2", "X2", "X3"}, {3, "X3", "X2", "X1", "P3", "Y3", "Y3"},
    {3, "Y3", "Y2", "Y1", "X3", "P3", "P3"}, {3, "P3", "P2", "P1", "Y3", "X3", "C"},
};

// Y2 gives row 12 + 2 = 14 and column 36. The map's at() throws for other letters, so the target C
// has to be handled before this call.
std::pair<int, int> cellPosition(const std::string& cell) {
    const std::map<char, int> columns{{'X', 21}, {'Y', 36}, {'P', 51}};
    return {12 + (cell[1] - '0'), columns.at(cell[0])};
}

// From the first cell of the table to the named one.
Keys toCell(const std::string& cell) {
    // P3 takes two Downs and two Rights. The point must exist in the table: with two points the
    // second Down would wrap back to row 1.
    Keys keys;
    for (int i = 1; i < cell[1] - '0'; ++i) keys.push_back(kDown);
    const int rights = cell[0] == 'X' ? 0 : cell[0] == 'Y' ? 1 : 2;
    for (int i = 0; i < rights; ++i) keys.push_back(kRight);
    return keys;
}

TEST(EditEntryScreen, TablePassNavigation) {
    for (const TableMove& move : kTableMoves) {
        const std::pair<std::string, const char*> targets[] = {{kUp, move.up},
                                                               {kDown, move.down},
                                                               {kLeft, move.left},
                                                               {kRight, move.right},
                                                               {kEnter, move.enter}};
        for (const auto& [key, target] : targets) {
            SCOPED_TRACE(std::to_string(move.points) + " points, from " + move.from + " to " + target);
            EditScreen screen;
            screen.keys(toTable(move.points)).keys(toCell(move.from)).keys({key});
            // The confirmation is not a cell, so it is recognised by its count: toTable() passed
            // the first one, and this is the second. Answering y ends the screen, hence no Esc in
            // this branch.
            if (std::string(target) == "C") {
                screen.type("y");
                screen.run();
                EXPECT_EQ(screen.confirmations(), 2u);
                EXPECT_TRUE(screen.dataReady);
            } else {
                screen.keys({kEsc});
                screen.run();
                const std::vector<std::pair<int, int>> expected{cellPosition(target)};
                EXPECT_EQ(highlights(screen.lastKeyScreen()), expected);
                EXPECT_FALSE(screen.dataReady);
            }
        }
    }
}

// The current cell X1 starts in column 21 and shows its 0 in column 22. The 40 columns read from
// column 20 reach column 59 and so take in the Y and pressure cells, which stay blank until they
// are visited.
TEST(EditEntryScreen, TableShowsOneRowPerPoint) {
    for (int points = 1; points <= 3; ++points) {
        SCOPED_TRACE(points);
        EditScreen screen;
        screen.keys(toTable(points)).keys({kEsc});
        screen.run();
        const auto& table = screen.lastKeyScreen();
        EXPECT_EQ(table.text(12, 4, 63), "Suction          X (ft)         Y (ft)    Applied Pressure (Pa)");
        EXPECT_EQ(table.text(13, 7, 1), "1");
        EXPECT_EQ(table.text(14, 7, 1), points >= 2 ? "2" : " ");
        EXPECT_EQ(table.text(15, 7, 1), points == 3 ? "3" : " ");
        // No values but the current cell's are drawn.
        EXPECT_EQ(table.text(13, 20, 40), "  0" + std::string(37, ' '));
        EXPECT_EQ(table.text(18, 5, 37), std::string(37, ' '));  // the question is gone
    }
}

// Enter on an untouched table cell stores 0, unlike the upper fields, where it stores the preset:
// X held 12 and ends as 0. Right passes over Y and leaves its 13 alone.
TEST(EditEntryScreen, TableEnterStoresZeroAndCursorKeysKeepValues) {
    EditScreen screen;
    screen.inputs.suctionX[0] = 12;  // from an earlier visit
    screen.inputs.suctionY[0] = 13;
    screen.inputs.appliedPressure[0] = 400;
    screen.keys(toTable(1)).keys({kEnter, kRight, kEsc});
    screen.run();
    const auto& last = screen.lastKeyScreen();
    EXPECT_EQ(screen.inputs.suctionX[0], 0);
    EXPECT_EQ(screen.inputs.suctionY[0], 13);
    EXPECT_EQ(screen.inputs.appliedPressure[0], 400);
    EXPECT_EQ(last.text(13, 21, 4), " 0  ");
    EXPECT_EQ(last.text(13, 36, 4), " 13 ");
    EXPECT_TRUE(coloured(last, 13, 21, 24, kLightGrey, kBlue));
    EXPECT_TRUE(coloured(last, 13, 36, 39, kLightGrey, kBlue));
    EXPECT_EQ(last.text(13, 51, 9), " 400     ");
    EXPECT_TRUE(coloured(last, 13, 51, 59, kBlue, kRed));
}

// No Esc is queued: the second y itself makes editEntryScreen return with dataReady set, after the
// whole script has been used up.
TEST(EditEntryScreen, TwoConfirmationsSetDataReady) {
    EditScreen screen;
    screen.enters(5).type("y").type("25").type("20").type("400").type("y");
    screen.run();
    EXPECT_TRUE(screen.dataReady);
    EXPECT_EQ(screen.confirmations(), 2u);
    EXPECT_EQ(screen.console.keysLeft(), 0u);
    expectStartValues(screen.inputs);
    EXPECT_EQ(screen.inputs.suctionX[0], 25);
    EXPECT_EQ(screen.inputs.suctionY[0], 20);
    EXPECT_EQ(screen.inputs.appliedPressure[0], 400);
}

TEST(EditEntryScreen, NoAtTheSecondConfirmationStartsAgain) {
    EditScreen screen;
    // The 60 and four more Enters complete the five upper fields. The n puts the slab length back
    // to 50, while the table entries 10 and 300 outlive the refusal.
    screen.type("60").enters(4).type("y").type("10").type("20").type("300").type("n");
    screen.keys({kEsc});  // taken on the fresh start screen
    screen.run();
    const auto& fresh = screen.lastKeyScreen();
    EXPECT_EQ(fresh.text(5, 25, 4), " 50 ");
    for (int row = 12; row <= 15; ++row) EXPECT_EQ(fresh.text(row, 2, 78), std::string(78, ' ')) << row;
    EXPECT_EQ(fresh.text(18, 2, 78), std::string(78, ' '));
    EXPECT_FALSE(screen.dataReady);
    expectStartValues(screen.inputs);
    EXPECT_EQ(screen.inputs.suctionX[0], 10);  // the table keeps its values
    EXPECT_EQ(screen.inputs.appliedPressure[0], 300);

    // Visited again, the table shows them cell by cell.
    EditScreen again;
    again.enters(5).type("y").type("10").type("20").type("300").type("n");
    again.enters(5).type("y").keys({kRight, kEsc});
    again.run();
    // The second last key is Right, taken while X1 was current; the last is Esc, taken with the
    // highlight on Y1.
    const auto& revisited = again.console.keyScreens()[again.console.keyScreens().size() - 2];
    EXPECT_EQ(revisited.text(13, 21, 4), " 10 ");
    EXPECT_EQ(revisited.text(13, 36, 4), "    ");  // not drawn before its visit
    const auto& moved = again.lastKeyScreen();
    EXPECT_EQ(moved.text(13, 36, 4), " 20 ");
    EXPECT_TRUE(coloured(moved, 13, 36, 39, kBlue, kRed));
}

// The answer is judged as a whole once Enter closes it: yes is refused although it begins with y,
// and a capital Y is accepted.
TEST(EditEntryScreen, OtherAnswersGetTheBellAndTheHint) {
    EditScreen screen;
    screen.enters(5).type("yes").type("Y").keys({kEsc});
    screen.console.watch(19, 5, "Press only  Y  or  N");
    screen.run();
    EXPECT_EQ(screen.console.beeps(), 1);
    ASSERT_EQ(screen.console.appearances(19, 5, "Press only  Y  or  N").size(), 1u);
    // The screen on which the second answer's first key was taken.
    const auto hint = screen.console.keysTakenOn(19, 5, "Press only  Y  or  N").front();
    EXPECT_TRUE(coloured(hint, 19, 5, 15, kLightGrey, kBlue));
    // The hint starts in column 5, which puts its Y in column 17 and its N in 24. The blinking
    // stretch includes the blank before the letter.
    EXPECT_TRUE(coloured(hint, 19, 16, 17, kRed + kBlink, kBlue));
    EXPECT_TRUE(coloured(hint, 19, 18, 22, kLightGrey, kBlue));
    EXPECT_TRUE(coloured(hint, 19, 23, 24, kRed + kBlink, kBlue));
    EXPECT_EQ(hint.text(18, 5, 43), testing::kConfirmPrompt + "        ");  // the answer wiped
    // "Y" was taken as the answer: the table is drawn and the hint is gone.
    const auto& table = screen.lastKeyScreen();
    EXPECT_EQ(table.text(19, 5, 21), std::string(21, ' '));
    EXPECT_EQ(table.text(13, 7, 1), "1");
}

TEST(EditEntryScreen, EscOnAnyFieldLeavesDataReadyAsItWas) {
    const Keys paths[] = {
        {},
        {kRight},
        {kDown},
        {kRight, kDown},
        {kDown, kDown},
        {kDown, kDown, kRight},
        toTable(1),
        toTable(3),
        [] {
            Keys keys = toTable(2);
            // From X1, Down goes to X2 and Left wraps to P2, the last cell of this table.
            keys.insert(keys.end(), {kDown, kLeft});
            return keys;
        }(),
    };
    // Both starting values are needed to show that Esc neither sets nor clears the flag. The 1 is
    // pressed without Enter, so Esc also arrives right after a key that committed nothing.
    for (const bool ready : {false, true}) {
        for (const Keys& path : paths) {
            SCOPED_TRACE(std::to_string(path.size()) + " keys, dataReady " + (ready ? "true" : "false"));
            EditScreen screen;
            screen.dataReady = ready;
            screen.keys(path).pressEach("1").keys({kEsc});
            screen.run();
            EXPECT_EQ(screen.dataReady, ready);
            EXPECT_EQ(screen.console.keysLeft(), 0u);
        }
    }
}

TEST(EditEntryScreen, EscKeepsWhatWasStored) {
    EditScreen screen;
    // Enter is what commits a field: 60 and 40 got theirs from type(), while pressEach() sends
    // .001 without one.
    screen.type("60").type("40").pressEach(".001").keys({kEsc});
    screen.run();
    EXPECT_EQ(screen.inputs.slabLength, 60);
    EXPECT_EQ(screen.inputs.slabWidth, 40);
    EXPECT_EQ(screen.inputs.permeability, 6E-07f);  // typed, but not committed
}

// After data was confirmed once, Enter / Edit Data and Esc keep dataReady, while the inputs hold
// the start values and no suction point.
TEST(EditEntryScreen, EscAfterConfirmedDataKeepsDataReadyWithTheStartValues) {
    // A true dataReady therefore does not promise a suction point in the inputs; the next test
    // shows what the data analysis makes of that state.
    EditScreen screen;
    screen.dataReady = true;
    screen.keys({kEsc});
    screen.run();
    EXPECT_TRUE(screen.dataReady);
    expectStartValues(screen.inputs);
    expectNoSuctionPoints(screen.inputs);
}

// The first visit confirms a point at 25, 25, the centre of the 50 by 50 slab. The second visit is
// left with Esc, which leaves no suction point, so the analysis refuses although data had been
// confirmed.
TEST(EditEntryScreen, DataAnalysisAfterThatEscIsRefusedForTheSuctionLocation) {
    testing::TempDir dir;
    DataFiles files{dir.path()};
    ScreenRecorder console;
    console.watch(13, 20, " Your suction location is too close ");
    console.watch(19, 3, "DO YOU WISH TO EDIT THE EXISTING DATA ? (Y/N) : ");
    console.press(" ");                       // the introduction
    console.pressEach("1").press(kEnter);     // Enter / Edit Data
    console.pressEach(std::string(5, '\r'));  // the upper fields
    console.type("y").type("25").type("25").type("400").type("y");
    console.pressEach("1").press(kEnter).press(kEsc);  // again, and out at once
    console.pressEach("2").press(kEnter).press(" ");   // Data Analysis, refused
    console.pressEach("4").press(kEnter);
    // The two watched texts tell the outcomes apart: the refusal has to appear once and the
    // question about existing data not at all.
    EXPECT_EQ(runFlow(console, files, runPitsim), "RADON");
    EXPECT_EQ(console.appearances(13, 20, " Your suction location is too close ").size(), 1u);
    EXPECT_TRUE(console.appearances(19, 3, "DO YOU WISH TO EDIT THE EXISTING DATA ? (Y/N) : ").empty());
}

}  // namespace
}  // namespace radon
