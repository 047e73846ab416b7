// The Ctrl+C trap of MATSIM: armed from the first analysis on, it abandons what the program does
// and brings back the main menu.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/memory_console.h"
#include "matsim/matsim_program.h"
#include "model/mat_inputs.h"
#include "records/handover_flags.h"
#include "records/mat_inputs_record.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

constexpr const char* kTrapMessage = "Key Ctrl C has been pressed.  Program has been terminated.";

// Differs from the defaults in slab and mat, so a default run that wrote over the earlier files
// would leave other contents and be noticed.
MatInputs smallSlab() {
    MatInputs in = defaultMatInputs();
    in.slabLength = 40;
    in.slabWidth = 40;
    in.matLength[0] = 20;
    in.matDistance[0] = 15;
    return in;
}

// Runs the whole program from queued keys. A test sets the flags and MATSIM.TMP, registers a
// callback that can strike Ctrl+C at a chosen point of the drawing, queues the keys and calls
// runFlow; the callback also records what the screen and folder look like while the trap's message
// stands.
class CtrlCTrap : public ::testing::Test {
  protected:
    CtrlCTrap() : files(dir.path()) {}

    // An earlier, completed analysis of a smaller slab, as a return from the graph leaves it.
    void earlierRun() {
        // A console and files object of its own keep this run's keys and pauses out of those the
        // test checks later.
        DataFiles firstFiles{dir.path()};
        MemoryConsole first;
        writeHandoverFlags(firstFiles, {-1, -1});
        writeMatInputs(firstFiles, smallSlab());
        // From the menu, 3 runs the analysis and the blank is its final key; 4 shows the results,
        // where N keeps PRES.DAT and writes NFILE.NMA. The 5 that follows leaves the program for
        // XSGRAPH.
        first.press("3").press(keys::kEnter).press(" ").press("4").press(keys::kEnter).type("N");
        first.press("5").press(keys::kEnter);
        ASSERT_EQ(runFlow(first, firstFiles, runMatsim), "XSGRAPH");
        for (const char* name : {"PRES.DAT", "OUTP.TMP", "MATDIM.TMP", "NFILE.NMA"}) {
            ASSERT_TRUE(dir.has(name)) << name;
            earlier[name] = dir.read(name);
        }
        // Sets up the start of the test's own run. MATSIM.TMP is replaced here, which is why it is
        // not among the files kept for comparison.
        writeHandoverFlags(files, {-1, -1});
        writeMatInputs(files, defaultMatInputs());
    }
    void expectEarlierFilesWhole() {
        // Call earlierRun first: with nothing recorded, the loop has nothing to compare and
        // passes.
        for (const auto& [name, contents] : earlier) EXPECT_EQ(dir.read(name), contents) << name;
    }
    // Presses Ctrl+C once the progress screen shows the counter given.
    void ctrlCAtCounter(const std::string& counter, int messageRow = 21) {
        console.onScreenChange([this, counter, messageRow](MemoryConsole& c) {
            // The label takes 22 characters, so 23 plus the digits include one blank behind the
            // counter, which keeps 5 from matching 50. The pressed flag limits this to one stroke;
            // otherwise a later run in the same test would be stopped at the same counter.
            if (!pressed && c.text(14, 7, 23 + static_cast<int>(counter.size())) ==
                                "COUNTER            :  " + counter + " ") {
                pressed = true;
                // Noted in the middle of the drawing, unlike a queued kCtrlC, which waits for its
                // turn among the keys.
                c.noteCtrlC();
            }
            if (c.text(messageRow, 27, 25) == "CALCULATION  IN  PROGRESS" &&
                c.text(14, 7, 23) == "COUNTER            :  6")
                sixthPass = true;
            watchTrap(c);
        });
    }
    void watchTrap(MemoryConsole& c) {
        if (c.text(23, 5, 58) == kTrapMessage) {
            // Counts screen changes that find the message, so a count of 1 also means that nothing
            // else was drawn while it stood.
            ++trapShown;
            trapScreen = c.screenText();
            // Looked up at this moment because a later run in the same test writes MATDIM.TMP
            // again.
            gridRecordAtTrap = dir.has("MATDIM.TMP");
        }
    }

    testing::TempDir dir;
    DataFiles files;
    MemoryConsole console;
    std::map<std::string, std::string> earlier;
    bool pressed = false;
    bool sixthPass = false;
    int trapShown = 0;
    std::string trapScreen;
    bool gridRecordAtTrap = false;
};

TEST_F(CtrlCTrap, MidRunAbandonsTheRunAndLeavesTheEarlierFilesWhole) {
    earlierRun();
    ctrlCAtCounter("5");
    console.press("3").press(keys::kEnter);  // the run, stopped at pass 5
    console.press("4").press(keys::kEnter);  // refused: no analysis completed in this program run
    console.press(" ");
    console.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(sixthPass) << "the run went on after Ctrl+C";
    EXPECT_EQ(trapShown, 1);
    expectEarlierFilesWhole();
    EXPECT_EQ(dir.read("FLAG.TMP"), " 0" + std::string(12, ' ') + " 0 \r\n");
    // The message alone on a cleared screen, kept a while before the menu.
    int written = 0, inMessage = 0;
    // The position of the message is already checked by watchTrap, so equal counts of visible
    // characters mean there is nothing else on the screen.
    for (char c : trapScreen) written += c != ' ' && c != '\n';
    for (char c : std::string(kTrapMessage)) inMessage += c != ' ';
    EXPECT_EQ(written, inMessage);
    EXPECT_EQ(console.pausedSteps(), 99999) << "no title pause; the trap's message stays as long";
}

TEST_F(CtrlCTrap, MidTwoMatRunAbandonsItToo) {
    earlierRun();
    MatInputs two = defaultMatInputs();
    two.matCount = 2;
    two.matPosition[1] = kAxial;
    two.matLength[1] = 25;
    two.matDistance[1] = 30;
    writeMatInputs(files, two);
    // With two mats the progress line stands on row 20 instead of 21; with the wrong row,
    // sixthPass could not be set and its check would prove nothing.
    ctrlCAtCounter("5", 20);
    console.press("3").press(keys::kEnter);
    console.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(sixthPass);
    EXPECT_EQ(trapShown, 1);
    expectEarlierFilesWhole();
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{0, 0}));
}

TEST_F(CtrlCTrap, DuringASweepNoFurtherFiguresAreDrawn) {
    earlierRun();
    // Ctrl+C while the sweep of pass 3 runs: the sweep ends early, no figures of it are drawn.
    bool inSweep = false;
    int passesDrawnAfter = 0;
    console.onScreenChange([&](MemoryConsole& c) {
        const bool pass3 = c.text(14, 7, 24) == "COUNTER            :  3 ";
        if (pass3 && c.text(21, 27, 25) == "CALCULATION  IN  PROGRESS" && !inSweep) {
            inSweep = true;
            c.noteCtrlC();  // noticed by the sweep itself: nothing checks the trap before it
        } else if (inSweep && c.text(18, 40, 21) == "FINAL TIME         : ") {
            // The stroke itself falls in the other branch, so what counts here is a later change
            // that still shows the final time; 0 means the figures did not come back.
            ++passesDrawnAfter;
        }
        watchTrap(c);
    });
    console.press("3").press(keys::kEnter);
    console.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    EXPECT_TRUE(inSweep);
    EXPECT_EQ(passesDrawnAfter, 0);
    EXPECT_EQ(trapShown, 1);
    expectEarlierFilesWhole();
}

TEST_F(CtrlCTrap, AtTheFinalKeyNothingIsWritten) {
    earlierRun();
    console.onScreenChange([&](MemoryConsole& c) { watchTrap(c); });
    // Ctrl+C takes the place of the key that ends a completed run. The passes are done by then,
    // but the files have to wait for that key.
    console.press("3").press(keys::kEnter).press(keys::kCtrlC);
    console.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    EXPECT_EQ(trapShown, 1);
    expectEarlierFilesWhole();
}

TEST_F(CtrlCTrap, BeforeTheFirstAnalysisCtrlCEndsTheProgram) {
    writeHandoverFlags(files, {-1, -1});
    console.press(keys::kCtrlC);
    console.onScreenChange([&](MemoryConsole& c) { watchTrap(c); });
    EXPECT_THROW(runFlow(console, files, runMatsim), ProgramInterrupted);
    EXPECT_EQ(trapShown, 0);
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{-1, -1})) << "FLAG.TMP untouched";
}

TEST_F(CtrlCTrap, AfterAnAnalysisTheMenuTrapsItAndKeepsTheResults) {
    writeHandoverFlags(files, {-1, -1});
    writeMatInputs(files, defaultMatInputs());
    console.onScreenChange([&](MemoryConsole& c) { watchTrap(c); });
    console.press("3").press(keys::kEnter).press(" ");  // a completed analysis
    console.press(keys::kCtrlC);                        // at the menu
    console.press("4").press(keys::kEnter).type("N");   // the results of that analysis
    bool existingData = false;
    console.press("3").press(keys::kEnter).type("N").type("N");  // dataReady is 0 again
    console.press("5").press(keys::kEnter);
    std::string results;
    // Takes the place of the callback registered above, so watchTrap has to be called here again;
    // were both in force, the one message would be counted twice.
    console.onScreenChange([&](MemoryConsole& c) {
        watchTrap(c);
        // Waiting for the second label on the row makes sure that the first flow has been written
        // in full.
        if (results.empty() && c.text(17, 5, 24) == "Flow in total (cm3/sec):" &&
            c.text(17, 40, 5) == "Flow ")
            results = c.row(17);
        if (c.text(3, 27, 25) == "E X I S T I N G   D A T A") existingData = true;
    });
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    EXPECT_EQ(trapShown, 1);
    EXPECT_NE(results.find("-1167.336"), std::string::npos) << "analysisDone kept";
    EXPECT_TRUE(existingData);
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{0, 0}));
    EXPECT_EQ(dir.read("NFILE.NMA"), "PRES.DAT\r\n");
}

TEST_F(CtrlCTrap, AtTheSlabFigureTheTextScreenComesBackWithTheMessage) {
    writeHandoverFlags(files, {-1, -1});
    writeMatInputs(files, defaultMatInputs());
    bool pictureAtTrap = true;
    // Starts as true so that the test fails if the message is not seen at all.
    console.onScreenChange([&](MemoryConsole& c) {
        // Has to come before watchTrap, which raises trapShown and would close this condition
        // before the picture state is read.
        if (c.text(23, 5, 58) == kTrapMessage && trapShown == 0) pictureAtTrap = c.showingPicture();
        watchTrap(c);
    });
    console.press("3").press(keys::kEnter).press(" ");  // a completed analysis arms the trap
    console.press("2").press(keys::kEnter).press(keys::kCtrlC);
    console.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    EXPECT_EQ(console.picturesShown().size(), 1u);
    EXPECT_EQ(trapShown, 1);
    EXPECT_FALSE(pictureAtTrap);
    EXPECT_FALSE(console.showingPicture());
}

TEST_F(CtrlCTrap, ALaterAnalysisRunsAgainAfterTheTrap) {
    writeHandoverFlags(files, {-1, -1});
    writeMatInputs(files, defaultMatInputs());
    ctrlCAtCounter("5");
    console.press("3").press(keys::kEnter);                      // abandoned
    console.press("3").press(keys::kEnter).type("N").type("Y");  // the defaults, offered again
    console.press(" ");                                          // the run's final key
    console.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    EXPECT_EQ(trapShown, 1);
    EXPECT_FALSE(gridRecordAtTrap) << "no earlier run: the abandoned run's MATDIM.TMP is removed";
    EXPECT_TRUE(dir.has("PRES.DAT"));
    // The full count of 231 shows that the second run began afresh and did not go on from pass 5.
    EXPECT_EQ(dir.read("OUTP.TMP").substr(28, 5), " 231 ");
}

}  // namespace
}  // namespace radon
