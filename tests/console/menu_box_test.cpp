/*
 * Runs a four-item menu on a scripted console and checks its drawing, its keys and the number it
 * returns. Keys are queued before the menu is called, because the call returns only once Enter is
 * taken. What the menu shows while it runs is seen through the screen-change callback, as the menu
 * has cleared the screen by the time it returns.
 */
#include "console/menu_box.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory_console.h"

namespace radon {
namespace {

const std::vector<std::string> kPitItems{"Enter / Edit  Data", "Data Analysis", "Pressure Extension File",
                                         "Quit"};
// Left, right, top and bottom, as the corner checks at (7, 17) and (18, 63) show.
const Rectangle kPitBox{17, 63, 7, 18};

int runPitMenu(MemoryConsole& screen) {
    screen.setColour(kLightGrey, kBlue);
    return MenuBox(screen, "MAIN MENU", kPitItems, kPitBox, true);
}

TEST(MenuBox, DrawsTitleItemsPromptAndHighlight) {
    MemoryConsole probe;
    probe.press(keys::kDown).press(keys::kEnter);
    bool checked = false;
    probe.onScreenChange([&](MemoryConsole& c) {
        // The check runs once, before any key is taken and as soon as the selection number is on
        // the screen. The frame, items and highlight must be drawn by then.
        if (checked || c.keysLeft() != 2 || c.text(17, 49, 1) != "1") return;
        checked = true;
        EXPECT_EQ(c.text(8, 36, 9), "MAIN MENU");
        EXPECT_EQ(c.text(10, 21, 25), "[ 1 ]  Enter / Edit  Data");
        EXPECT_EQ(c.text(13, 21, 11), "[ 4 ]  Quit");
        EXPECT_EQ(c.text(17, 30, 18), "Enter Selection:  ");
        EXPECT_EQ(c.text(17, 49, 1), "1");
        EXPECT_EQ(c.screenChar(7, 17), 201);
        EXPECT_EQ(c.screenChar(9, 17), 199);
        EXPECT_EQ(c.screenChar(16, 63), 182);
        EXPECT_EQ(c.screenChar(18, 63), 188);
        // The highlight covers exactly the label, the two blanks and the text.
        EXPECT_EQ(c.cell(10, 21).background, kLightGrey);
        EXPECT_EQ(c.cell(10, 21).foreground, kBlue);
        // The label and the text are 25 characters from column 21, so column 45 is the last one
        // highlighted.
        EXPECT_EQ(c.cell(10, 45).background, kLightGrey);
        EXPECT_EQ(c.cell(10, 46).background, kBlue);
        EXPECT_EQ(c.cell(11, 21).background, kBlue);
    });
    EXPECT_EQ(runPitMenu(probe), 2);
    // Without this, a condition that never held would let the test pass with nothing checked.
    EXPECT_TRUE(checked);
    EXPECT_EQ(probe.cell(10, 21), (Cell{' ', kLightGrey, kBlue})) << "the menu leaves a cleared screen";
}

struct MenuKeysCase {
    std::vector<std::string> keys;
    int chosen;
    int beeps;
};

TEST(MenuBox, KeysMoveTheHighlight) {
    // Keys that select nothing beep and leave the highlight where it was: after 0, a, F1 and Left
    // there are four beeps and item 1 is still chosen.
    const MenuKeysCase cases[] = {
        {{keys::kEnter}, 1, 0},
        {{keys::kUp, keys::kEnter}, 4, 0},                            // wraps to the last item
        {{keys::kUp, keys::kDown, keys::kDown, keys::kEnter}, 2, 0},  // and back past the first
        {{"3", keys::kEnter}, 3, 0},
        {{"7", keys::kEnter}, 1, 1},  // beyond the item count
        {{"0", "a", keys::kF1, keys::kLeft, keys::kEnter}, 1, 4},
        {{"2", "2", keys::kDown, keys::kEnter}, 3, 0},
    };
    for (const auto& c : cases) {
        MemoryConsole screen;
        for (const auto& key : c.keys) screen.press(key);
        EXPECT_EQ(runPitMenu(screen), c.chosen) << "after " << c.keys.size() << " keys";
        EXPECT_EQ(screen.beeps(), c.beeps);
    }
}

TEST(MenuBox, SelectionNumberFollowsTheHighlight) {
    MemoryConsole screen;
    screen.press(keys::kUp).press("2").press(keys::kEnter);
    std::vector<std::string> numbers;
    // Three characters are taken so that the blanks around the digit are checked as well.
    screen.onScreenChange([&](MemoryConsole& c) { numbers.push_back(c.text(17, 48, 3)); });
    runPitMenu(screen);
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), " 4 "), numbers.end());
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), " 2 "), numbers.end());
}

}  // namespace
}  // namespace radon
