// The progress screens of a one-mat and a two-mat run, as the analysis shows them.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/console.h"
#include "console/memory_console.h"
#include "matsim/mat_progress_screen.h"
#include "matsim/matsim_program.h"
#include "model/mat_inputs.h"
#include "records/handover_flags.h"
#include "records/mat_inputs_record.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

// The screens of one analysis of the given inputs, from a return from ENTER to the final key.
struct ProgressScreens {
    // Copies of the whole screen, each empty until its moment has been seen; the tests check for
    // that before they cut rows out of them.
    std::string firstPass, secondPass, last;
    std::string lastRow21Or20;
    std::string pressures;  // PRES.DAT
};

// presentEvery: the console shows one pass in so many, as a terminal shows a few a second.
ProgressScreens screensOfRun(const MatInputs& inputs, int messageRow, int endColumn, int presentEvery = 1) {
    testing::TempDir dir;
    DataFiles files{dir.path()};
    MemoryConsole console;
    // Has to be set before the flow starts, as it governs which passes reach the callback below.
    console.setPresentEvery(presentEvery);
    EXPECT_TRUE(writeHandoverFlags(files, {-1, -1}));
    EXPECT_TRUE(writeMatInputs(files, inputs));
    // A fixed clock makes the initial and final times predictable: both read 09:15:00 in the
    // tests.
    console.setTime("09:15:00");
    console.press("3").press(keys::kEnter).press(" ").press("5").press(keys::kEnter);
    ProgressScreens screens;
    console.onScreenChange([&](MemoryConsole& c) {
        // The two layouts put the message in different rows, 21 for one mat and 20 for two.
        // Waiting for it means that the figures of the pass are complete.
        if (c.text(messageRow, 27, 25) == "CALCULATION  IN  PROGRESS") {
            // These 23 characters also match counters such as 10 or 100; the test for an empty
            // string keeps the first match, pass 1.
            if (screens.firstPass.empty() && c.text(14, 7, 23) == "COUNTER            :  1")
                screens.firstPass = c.screenText();
            // When only some passes are shown, pass 2 may be skipped and a later one such as 20
            // can match instead, so secondPass is used only where each pass is shown.
            if (screens.secondPass.empty() && c.text(14, 7, 23) == "COUNTER            :  2")
                screens.secondPass = c.screenText();
        }
        if (screens.last.empty() &&
            c.text(messageRow, endColumn, 36) == "Press any key to return to MAIN MENU")
            screens.last = c.screenText();
    });
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    // Read before the return, because the temporary directory lasts only as long as this function.
    screens.pressures = dir.read("PRES.DAT");
    return screens;
}

std::string rowOf(const std::string& screen, int row) {
    // Rows count from 1 and take 81 characters, 80 columns and a separator: row 21 starts at 20 *
    // 81 = 1620.
    return screen.substr(static_cast<std::size_t>((row - 1) * 81), 80);
}
std::string at(const std::string& screen, int row, int column, std::size_t length) {
    // The column also counts from 1. A screen that was never seen is empty and makes substr throw
    // for rows after the first, hence the ASSERTs in the tests.
    return rowOf(screen, row).substr(static_cast<std::size_t>(column - 1), length);
}

// The efficiency is written over the one before without blanks of its own: a shorter text must
// not leave the last digits of a longer one (47.53755, then 47.537, showed "47.537 5").
TEST(MatProgressScreens, AShorterEfficiencyLeavesNothingOfTheOneBefore) {
    // The order matters: each text is drawn over the one before, with lengths 10, 8, 5, 3 and 5,
    // so leftovers of a longer one would show.
    const std::pair<float, std::string> passes[] = {
        {47.53755f, " 47.53755 "}, {47.537f, " 47.537 "}, {100, " 100 "}, {0, " 0 "}, {5.5f, " 5.5 "},
    };
    for (MatProgressScreen screen : {MatProgressScreen::SingleMat, MatProgressScreen::TwoMats}) {
        MemoryConsole console;
        console.setColour(kLightGrey, kBlue);
        // The fixed part is drawn once per layout and not between passes; redrawing it would wipe
        // the leftovers this test looks for.
        drawMatProgressFixedPart(console, screen, defaultMatInputs(), 14415);
        FlowSummary summary;
        summary.flowIn = summary.flowOut = -1167.336f;
        for (const auto& [efficiency, shown] : passes) {
            summary.efficiency = efficiency;
            drawMatProgressPass(console, screen, summary);
            // The label takes 21 characters and the number a field of 11. For " 47.537 ", 8
            // characters long, 3 blanks must follow.
            EXPECT_EQ(console.text(16, 7, 32),
                      "EFFICIENCY (%)     : " + shown + std::string(11 - shown.size(), ' '))
                << shown;
            // The field ends in column 38 and the next label starts in column 40, so the padding
            // must not reach into it.
            EXPECT_EQ(console.text(16, 40, 21), "FLOW OUT (cm3/sec) : ");
        }
    }
}

TEST(MatProgressScreens, OneMat) {
    const ProgressScreens s = screensOfRun(defaultMatInputs(), 21, 23);
    ASSERT_FALSE(s.firstPass.empty());
    ASSERT_FALSE(s.secondPass.empty());
    ASSERT_FALSE(s.last.empty());
    const std::string& p = s.firstPass;
    // The frame from column 3 to 77, rows 3 to 23.
    EXPECT_EQ(at(p, 3, 3, 1), "\xC9");
    EXPECT_EQ(at(p, 3, 77, 1), "\xBB");
    EXPECT_EQ(at(p, 23, 3, 1), "\xC8");
    EXPECT_EQ(at(p, 23, 77, 1), "\xBC");
    // One blank stands before the length and two before the width; the expected texts keep such
    // differences of spacing.
    EXPECT_EQ(at(p, 6, 7, 25), "SLAB LENGTH (ft)   : 50  ");
    EXPECT_EQ(at(p, 8, 7, 26), "SLAB WIDTH  (ft)   :  50  ");
    EXPECT_EQ(at(p, 6, 40, 27), "PRESSURE   (Pa)    :  400  ");
    EXPECT_EQ(at(p, 8, 40, 32), "PERMEABILITY (cm2) :  .0000006  ");
    EXPECT_EQ(at(p, 10, 7, 25), "NUMBER OF DRAINMAT :  1  ");
    EXPECT_EQ(at(p, 10, 40, 26), "DRAINMAT WIDTH (cm):  48  ");
    EXPECT_EQ(at(p, 12, 7, 22), "DRAINMAT (1) - AXIAL  ");
    EXPECT_EQ(at(p, 18, 7, 30), "INITIAL TIME       : 09:15:00 ");
    EXPECT_EQ(at(p, 14, 7, 25), "COUNTER            :  1  ");
    // Pass 1 is drawn before its sweep has given any flows, so flows and efficiency are still 0.
    EXPECT_EQ(at(p, 14, 40, 25), "FLOW IN  (cm3/sec) :  0  ");
    EXPECT_EQ(at(p, 16, 40, 25), "FLOW OUT (cm3/sec) :  0  ");
    EXPECT_EQ(at(p, 16, 7, 25), "EFFICIENCY (%)     :  0  ");
    EXPECT_EQ(at(p, 18, 40, 30), "FINAL TIME         : 09:15:00 ");
    EXPECT_EQ(at(p, 21, 26, 27), " CALCULATION  IN  PROGRESS ");

    // Pass 2 shows the flows of sweep 1, both negative, with the numbers after their labels.
    const std::string& q = s.secondPass;
    EXPECT_EQ(at(q, 14, 40, 22), "FLOW IN  (cm3/sec) : -");
    EXPECT_EQ(at(q, 16, 40, 22), "FLOW OUT (cm3/sec) : -");
    EXPECT_NE(at(q, 16, 7, 23), "EFFICIENCY (%)     :  0");

    // The end: the figures of the pass before the last sweep, the message gone, the prompt.
    const std::string& e = s.last;
    EXPECT_EQ(at(e, 14, 7, 26), "COUNTER            :  231 ");
    // The prompt covers columns 23 to 58 and so overwrites the whole progress message, which stood
    // in columns 26 to 52.
    EXPECT_EQ(at(e, 21, 23, 36), "Press any key to return to MAIN MENU");
    // Columns 59 to 76 are the rest of the row up to the frame in column 77.
    EXPECT_EQ(at(e, 21, 59, 18), std::string(18, ' '));
    EXPECT_EQ(at(e, 22, 4, 73), std::string(73, ' '));
}

TEST(MatProgressScreens, TwoMats) {
    MatInputs in = defaultMatInputs();
    // The second mat has index 1 in the arrays; the first keeps its default values.
    in.matCount = 2;
    in.matPosition[1] = kTransversal;
    in.matLength[1] = 25;
    in.matDistance[1] = 40;
    const ProgressScreens s = screensOfRun(in, 20, 22);
    ASSERT_FALSE(s.firstPass.empty());
    ASSERT_FALSE(s.last.empty());
    const std::string& p = s.firstPass;
    // This frame ends one row higher than that of the one-mat screen, in row 22, and row 23 stays
    // blank.
    EXPECT_EQ(at(p, 22, 3, 1), "\xC8");
    EXPECT_EQ(at(p, 22, 77, 1), "\xBC");
    EXPECT_EQ(at(p, 23, 3, 1), " ");
    EXPECT_EQ(at(p, 6, 7, 25), "SLAB LENGTH (ft)   : 50  ");
    // Labels are spaced differently from the one-mat screen, here "WIDTH (ft)" and there "WIDTH
    // (ft)", so the expected texts cannot be shared.
    EXPECT_EQ(at(p, 8, 7, 26), "SLAB WIDTH (ft)    :  50  ");
    EXPECT_EQ(at(p, 6, 40, 27), "PRESSURE  (Pa)     :  400  ");
    EXPECT_EQ(at(p, 8, 40, 32), "PERMEABILITY (cm2) :  .0000006  ");
    EXPECT_EQ(at(p, 10, 7, 25), "NUMBER OF DRAINMAT :  2  ");
    // 14415 is 15 * 31 * 31, the grid of a 50 ft slab; the one-mat screen shows the mat width in
    // this place.
    EXPECT_EQ(at(p, 10, 40, 29), "NUMBER OF CELL     :  14415  ");
    EXPECT_EQ(at(p, 12, 7, 21), "DRAINMAT(1) - AXIAL  ");
    EXPECT_EQ(at(p, 12, 40, 27), "DRAINMAT(2) - TRANSVERSAL  ");
    EXPECT_EQ(at(p, 18, 7, 30), "INITIAL TIME       : 09:15:00 ");
    EXPECT_EQ(at(p, 14, 7, 25), "COUNTER            :  1  ");
    EXPECT_EQ(at(p, 14, 40, 25), "FLOW IN (cm3/sec)  :  0  ");
    EXPECT_EQ(at(p, 16, 40, 25), "FLOW OUT (cm3/sec) :  0  ");
    EXPECT_EQ(at(p, 16, 7, 25), "EFFICIENCY (%)     :  0  ");
    EXPECT_EQ(at(p, 18, 40, 30), "FINAL TIME         : 09:15:00 ");
    EXPECT_EQ(at(p, 20, 26, 27), " CALCULATION  IN  PROGRESS ");
    EXPECT_EQ(at(p, 21, 27, 25), std::string(25, ' '));

    const std::string& e = s.last;
    EXPECT_EQ(at(e, 20, 22, 36), "Press any key to return to MAIN MENU");
    // The prompt ends in column 57 here, so 19 blanks reach from column 58 to the frame.
    EXPECT_EQ(at(e, 20, 58, 19), std::string(19, ' '));
}

TEST(MatProgressScreens, ATerminalThatShowsFewPassesEndsOnTheSameScreenAndFiles) {
    MatInputs two = defaultMatInputs();
    two.matCount = 2;
    two.matPosition[1] = kTransversal;
    two.matLength[1] = 25;
    two.matDistance[1] = 40;
    struct Case {
        MatInputs inputs;
        int messageRow, endColumn;
    };
    for (const Case& c : {Case{defaultMatInputs(), 21, 23}, Case{two, 20, 22}}) {
        const ProgressScreens every = screensOfRun(c.inputs, c.messageRow, c.endColumn);
        // 1000 is more than the 231 passes of the one-mat run, so the first and last screens have
        // to come out even when hardly a pass is due to be shown.
        for (int few : {13, 1000}) {
            const ProgressScreens some = screensOfRun(c.inputs, c.messageRow, c.endColumn, few);
            EXPECT_EQ(some.firstPass, every.firstPass) << "one pass in " << few;
            EXPECT_EQ(some.last, every.last) << "one pass in " << few;
            // Two empty strings would compare equal, so the file must first be known to have
            // contents.
            EXPECT_FALSE(some.pressures.empty());
            EXPECT_EQ(some.pressures, every.pressures) << "one pass in " << few;
        }
    }
}

TEST(MatProgressScreens, TheMessageIsRedAndTheFiguresNormal) {
    testing::TempDir dir;
    DataFiles files{dir.path()};
    MemoryConsole console;
    writeHandoverFlags(files, {-1, -1});
    writeMatInputs(files, defaultMatInputs());
    console.press("3").press(keys::kEnter).press(" ").press("5").press(keys::kEnter);
    bool seen = false;
    console.onScreenChange([&](MemoryConsole& c) {
        // The colours are checked once, on the first screen with the message; later changes return
        // at once.
        if (seen || c.text(21, 27, 25) != "CALCULATION  IN  PROGRESS") return;
        seen = true;
        EXPECT_EQ(c.cell(21, 27).foreground, kRed);
        EXPECT_EQ(c.cell(21, 27).background, kBlue);
        EXPECT_EQ(c.cell(14, 7).foreground, kLightGrey);
        EXPECT_EQ(c.cell(14, 7).background, kBlue);
        // A cell outside the frame: the blue background covers the whole screen, not just the box.
        EXPECT_EQ(c.cell(1, 1).background, kBlue);
    });
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    // Without this the test would pass even if the message never appeared and no colour was
    // checked.
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace radon
