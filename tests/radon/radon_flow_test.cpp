/*
 * Drives the launcher with keys queued before it starts and judges it by the string runFlow
 * returns: the name of the program to hand over to, or an empty string after Quit. The launcher
 * blanks the screen before it returns, so what it shows on the way is caught in an onScreenChange
 * callback, which must be set before runFlow.
 */
#include "radon/radon_flow.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory_console.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

TEST(Radon, ShowsTheLauncherMenu) {
    MemoryConsole screen;
    DataFiles screenFiles;
    screen.press(keys::kDown).press(keys::kDown).press(keys::kEnter);
    bool checked = false;
    screen.onScreenChange([&](MemoryConsole& c) {
        // The callback sees half-drawn screens too. Three keys left means no key has been read
        // yet, so the check waits for the finished menu with its first item still selected, and
        // then runs once.
        if (checked || c.keysLeft() != 3 || c.text(9, 33, 14) != "RADON PROGRAMS") return;
        if (c.text(16, 49, 1) != "1") return;
        checked = true;
        EXPECT_EQ(c.text(11, 26, 18), "[ 1 ]  SUCTION PIT");
        EXPECT_EQ(c.text(12, 26, 15), "[ 2 ]  DRAINMAT");
        EXPECT_EQ(c.text(13, 26, 11), "[ 3 ]  Quit");
        EXPECT_EQ(c.text(16, 30, 18), "Enter Selection:  ");
        EXPECT_EQ(c.screenChar(8, 22), 201);
        EXPECT_EQ(c.screenChar(17, 58), 188);
        EXPECT_EQ(c.cell(11, 26).background, kLightGrey);
        EXPECT_EQ(c.cell(12, 26).background, kBlue);
    });
    EXPECT_EQ(runFlow(screen, screenFiles, runRadon), "") << "Quit ends the launcher";
    EXPECT_TRUE(checked);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.row(row), std::string(80, ' '));
    EXPECT_EQ(screen.cell(12, 40).background, kBlue);
}

TEST(Radon, HandsOverToTheChosenModel) {
    testing::TempDir dir;
    DataFiles pitFiles{dir.path()};
    MemoryConsole pit;
    pit.press(keys::kEnter);
    EXPECT_EQ(runFlow(pit, pitFiles, runRadon), "PITSIM");
    DataFiles matFiles{dir.path()};
    MemoryConsole mat;
    mat.press("2").press(keys::kEnter);
    EXPECT_EQ(runFlow(mat, matFiles, runRadon), "MATSIM");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the launcher writes no file";
}

TEST(Radon, AMissingModelIsReportedAndTheMenuComesBack) {
    MemoryConsole screen;
    DataFiles screenFiles;
    // With an empty list no program can be started, so choosing item 2 brings a message instead of
    // a handover.
    screen.setStartablePrograms({});
    screen.press("2").press(keys::kEnter);  // DRAINMAT, which is missing
    screen.press(" ");                      // dismisses the message
    screen.press("3").press(keys::kEnter);
    std::string message;
    screen.onScreenChange([&](MemoryConsole& c) {
        // Keeps the first match, because the menu is drawn again once the message is dismissed.
        if (message.empty() && c.row(11).find("MATSIM") != std::string::npos) message = c.row(11);
    });
    EXPECT_EQ(runFlow(screen, screenFiles, runRadon), "");
    EXPECT_NE(message.find("The program MATSIM cannot be started"), std::string::npos);
}

}  // namespace
}  // namespace radon
