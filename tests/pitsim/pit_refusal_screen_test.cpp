#include "pitsim/pit_refusal_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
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
        ASSERT_EQ(console.keyScreens().size(), 1u);
        const auto& s = console.keyScreens()[0];
        EXPECT_EQ(testing::textAt(s, 13, 20, text), text);
        EXPECT_EQ(s.text(13, 20 + static_cast<int>(text.size()), 1), " ");
        EXPECT_EQ(s.text(15, 20, 28), " Press any key to main menu ");
        EXPECT_EQ(s.cell(13, 21).foreground, kLightGrey);
        EXPECT_EQ(s.cell(13, 21).background, kBlue);
    }
}

// A run whose flow balance turned infinite: the progress screen gives way to the message.
TEST(PitRefusalScreen, ARunStoppedForFlowsBeyondCountSaysSoOnAClearedScreen) {
    testing::ScreenRecorder console;
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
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
