/*
 * Checks the help that F1 opens on the edit/entry screen, from the choice of a page to the state
 * of the screen after the window has closed. pitHelpPage turns a screen position into a page,
 * showFieldHelp draws the window and waits for a key, and saveScreenBlock and restoreScreenBlock
 * carry the characters underneath. The block brings back no colours, so covered fields have to be
 * coloured again afterwards. The later tests examine this by comparing the screen on which F1 was
 * taken with the one after the closing key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pitsim/pit_help.h"
#include "tests/pitsim/edit_screen_fixture.h"

namespace radon {
namespace {

using testing::coloured;
using testing::EditScreen;
using testing::ScreenRecorder;

const std::string kUp = keys::kUp;
const std::string kDown = keys::kDown;
const std::string kRight = keys::kRight;
const std::string kEnter = keys::kEnter;
const std::string kEsc = keys::kEscape;
const std::string kF1 = keys::kF1;

// Positions need not be the start of a field: column 40 in row 5 already counts as slab width,
// whose field starts at 59, and column 40 in row 15 as pressure, whose cell starts at 51. Rows
// without a field give null.
TEST(PitHelp, PageFollowsTheFieldPosition) {
    const struct {
        int row, column;
        const char* title;
    } cases[] = {
        {5, 25, "                Slab length"},          {5, 59, "                  Slab width"},
        {5, 40, "                  Slab width"},         {7, 25, "                 Permeability"},
        {7, 59, "                  Pit radius"},         {9, 25, "            Number of Suction Points"},
        {9, 31, "            Number of Suction Points"}, {13, 21, "          Suction location (x-axis)"},
        {15, 21, "          Suction location (x-axis)"}, {14, 36, "           Suction location (y-axis)"},
        {13, 51, "               Suction Pressure"},     {15, 40, "               Suction Pressure"},
    };
    for (const auto& c : cases) {
        const HelpPage* page = pitHelpPage(c.row, c.column);
        ASSERT_NE(page, nullptr) << c.row << ", " << c.column;
        EXPECT_EQ((*page)[0], c.title) << c.row << ", " << c.column;
        EXPECT_EQ((*page)[7], "  Press any key to continue..");
        EXPECT_EQ((*page)[8], "");
    }
    for (const int row : {1, 6, 8, 10, 12, 16, 23}) EXPECT_EQ(pitHelpPage(row, 25), nullptr) << row;
}

// The help window as showFieldHelp draws it, on the screen on which the closing key is taken.
ScreenRecorder::Screen windowOf(int row, int column) {
    ScreenRecorder console;
    // Light grey on blue is set first so that the cells beside the window have known colours for
    // the test to check.
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    console.press(" ");
    PitInputs inputs;
    showFieldHelp(console, inputs, row, column);
    // Key 0 is the blank that closes the window, taken while it was still up. The screen is
    // returned by value because the console holding it ends with this function.
    return console.keyScreens().at(0);
}

TEST(PitHelp, WindowShowsThePageLines) {
    const struct {
        int row, column;
        std::vector<std::string> lines;
    } pages[] = {
        {5,
         25,
         {"                Slab length", "", "  Slab length defines the X-axis.", "",
          "  The length dimension should longer than the", "  width and the unit should be in feet.", "",
          "  Press any key to continue..", ""}},
        {9,
         28,
         {"            Number of Suction Points", "", "  This option permits the identification of ",
          "  discrete suction points. Number of possible", "  suction points ranges from 1 to 3.",
          "  Each can have a different pressure as an input,",
          "  but all will have the same suction pit radius.", "  Press any key to continue..", ""}},
        {14,
         51,
         {"               Suction Pressure", "", "  This is the suction pressure applied at the",
          "  suction point. Pressure should be given in ", "  unit of Pascal range from 0 to 2000 Pascal.",
          "", "", "  Press any key to continue..", ""}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.lines[0]);
        const auto window = windowOf(page.row, page.column);
        for (int k = 1; k <= 9; ++k) {
            // Expected lines are padded to the 49 columns inside the frame, 16 to 64. The longest
            // one here has exactly 49 characters; with 50 the unsigned subtraction would wrap
            // round and the string constructor would throw.
            const std::string& line = page.lines[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(window.text(7 + k, 16, 49), line + std::string(49 - line.size(), ' ')) << "line " << k;
        }
        // These are the corners of a double-line frame in code page 437, with 186 as its vertical
        // line. The frame takes rows 7 to 17 and columns 15 to 65.
        EXPECT_EQ(window.cell(7, 15).character, 201);
        EXPECT_EQ(window.cell(7, 65).character, 187);
        EXPECT_EQ(window.cell(17, 15).character, 200);
        EXPECT_EQ(window.cell(17, 65).character, 188);
        for (int row = 8; row <= 16; ++row) {
            EXPECT_EQ(window.cell(row, 15).character, 186) << row;
            EXPECT_EQ(window.cell(row, 65).character, 186) << row;  // the longest line ends in column 64
        }
        for (int row = 7; row <= 17; ++row)
            EXPECT_TRUE(coloured(window, row, 15, 65, kBlue, kLightGrey)) << row;
        // Columns 14 and 66 lie just outside the frame and must keep the colours of the cleared
        // screen.
        EXPECT_TRUE(coloured(window, 12, 14, 14, kLightGrey, kBlue));
        EXPECT_TRUE(coloured(window, 12, 66, 66, kLightGrey, kBlue));
    }
}

TEST(PitHelp, UnderTheWindowOnlyCharactersAreKept) {
    MemoryConsole console;
    console.setColour(kYellow, kGreen);
    console.clearScreen();
    for (int row = 6; row <= 18; ++row) {
        console.moveTo(row, 14);
        std::string pattern;
        // The letter depends on row + column, so neighbouring cells differ in both directions and
        // a block shifted by one cell would show. The pattern reaches one cell beyond the window
        // on each side.
        for (int column = 14; column <= 66; ++column) pattern += static_cast<char>('A' + (row + column) % 26);
        console.write(pattern);
    }
    const ScreenBlock block = saveScreenBlock(console, 7, 15, 17, 65);
    // 11 rows of 51 columns make 561 characters. Index 51 is the start of row 8: (8 + 15) % 26 =
    // 23 gives X, one letter after the W at index 0.
    ASSERT_EQ(block.characters.size(), 561u);
    EXPECT_EQ(block.characters[0], 'A' + (7 + 15) % 26);
    EXPECT_EQ(block.characters[51], 'A' + (8 + 15) % 26);  // row by row
    EXPECT_EQ(block.characters[560], 'A' + (17 + 65) % 26);

    // Without a reference this is a copy, which the writes that follow leave unchanged.
    const auto before = console.cells();
    console.setColour(kBlue, kLightGrey);
    for (int row = 7; row <= 17; ++row) {
        console.moveTo(row, 15);
        console.writeBlanks(51);
    }
    restoreScreenBlock(console, block);
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& now = console.cell(row, column);
            // The copied cells count from 0, while cell() counts rows and columns from 1.
            const Cell& was = before[row - 1][column - 1];
            EXPECT_EQ(now.character, was.character) << row << ", " << column;
            // Inside the block the letters match but yellow on green is lost. It comes back in
            // light grey on blue, even though the console was last set to blue on light grey.
            const bool inside = row >= 7 && row <= 17 && column >= 15 && column <= 65;
            EXPECT_EQ(now.foreground, inside ? kLightGrey : kYellow) << row << ", " << column;
            EXPECT_EQ(now.background, inside ? kBlue : kGreen) << row << ", " << column;
        }
    }
}

// The cells of the screen on which F1 was taken and of the one on which the key after the
// closing key was taken, which must match.
void expectScreenBack(const EditScreen& screen, std::size_t f1Key) {
    const auto& screens = screen.console.keyScreens();
    // The key after F1 closes the window, so a script needs at least one more key behind that. A
    // failed ASSERT leaves just this helper, and the calling test carries on.
    ASSERT_GT(screens.size(), f1Key + 2);
    const auto& before = screens[f1Key];
    const auto& after = screens[f1Key + 2];
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
            EXPECT_EQ(after.cell(row, column), before.cell(row, column)) << row << ", " << column;
}

TEST(PitHelp, SlabLengthHelpLeavesTheTypedText) {
    EditScreen screen;
    // The keys count from 0: the 6, then F1 as key 1, the closing blank as key 2 and Esc as key 3.
    screen.pressEach("6").keys({kF1, " ", kEsc});
    screen.run();
    const auto& window = screen.console.keyScreens()[2];
    EXPECT_EQ(window.text(8, 16, 27), "                Slab length");
    EXPECT_EQ(window.text(5, 25, 4), " 6  ");  // row 5 is not covered
    expectScreenBack(screen, 1);
    EXPECT_EQ(screen.lastKeyScreen().text(5, 25, 4), " 6  ");
}

// Two points, every cell visited once, ending on the pressure cell of point 2, which holds 250
// from an earlier visit.
void toSecondPressure(EditScreen& screen) {
    screen.inputs.appliedPressure[1] = 250;
    // Right chooses two points, and the five entries that follow fill X, Y and pressure of point 1
    // and X and Y of point 2.
    screen.keys({kDown, kDown, kRight, kEnter}).type("y");
    screen.type("10").type("20").type("300").type("11").type("21");
}

TEST(PitHelp, TableCellHelpHighlightsTheStoredValueAgain) {
    EditScreen screen;
    toSecondPressure(screen);
    screen.keys({kF1, " ", kEsc});
    screen.run();
    const auto& screens = screen.console.keyScreens();
    const auto& window = screens[screens.size() - 2];
    EXPECT_EQ(window.text(8, 16, 31), "               Suction Pressure");

    const auto& after = screen.lastKeyScreen();
    EXPECT_EQ(after.text(14, 51, 9), " 250     ");
    EXPECT_TRUE(coloured(after, 14, 51, 59, kBlue, kRed));
    EXPECT_EQ(after.text(13, 21, 3), " 10");
    EXPECT_EQ(after.text(14, 36, 3), " 21");
    EXPECT_EQ(after.text(13, 51, 4), " 300");
    EXPECT_TRUE(coloured(after, 13, 21, 59, kLightGrey, kBlue));
    EXPECT_TRUE(coloured(after, 14, 21, 50, kLightGrey, kBlue));
    // The inner frame line and the table heading are characters in light grey on blue again.
    for (int column = 15; column <= 65; ++column) EXPECT_EQ(after.cell(10, column).character, 205) << column;
    EXPECT_TRUE(coloured(after, 10, 15, 65, kLightGrey, kBlue));
    EXPECT_EQ(after.text(12, 4, 63), "Suction          X (ft)         Y (ft)    Applied Pressure (Pa)");
    EXPECT_TRUE(coloured(after, 12, 15, 65, kLightGrey, kBlue));
    // The script ends in F1, the closing blank and Esc, which puts F1 at size - 3.
    expectScreenBack(screen, screens.size() - 3);
}

// The window covers the field under edit; what was typed before F1 is on show again afterwards,
// so the field never shows another value than the one Enter stores.
TEST(PitHelp, TextTypedBeforeHelpIsShownAgainAndStored) {
    EditScreen screen;
    toSecondPressure(screen);
    // The 0 typed after the window has closed joins the 5 from before it, so Enter stores 50 and
    // not 0 or the earlier 250. This is the last cell, and y then ends the screen.
    screen.pressEach("5").keys({kF1, " "}).type("0").type("y");
    screen.run();
    const auto& screens = screen.console.keyScreens();
    // Looks for the F1 key instead of counting the keys before it. The loop has no bound of its
    // own and relies on the script containing F1.
    std::size_t f1 = 0;
    while (screens[f1].key != kF1) ++f1;
    expectScreenBack(screen, f1);
    EXPECT_EQ(screens[f1 + 2].text(14, 51, 3), " 5 ");
    EXPECT_TRUE(coloured(screens[f1 + 2], 14, 51, 59, kBlue, kRed));
    EXPECT_EQ(screen.inputs.appliedPressure[1], 50);
    EXPECT_TRUE(screen.dataReady);
}

TEST(PitHelp, CoveredFieldsGetTheirColoursBack) {
    // The count left in light grey on blue at column 28, then help on permeability or slab length.
    const struct {
        const char* on;
        std::vector<std::string> path;
        std::pair<int, int> current;
    } cases[] = {
        {"permeability", {kDown, kDown, kRight, kUp}, {7, 25}},
        {"slab length", {kDown, kDown, kRight, kDown}, {5, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        EditScreen screen;
        screen.keys(c.path).keys({kF1, " ", kEsc});
        screen.run();
        const auto& screens = screen.console.keyScreens();
        // The path has as many keys as the index of F1, so this is the screen just before the
        // window opened.
        const auto& before = screens[c.path.size()];
        EXPECT_TRUE(coloured(before, 9, 28, 31, kLightGrey, kBlue));
        const auto& after = screen.lastKeyScreen();
        EXPECT_EQ(after.text(9, 28, 4), " 2  ");
        // Here the screen is not expected to match the one before F1: the chosen count 2 was plain
        // and now has the colours of a field at rest, so expectScreenBack() would fail.
        EXPECT_TRUE(coloured(after, 9, 28, 31, kBlack, kLightGrey));
        EXPECT_TRUE(coloured(after, 9, 25, 27, kLightGrey, kBlue));
        EXPECT_TRUE(coloured(after, 7, 59, 70, kBlack, kLightGrey));
        // The permeability in row 7 lies under the window and is lit again if it is the current
        // field, or else put at rest. The slab length in row 5 is above the window and stays lit.
        if (c.current.first == 7) {
            EXPECT_TRUE(coloured(after, 7, 25, 36, kBlue, kRed));
        } else {
            EXPECT_TRUE(coloured(after, 7, 25, 36, kBlack, kLightGrey));
            EXPECT_TRUE(coloured(after, 5, 25, 36, kBlue, kRed));
        }
    }
}

TEST(PitHelp, TheClosingKeyIsNotTyped) {
    EditScreen screen;
    // The 5 closes the window. Were it typed as well, the field would read 1.5; Enter must commit
    // "1." as 1.
    screen.keys({kDown}).pressEach("1.").keys({kF1, "5", kEnter, kEsc});
    screen.run();
    EXPECT_EQ(screen.inputs.permeability, 1);
}

}  // namespace
}  // namespace radon
