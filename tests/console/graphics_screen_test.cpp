#include "console/graphics_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/memory_console.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xsgraph_fixture.h"

namespace radon {
namespace {

using testing::TempDir;

class GraphicsScreenTest : public ::testing::Test {
  protected:
    TempDir dir;
    MemoryConsole console;
    GraphicsScreen screen{console, dir.path()};
};

TEST_F(GraphicsScreenTest, LineInputEchoesOnThePictureAndShowsItAfterEveryKey) {
    screen.enter("question");
    console.pressEach("nx").press(keys::kBackspace).press(keys::kEnter);
    screen.canvas().moveTo(28, 5);
    const std::string answer = screen.lineInput("go on? :", InputForm::Plain);
    EXPECT_EQ(answer, "n");
    const auto& shown = console.picturesShown();
    ASSERT_EQ(shown.size(), 4u);  // before each of the four keys
    EXPECT_TRUE(testing::hasText(shown[2], 28, 5, "go on? :nx"));
    EXPECT_TRUE(testing::hasText(shown[2], 28, 15, "_"));  // where the next character goes
    EXPECT_TRUE(testing::hasText(screen.picture(), 28, 5, "go on? :n"));
    // The erased character is gone from the pixels too.
    const auto& blank = screen.picture();
    for (int y = 27 * 16; y < 28 * 16; ++y) {
        for (int x = 14 * 8; x < 15 * 8; ++x) ASSERT_EQ(blank.at(x, y), kBlack);
    }
}

TEST_F(GraphicsScreenTest, LineInputTrimsTheAnswerAndIgnoresKeysItCannotShow) {
    screen.enter("question");
    console.pressEach("  y").press(keys::kUp).pressEach(" ").press(keys::kEnter);
    EXPECT_EQ(screen.lineInput("more", InputForm::Question), "y");
    EXPECT_TRUE(testing::hasText(screen.picture(), 1, 5, "?   y "));  // typed onto the question mark
    // A backspace with nothing typed takes nothing of the prompt.
    console.press(keys::kBackspace).press(keys::kEnter);
    EXPECT_EQ(screen.lineInput("x:", InputForm::Plain), "");
    EXPECT_TRUE(testing::hasText(screen.picture(), 2, 1, "x:"));
}

TEST_F(GraphicsScreenTest, EachPictureLeftIsSavedUnderAFreshNameOfWhatItShows) {
    screen.enter("slab-figure");
    screen.canvas().fillBox(10, 10, 20, 20, kRed);
    const PictureSave first = screen.leave();
    EXPECT_TRUE(first.saved());
    EXPECT_EQ(first.fileName, "slab-figure.png");
    EXPECT_TRUE(dir.has("slab-figure.png"));
    EXPECT_FALSE(console.showingPicture());

    dir.put("SLAB-FIGURE-2.PNG", "someone else's");
    screen.enter("slab-figure");
    const PictureSave second = screen.leave();
    EXPECT_EQ(second.fileName, "slab-figure-3.png");
    EXPECT_TRUE(dir.has("slab-figure-3.png"));
    EXPECT_EQ(dir.read("SLAB-FIGURE-2.PNG"), "someone else's");
    // A new picture starts black, whatever the one before held.
    screen.enter("slab-figure");
    EXPECT_EQ(screen.picture().at(15, 15), kBlack);
}

TEST_F(GraphicsScreenTest, LeavingSaysWhyThePictureCouldNotBeSavedAndStillGivesTheTextScreenBack) {
    std::filesystem::create_directory(dir / "slab-figure.png");
    screen.enter("slab-figure");
    screen.show();
    const PictureSave save = screen.leave();
    EXPECT_FALSE(save.saved());
    EXPECT_EQ(save.fileName, "slab-figure.png");
    EXPECT_EQ(save.problem, "a directory has that name");
    EXPECT_FALSE(console.showingPicture());
    EXPECT_FALSE(screen.inGraphics());
}

// The screen of a menu, as a program has it up when it leaves a picture.
void drawMenu(MemoryConsole& console) {
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    console.moveTo(5, 10);
    console.write("MAIN MENU");
}

TEST(TellIfPictureNotSaved, AFailedSaveIsToldOnTheTextScreenUntilAKeyIsPressed) {
    const PictureSave failed{"cross-section-axial-k15.png", {}, "No space left on device"};
    MemoryConsole waiting;
    drawMenu(waiting);
    EXPECT_THROW(tellIfPictureNotSaved(waiting, failed), ScriptExhausted);  // waiting for the key
    const std::string message =
        "The picture could not be saved as cross-section-axial-k15.png: No space left on device";
    EXPECT_EQ((waiting.row(11) + waiting.row(12)).substr(0, message.size()), message);
    EXPECT_EQ(waiting.row(14).substr(0, 25), "Press any key to continue");
    EXPECT_EQ(waiting.text(5, 10, 9), "         ");
    EXPECT_EQ(waiting.cell(11, 1).background, kBlue);

    // After the key the screen is as it was, cursor and colours too.
    MemoryConsole console;
    drawMenu(console);
    const std::string before = console.screenText();
    console.press("x");
    tellIfPictureNotSaved(console, failed);
    EXPECT_EQ(console.keysLeft(), 0u);
    EXPECT_EQ(console.screenText(), before);
    EXPECT_EQ(console.cursorRow(), 5);
    EXPECT_EQ(console.cursorColumn(), 19);
    EXPECT_EQ(console.background(), kBlue);

    // A saved picture is not spoken of, and no key is awaited.
    console.press("x");
    tellIfPictureNotSaved(console, PictureSave{"slab-figure.png", "slab-figure.png", ""});
    EXPECT_EQ(console.keysLeft(), 1u);
    EXPECT_EQ(console.screenText(), before);
}

// A way out while the picture is up (a sprung Ctrl+C trap, a script run out) still saves the
// picture and gives the text screen back; a save that fails then throws nothing more.
TEST_F(GraphicsScreenTest, AWayOutWhileThePictureIsUpStillSavesIt) {
    for (bool saveFails : {false, true}) {
        TempDir where;
        if (saveFails) std::filesystem::create_directory(where / "question.png");
        MemoryConsole waiting;
        {
            GraphicsScreen shown(waiting, where.path());
            shown.enter("question");
            EXPECT_THROW(shown.lineInput("again? ", InputForm::Plain), ScriptExhausted);
        }
        EXPECT_FALSE(waiting.showingPicture()) << saveFails;
        EXPECT_EQ(std::filesystem::is_regular_file(where / "question.png"), !saveFails);
    }
}

}  // namespace
}  // namespace radon
