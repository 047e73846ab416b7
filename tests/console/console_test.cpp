/*
 * Tests the console against an in-memory screen: keys are scripted first, the call under test
 * consumes them, and then cells, cursor, beeps or the thrown exception are checked. Input waits on
 * that script, so a test has to queue its keys before it calls something that reads them. The last
 * two tests go through runFlow, which returns the name of the program handed over to, or an empty
 * string when the flow simply ends.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/memory_console.h"
#include "records/data_files.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

TEST(Console, ZoneSeparatorOnTheScreen) {
    MemoryConsole screen;
    screen.moveTo(10, 30);
    // Zones are 14 columns wide and start at 1, 15, 29, 43, 57 and 71. From column 30 the next
    // zone is 43, and after that 57.
    screen.writeNumber(25, Separator::Zone);
    screen.writeNumber(-25.5f, Separator::Zone);
    screen.writeNumber(400, Separator::LineEnd);
    EXPECT_EQ(screen.text(10, 30, 4), " 25 ");
    EXPECT_EQ(screen.text(10, 43, 6), "-25.5 ");
    EXPECT_EQ(screen.text(10, 57, 5), " 400 ");
    EXPECT_EQ(screen.cursorRow(), 11);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Console, ZoneWrapsAtTheEndOfARowAndTheScreenNeverScrolls) {
    MemoryConsole screen;
    screen.moveTo(3, 72);
    // The zone after 71 would start at 85, beyond column 80, so the cursor goes to the next row
    // instead.
    screen.writeNumber(1, Separator::Zone);
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
    screen.moveTo(25, 1);
    screen.write("bottom");
    const std::string top = screen.row(1);
    screen.moveTo(25, 78);
    screen.write("abcdef");  // runs past the last cell: the rest is dropped
    EXPECT_EQ(screen.row(1), top);
    EXPECT_EQ(screen.text(25, 78, 3), "abc");
    EXPECT_EQ(screen.text(25, 1, 6), "bottom");
}

TEST(Console, ClearScreenTakesTheBackgroundAndWritesKeepTheirColours) {
    MemoryConsole screen;
    screen.setColour(kLightGrey, kBlue);
    screen.clearScreen();
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', kLightGrey, kBlue}));
    // The blink flag is added to the colour, and the cell keeps the sum, 20, as its foreground.
    screen.setColour(kRed + kBlink, kBlue);
    screen.moveTo(5, 5);
    screen.write(std::string(1, static_cast<char>(201)));
    EXPECT_EQ(screen.screenChar(5, 5), 201);
    EXPECT_EQ(screen.cell(5, 5).foreground, 20);
    screen.writeBlanks(-3);  // nothing
    EXPECT_EQ(screen.cursorColumn(), 6);
}

TEST(Console, ReadKeyNeverWaits) {
    MemoryConsole screen;
    EXPECT_EQ(screen.readKey(), "");
    screen.press(keys::kF1);
    const std::string f1 = screen.readKey();
    // Function keys arrive as two characters, a zero and then a scan code; the assertion guards
    // the indexing below.
    ASSERT_EQ(f1.size(), 2u);
    EXPECT_EQ(f1[0], '\0');
    EXPECT_EQ(f1[1], 59);
}

TEST(Console, LineInputEchoesEditsAndTrims) {
    MemoryConsole screen;
    // Backspace removes the x. Left does not move the typing position, since the e still lands
    // after the y.
    screen.pressEach("  yx").press(keys::kBackspace).press(keys::kLeft).pressEach("es  ").press(keys::kEnter);
    screen.moveTo(19, 3);
    EXPECT_EQ(screen.lineInput("NAME", InputForm::Question), "yes");
    // Blanks are trimmed from the returned string, not from the echo on the screen.
    EXPECT_EQ(screen.text(19, 3, 15), "NAME?   yes    ");
    EXPECT_EQ(screen.cursorRow(), 20);
}

TEST(Console, NumericLineInputAsksAgain) {
    MemoryConsole screen;
    screen.type("abc").type("-12.5");
    screen.moveTo(28 - 5, 1);
    EXPECT_EQ(screen.lineInputNumber("Position", InputForm::Question), -12.5f);
    // The one beep belongs to "abc", which is no number and makes the prompt come again.
    EXPECT_EQ(screen.beeps(), 1);
}

TEST(Console, WaitingOnAnEmptyScriptFailsWithTheScreen) {
    MemoryConsole screen;
    screen.moveTo(1, 1);
    screen.write("where am I");
    try {
        screen.waitKey();
        FAIL() << "waitKey returned without a key";
    } catch (const ScriptExhausted& error) {
        EXPECT_NE(std::string(error.what()).find("where am I"), std::string::npos);
    }
}

TEST(Console, CtrlCSpringsAnArmedTrapOrEndsTheProgram) {
    MemoryConsole screen;
    screen.press(keys::kCtrlC);
    EXPECT_THROW(screen.waitKey(), ProgramInterrupted);
    // Armed once, the trap springs twice here: in waitKey, and later in checkTrap for a Ctrl+C
    // that noteCtrlC had merely recorded.
    screen.armCtrlCTrap(true);
    screen.press(keys::kCtrlC);
    EXPECT_THROW(screen.waitKey(), CtrlCTrapSprung);
    EXPECT_FALSE(screen.ctrlCPending());
    screen.noteCtrlC();
    EXPECT_TRUE(screen.ctrlCPending());
    EXPECT_THROW(screen.checkTrap(), CtrlCTrapSprung);
}

TEST(Console, HandOverEndsTheFlowOrTellsTheUser) {
    MemoryConsole screen;
    DataFiles screenFiles;
    screen.setColour(kLightGrey, kBlue);
    screen.clearScreen();
    // The name comes back in upper case, whatever case the caller used.
    EXPECT_EQ(runFlow(screen, screenFiles, [](Console& c, DataFiles&) { c.runProgram("pitsim"); }), "PITSIM");

    screen.setStartablePrograms({"RADON"});
    screen.moveTo(3, 3);
    screen.write("menu");
    const auto before = screen.cells();
    bool returned = false;
    screen.onScreenChange([&](MemoryConsole& c) {
        // The key can be pressed only once the message is up. The keysLeft test stops further
        // screen changes from queueing a second one.
        if (c.row(11).find("MATSIM cannot be started") != std::string::npos && c.keysLeft() == 0)
            c.press("x");
    });
    EXPECT_EQ(runFlow(screen, screenFiles,
                      [&](Console& c, DataFiles&) {
                          c.runProgram("MATSIM");
                          returned = true;
                      }),
              "");
    EXPECT_TRUE(returned);
    EXPECT_EQ(screen.cells(), before) << "the screen is put back";
    EXPECT_EQ(screen.beeps(), 1);
}

// The next program must find every file of this one whole: a file still open for writing when
// the flow hands over is put in place before the hand-over goes on.
TEST(Console, AHandOverPutsTheFilesOpenForWritingInPlace) {
    testing::TempDir dir;
    MemoryConsole screen;
    DataFiles files(dir.path());
    const std::string next = runFlow(screen, files, [](Console& c, DataFiles& f) {
        // A failed assertion leaves just the lambda, so runProgram is skipped and the check on the
        // returned name fails too.
        ASSERT_TRUE(f.openForWriting(1, "FLAG.TMP"));
        ASSERT_TRUE(f.writeItems(1, {numberItem(-1.0f, Separator::LineEnd)}));
        c.runProgram("MATSIM");
    });
    EXPECT_EQ(next, "MATSIM");
    // File 1 was never closed by the flow, so finding it here shows that the hand-over did it.
    ASSERT_TRUE(files.openForReading(2, "FLAG.TMP")) << "FLAG.TMP is not in place";
    EXPECT_EQ(files.readNumber(2), -1.0f);
}

}  // namespace
}  // namespace radon
