/*
 * Puts progress text on an in-memory console, calls showMatRunStopped, copies the screen at the
 * moment the key prompt appears, and checks that the message rows are in place and the old text is
 * gone.
 */
#include "matsim/mat_check_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/memory_console.h"

namespace radon {
namespace {

// A run whose flow balance turned infinite: the progress screen gives way to the message.
TEST(MatRunStopped, SaysWhyAndThatNothingWasWrittenOnAClearedScreen) {
    MemoryConsole console;
    console.setColour(kLightGrey, kBlue);
    console.moveTo(14, 7);
    console.write("COUNTER            :  88");
    std::string shown;
    console.onScreenChange([&shown](MemoryConsole& c) {
        if (c.text(13, 7, 33) == "Press any key to correct the data") shown = c.screenText();
    });
    console.press(" ");
    showMatRunStopped(console);
    ASSERT_FALSE(shown.empty());
    // A row of screenText takes 81 characters, 80 columns and a line end, so row 11 begins at
    // position 810.
    const auto row = [&shown](int r) { return shown.substr(static_cast<std::size_t>((r - 1) * 81), 80); };
    EXPECT_EQ(row(11).substr(6, 64), "THE FLOWS GREW TOO LARGE TO BE COUNTED: THE ANALYSIS WAS STOPPED");
    EXPECT_EQ(row(12).substr(6, 21), "NO FILES WERE WRITTEN");
    EXPECT_EQ(row(14), std::string(80, ' ')) << "the progress screen is gone";
    EXPECT_EQ(console.keysLeft(), 0u);
}

}  // namespace
}  // namespace radon
