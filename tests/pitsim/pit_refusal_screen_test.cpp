/*
 * Drives the refusal screens through a recording console and checks the text, its place and its
 * colours. The tests set grey on blue, clear the screen and queue a key before the call, because
 * the screen under test waits for one; the recorder keeps a picture of the screen at each key it
 * hands over. The assertions then read that picture by row and column, both counted from 1.
 * Messages may be chosen from a bare refusal or from a grid that setUpPitGrid has refused, and the
 * grid form can add two lines about the suction point.
 */
#include "pitsim/pit_refusal_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "model/pit_grid.h"
#include "model/pit_inputs.h"
#include "tests/support/screen_recorder.h"

namespace radon {
namespace {

TEST(PitRefusalScreen, EveryRefusalSaysWhyAndWaits) {
    const std::pair<PitRefusal, std::string> cases[] = {
        {PitRefusal::SuctionTooClose, " Your suction location is too close "},
        {PitRefusal::NoCellSize, " Your pit radius must be more than 0 "},
        {PitRefusal::GridTooLarge, " Your grid has too many cells for memory "},
        {PitRefusal::NoSuction, " Your applied pressures are all 0 Pa "},
        {PitRefusal::NoPermeability, " Your permeability must not be 0 "},
        {PitRefusal::SharedSuctionCell, " Two suction points share one cell "},
        {PitRefusal::NoFlow, " Your applied pressures are too small to draw any flow "},
        {PitRefusal::FlowTooLarge, " Your inputs draw too large a flow to count "},
    };
    for (const auto& [refusal, text] : cases) {
        SCOPED_TRACE(text);
        testing::ScreenRecorder console;
        console.setColour(kLightGrey, kBlue);
        console.clearScreen();
        console.press(" ");
        showPitRefusal(console, refusal);
        // Exactly one picture means one key was awaited. The check must stop the test, since
        // indexing an empty list below would be undefined.
        ASSERT_EQ(console.keyScreens().size(), 1u);
        const auto& s = console.keyScreens()[0];
        EXPECT_EQ(testing::textAt(s, 13, 20, text), text);
        // The blank after the message catches a longer text that merely begins with the expected
        // one.
        EXPECT_EQ(s.text(13, 20 + static_cast<int>(text.size()), 1), " ");
        EXPECT_EQ(s.text(15, 20, 28), " Press any key to main menu ");
        // The text opens with a blank at column 20, so column 21 holds its first visible
        // character.
        EXPECT_EQ(s.cell(13, 21).foreground, kLightGrey);
        EXPECT_EQ(s.cell(13, 21).background, kBlue);
    }
}

// A point too close to the edge is told, below the message, where it lies and where it may.
TEST(PitRefusalScreen, ASuctionPointTooCloseIsToldWhereItLiesAndWhereItMay) {
    // With 29 cells the allowed range is 2 to 27, so row 1 and column 28 are each just one cell
    // outside it. An empty allowed text means that the second line must not appear at all.
    const struct {
        const char* what;
        void (*change)(PitInputs&);
        std::string where, allowed;  // rows 17 and 18
    } cases[] = {
        {"Y 3.3 ft", [](PitInputs& in) { in.suctionY[0] = 3.3f; },
         " Point 1 lies in cell row 1, column 14 of 29 x 29 cells ",
         " A suction cell needs rows 2 to 27 and columns 2 to 27 "},
        {"second point at X 47.4 ft",
         [](PitInputs& in) {
             in.suctionCount = 2;
             in.suctionX[1] = 47.4f;
             in.suctionY[1] = 25;
             in.appliedPressure[1] = 400;
         },
         " Point 2 lies in cell row 14, column 28 of 29 x 29 cells ",
         " A suction cell needs rows 2 to 27 and columns 2 to 27 "},
        {"a slab too short for any suction cell",
         [](PitInputs& in) {
             // Two columns leave no room for a range that starts at 2, so there is nothing to
             // advise. X moves to 2 because the default of 25 would lie beyond a 5 ft slab.
             in.slabLength = 5;
             in.suctionX[0] = 2;
         },
         " Point 1 lies in cell row 14, column 1 of 29 x 2 cells ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PitInputs inputs = defaultPitInputs();
        c.change(inputs);
        const PitGrid grid = setUpPitGrid(inputs);
        // The extra lines belong to this refusal, so a grid refused for another reason would make
        // the checks below meaningless.
        ASSERT_EQ(grid.refusal, PitRefusal::SuctionTooClose);
        testing::ScreenRecorder console;
        console.setColour(kLightGrey, kBlue);
        console.clearScreen();
        console.press(" ");
        showPitRefusal(console, grid);
        ASSERT_EQ(console.keyScreens().size(), 1u);
        const auto& s = console.keyScreens()[0];
        EXPECT_EQ(s.text(13, 20, 36), " Your suction location is too close ");
        EXPECT_EQ(s.text(15, 20, 28), " Press any key to main menu ");
        EXPECT_EQ(s.text(14, 1, 80), std::string(80, ' '));
        // The whole row is compared, so leftovers on either side fail too. Text starts at column
        // 20: 19 blanks, then 56 characters for the first case, then 61 - 56 = 5 blanks make 80.
        // An expected text may not exceed 61 characters, or the unsigned subtraction wraps.
        EXPECT_EQ(s.text(17, 1, 80), std::string(19, ' ') + c.where + std::string(61 - c.where.size(), ' '));
        // Without advice the row is 80 blanks and the padding behind it is zero.
        EXPECT_EQ(s.text(18, 1, 80), std::string(c.allowed.empty() ? 80 : 19, ' ') + c.allowed +
                                         std::string(c.allowed.empty() ? 0 : 61 - c.allowed.size(), ' '));
    }
}

// The other refusals of a grid have their one line.
TEST(PitRefusalScreen, OtherRefusalsOfAGridAddNothing) {
    PitInputs inputs = defaultPitInputs();
    // The default analysis has a single suction point, so clearing its pressure leaves no suction
    // anywhere.
    inputs.appliedPressure[0] = 0;
    const PitGrid grid = setUpPitGrid(inputs);
    ASSERT_EQ(grid.refusal, PitRefusal::NoSuction);
    testing::ScreenRecorder console;
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    console.press(" ");
    showPitRefusal(console, grid);
    const auto& s = console.keyScreens().at(0);
    EXPECT_EQ(s.text(13, 20, 37), " Your applied pressures are all 0 Pa ");
    for (int row : {17, 18}) EXPECT_EQ(s.text(row, 1, 80), std::string(80, ' ')) << row;
}

// A run whose flow balance turned infinite: the progress screen gives way to the message.
TEST(PitRefusalScreen, ARunStoppedForFlowsBeyondCountSaysSoOnAClearedScreen) {
    testing::ScreenRecorder console;
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    // Stands in for the progress screen. The text is 25 characters long, the same width that is
    // checked for blanks after the call.
    console.moveTo(16, 7);
    console.write("COUNTER             :  88");
    console.press(" ");
    showPitRunStopped(console);
    ASSERT_EQ(console.keyScreens().size(), 1u);
    const auto& s = console.keyScreens()[0];
    EXPECT_EQ(s.text(13, 20, 48), " The flows grew too large to count: run stopped ");
    EXPECT_EQ(s.text(14, 20, 21), " No file was written ");
    EXPECT_EQ(s.text(15, 20, 28), " Press any key to main menu ");
    EXPECT_EQ(s.text(16, 7, 25), std::string(25, ' ')) << "the progress screen is gone";
    EXPECT_EQ(s.cell(13, 21).background, kBlue);
}

}  // namespace
}  // namespace radon
