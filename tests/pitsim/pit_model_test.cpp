/*
 * Checks the finite-difference pit model, from single sweeps up to whole runs. A test turns inputs
 * into a grid with setUpPitGrid, sizes a pressure field to it with fieldFor, and then either
 * initialises and sweeps the field itself or lets runPitModel do both. Suction makes pressures and
 * flows negative, so the smaller number is the stronger flow when two of them are compared. The
 * later tests keep a plain loop as the reference and require runPitModel to give exactly equal
 * passes, results and files whether or not the balance is taken beside the next sweep.
 */
#include "pit_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "contour_file.h"
#include "data_files.h"
#include "run_record.h"
#include "temp_dir.h"

namespace radon {
namespace {

// The counts go in as layers, rows, columns, the order in which at(z, y, x) takes its indices,
// which start at 1. SecondRunStartsAfresh uses one field with two grids; both come from the same
// slab and pit radius, so the counts agree.
PressureField fieldFor(const PitGrid& grid) {
    return PressureField(grid.depthCells, grid.widthCells, grid.lengthCells);
}

// The zeros in third place are fillers: with a count of 2 they are not a suction point. On the
// default slab 15 ft falls in cell 8 and 35 ft in cell 20, which the tests below use as fixed
// indices.
PitInputs twoPointInputs() {
    PitInputs inputs = defaultPitInputs();
    inputs.suctionCount = 2;
    inputs.suctionX = {15, 35, 0};
    inputs.suctionY = {15, 35, 0};
    inputs.appliedPressure = {400, 300, 0};
    return inputs;
}

PitInputs threePointInputs() {
    PitInputs inputs = defaultPitInputs();
    inputs.suctionCount = 3;
    inputs.suctionX = {35, 15, 25};  // point 1 is not the first cell the sweep meets
    inputs.suctionY = {35, 15, 40};
    inputs.appliedPressure = {300, 400, 200};
    return inputs;
}

TEST(PitModel, InitialStateHoldsOnlyTheSuctionCells) {
    const PitGrid grid = setUpPitGrid(twoPointInputs());
    PressureField field = fieldFor(grid);
    // Filling the field with 7 first makes the count below meaningful: a cell that
    // initialisePitField failed to reset would be counted as non-zero.
    field.values().assign(field.values().size(), 7.0f);  // what an earlier run might have left
    initialisePitField(field, grid);
    int nonZero = 0;
    for (float p : field.values()) nonZero += p != 0;
    EXPECT_EQ(nonZero, 2);
    EXPECT_EQ(field.at(1, 8, 8), -400.0f);
    EXPECT_EQ(field.at(1, 20, 20), -300.0f);
}

// The sweep updates cells in place, row by row and column by column, so a cell sees the new values
// of those visited before it. The expected numbers follow from that order, and a sweep from a copy
// of the old field would give others.
TEST(PitModel, FirstSweepOfTheDefaults) {
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field = fieldFor(grid);
    initialisePitField(field, grid);
    ASSERT_TRUE(relaxSweep(field, suctionMask(grid)));
    EXPECT_EQ(field.at(1, 14, 14), -400.0f);
    // A cell in layer 1 averages five neighbours, as there is none above it: -400 / 5 = -80.
    EXPECT_EQ(field.at(1, 14, 13), -80.0f);
    // Its neighbour (1, 14, 13) already holds -80 while (1, 15, 14) is still 0 at this visit, so
    // the average is -80 / 5 = -16.
    EXPECT_EQ(field.at(1, 15, 13), -16.0f);
    // Below layer 1 there are six neighbours. Only the one above, at -80, has changed by now,
    // since (2, 14, 14) comes later in the row.
    EXPECT_EQ(field.at(2, 14, 13), static_cast<float>(-80.0 / 6.0));
    EXPECT_EQ(field.at(1, 13, 13), 0.0f) << "none of its neighbours had changed at its visit";

    // After the first sweep a little has reached the open faces and much has left the pit.
    const FlowSummary balance = pitFlowBalance(field, grid);
    EXPECT_LT(balance.flowIn, 0.0f);
    EXPECT_GT(balance.flowIn, -1.0f);
    EXPECT_LT(balance.flowOut, -50.0f);
    EXPECT_FALSE(pitRunStops(balance));
}

TEST(PitModel, SuctionPointFlowAddsItsFiveFaces) {
    // P(s) = -400 against neighbours 0 everywhere but -80 at (1, 14, 13): four full faces and
    // one of 320 Pa, each face rounded on its own.
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field = fieldFor(grid);
    initialisePitField(field, grid);
    field.at(1, 14, 13) = -80;
    const float full = faceFlow(-400, 0, grid.faceFactor, grid.faceArea);
    const float part = faceFlow(-400, -80, grid.faceFactor, grid.faceArea);
    EXPECT_EQ(suctionPointFlow(field, grid, 0), static_cast<float>(4.0 * full + part));
    // The same sum by hand: -1920 Pa x 0.0033333 x 51.566 is about -330.02, made of four faces at
    // -68.75 and one at -55.00. The tolerance covers the rounded constants, whereas the line above
    // demands the exact float.
    EXPECT_NEAR(suctionPointFlow(field, grid, 0), (4 * -400 - 320) * 6E-07 / 0.00018 * 51.566, 0.01);
    EXPECT_EQ(pitFlowOut(field, grid), suctionPointFlow(field, grid, 0));
}

TEST(PitModel, StopRuleComparesSignedFlows) {
    struct Case {
        float flowIn, flowOut;
        bool stops;
    };
    // The run stops only when flowIn is strictly less than flowOut. With negative flows this means
    // that the inflow has become the larger in magnitude; equal flows go on, so the zeros before
    // the first sweep do not end a run.
    const Case cases[] = {
        {-209.3f, -209.2f, true}, {-209.2f, -209.3f, false}, {-5, -5, false}, {0, 0, false}, {1, 2, true},
    };
    for (const Case& c : cases) {
        FlowSummary summary;
        summary.flowIn = c.flowIn;
        summary.flowOut = c.flowOut;
        EXPECT_EQ(pitRunStops(summary), c.stops) << c.flowIn << " against " << c.flowOut;
    }
}

// The golden run: the sweep count and both flows of the default inputs.
TEST(PitModel, DefaultRunStopsWhenTheInflowCatchesUp) {
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field = fieldFor(grid);
    std::vector<FlowSummary> passes;
    // The watcher is called once for each pass and returns true to let the run continue. Copying
    // every summary lets the test look at the passes after the run.
    const auto result = runPitModel(field, grid, [&](const FlowSummary& s) {
        passes.push_back(s);
        return true;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->counter, 427.0f);
    EXPECT_EQ(result->flowIn, -209.244919f);
    EXPECT_EQ(result->flowOut, -209.233902f);
    EXPECT_EQ(result->efficiency, 58.5733871f);
    EXPECT_LT(result->flowIn, result->flowOut) << "flow in slightly larger in magnitude";
    // The stop comes at the first crossing, so the two flows must still be close: here the inflow
    // may not exceed 1.005 x 209.23, about 210.28, in magnitude.
    EXPECT_GT(result->flowIn, result->flowOut * 1.005f);

    ASSERT_EQ(passes.size(), 427u);
    EXPECT_EQ(passes[0].counter, 1.0f);
    EXPECT_EQ(passes[0].flowIn, 0.0f) << "a pass shows the measures of the sweep before it";
    EXPECT_EQ(passes[0].flowOut, 0.0f);
    // A summary shown at index i carries the flows of sweep i, because the first one is shown
    // before anything is measured. The last summary therefore holds sweep 426, and the flows of
    // sweep 427, which end the run, appear only in the result.
    for (std::size_t i = 1; i < passes.size(); ++i) {
        ASSERT_FALSE(pitRunStops(passes[i])) << "the run went on after the stop rule held, sweep " << i;
        EXPECT_EQ(passes[i].counter, static_cast<float>(i + 1));
    }

    // The efficiency is the share of the 27 x 27 inner cells of the layer under the slab.
    const int count = countTopCellsAtOrBelow(field, -4.0f);
    // The outermost cells are fixed at 0, so 29 x 29 cells leave 27 x 27 = 729 that can count. The
    // share is worked out in double and rounded once to float. That the cell count equals the
    // sweep count of 427 is a coincidence of these inputs.
    EXPECT_EQ(result->efficiency, static_cast<float>(count / 729.0 * 100.0));
    EXPECT_EQ(count, 427);  // 58.57 % of 729
}

TEST(PitModel, RunKeepsTheFixedCells) {
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field = fieldFor(grid);
    ASSERT_TRUE(runPitModel(field, grid).has_value());
    const int nz = grid.depthCells, ny = grid.widthCells, nx = grid.lengthCells;
    // The four sides and the bottom layer are the open faces and must stay at 0 through all
    // sweeps. Layer 1 is left out of the condition on z because its inner cells do change.
    for (int z = 1; z <= nz; ++z)
        for (int y = 1; y <= ny; ++y)
            for (int x = 1; x <= nx; ++x)
                if (y == 1 || y == ny || x == 1 || x == nx || z == nz) {
                    ASSERT_EQ(field.at(z, y, x), 0.0f) << z << "," << y << "," << x;
                }
    EXPECT_EQ(field.at(1, 14, 14), -400.0f);
}

TEST(PitModel, TwoPoints) {
    const PitGrid grid = setUpPitGrid(twoPointInputs());
    ASSERT_EQ(grid.refusal, PitRefusal::None);
    EXPECT_EQ(grid.suctionRow[0], 8);
    EXPECT_EQ(grid.suctionColumn[0], 8);
    EXPECT_EQ(grid.suctionRow[1], 20);
    EXPECT_EQ(grid.suctionColumn[1], 20);
    PressureField field = fieldFor(grid);
    const auto result = runPitModel(field, grid);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(field.at(1, 8, 8), -400.0f);
    EXPECT_EQ(field.at(1, 20, 20), -300.0f);
    // The point flows are added in double and rounded to float only at the end. Adding them in
    // float could differ in the last digit and fail the exact comparison.
    const double both =
        static_cast<double>(suctionPointFlow(field, grid, 0)) + suctionPointFlow(field, grid, 1);
    EXPECT_EQ(result->flowOut, static_cast<float>(both));
    EXPECT_LT(suctionPointFlow(field, grid, 0), suctionPointFlow(field, grid, 1)) << "400 Pa draws more";
    EXPECT_LT(result->flowIn, result->flowOut);
}

TEST(PitModel, ThreePointsAreEachSkippedBySweep) {
    const PitGrid grid = setUpPitGrid(threePointInputs());
    ASSERT_EQ(grid.refusal, PitRefusal::None);
    PressureField field = fieldFor(grid);
    const auto result = runPitModel(field, grid);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(field.at(1, 20, 20), -300.0f);
    EXPECT_EQ(field.at(1, 8, 8), -400.0f);
    EXPECT_EQ(field.at(1, grid.suctionRow[2], grid.suctionColumn[2]), -200.0f);
    const double all = static_cast<double>(suctionPointFlow(field, grid, 0)) +
                       suctionPointFlow(field, grid, 1) + suctionPointFlow(field, grid, 2);
    EXPECT_EQ(result->flowOut, static_cast<float>(all));

    // With a count of 2 the third cell is an ordinary cell.
    PitInputs two = threePointInputs();
    // Only the count changes; the coordinates and pressure of point 3 stay in the inputs, so this
    // shows that the count alone decides which points are held.
    two.suctionCount = 2;
    const PitGrid twoGrid = setUpPitGrid(two);
    PressureField twoField = fieldFor(twoGrid);
    ASSERT_TRUE(runPitModel(twoField, twoGrid).has_value());
    EXPECT_NE(twoField.at(1, grid.suctionRow[2], grid.suctionColumn[2]), -200.0f);
}

TEST(PitModel, WeakSuctionHasNoEfficiencyButStillStops) {
    PitInputs inputs = defaultPitInputs();
    // Averages of values between 0 and -3 stay in that range, so no cell can reach the -4 Pa from
    // which the efficiency counts. The stop rule uses the flows alone and still ends the run.
    inputs.appliedPressure[0] = 3;
    const PitGrid grid = setUpPitGrid(inputs);
    PressureField field = fieldFor(grid);
    bool allZero = true;
    const auto result = runPitModel(field, grid, [&](const FlowSummary& s) {
        allZero = allZero && s.efficiency == 0;
        return true;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(allZero);
    EXPECT_EQ(result->efficiency, 0.0f);
    EXPECT_LT(result->flowIn, result->flowOut);
}

TEST(PitModel, SecondRunStartsAfresh) {
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field = fieldFor(grid);
    const auto first = runPitModel(field, grid);
    const std::vector<float> firstField = field.values();
    // Another run on the same field, as an analysis after an earlier one.
    const PitGrid other = setUpPitGrid(twoPointInputs());
    // This run leaves its own pressures and suction cells in the field. If any of them, or the
    // last flows, were carried over, the third run would start from another state and its first
    // pass, sweep count or final field would differ.
    ASSERT_TRUE(runPitModel(field, other).has_value());
    std::vector<FlowSummary> passes;
    const auto second = runPitModel(field, grid, [&](const FlowSummary& s) {
        passes.push_back(s);
        return true;
    });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(passes.front().flowIn, 0.0f);
    EXPECT_EQ(passes.front().counter, 1.0f);
    EXPECT_EQ(second->counter, first->counter);
    EXPECT_EQ(second->flowIn, first->flowIn);
    EXPECT_EQ(second->flowOut, first->flowOut);
    EXPECT_EQ(field.values(), firstField);
}

TEST(PitModel, WatcherOrCancelAbandonsTheRun) {
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field = fieldFor(grid);
    int passes = 0;
    EXPECT_FALSE(runPitModel(field, grid, [&](const FlowSummary& s) {
                     ++passes;
                     // Passes 1 to 4 return true and pass 5 returns false, so the watcher is
                     // called five times and the run gives back no result.
                     return s.counter < 5;
                 }).has_value());
    EXPECT_EQ(passes, 5);

    // The flag is already up when the run begins, and no watcher is passed: the cancel flag must
    // work without one.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(runPitModel(field, grid, nullptr, &cancel).has_value());
}

// A run as the plain loop takes it: the reference sweep, then the balance, pass after pass.
struct PlainPitRun {
    PressureField field;
    std::vector<FlowSummary> passes;
    FlowSummary result;
};

// This loop defines what runPitModel has to reproduce. The summary is stored after the counter
// goes up but before the sweep, so each stored pass pairs its own number with the measures of the
// sweep before it.
PlainPitRun plainPitRun(const PitGrid& grid) {
    PlainPitRun run{fieldFor(grid), {}, {}};
    initialisePitField(run.field, grid);
    const TopLayerMask mask = suctionMask(grid);
    FlowSummary summary;
    for (;;) {
        summary.counter += 1;
        run.passes.push_back(summary);
        relaxSweepReference(run.field, mask);
        const FlowSummary measured = pitFlowBalance(run.field, grid);
        // The fields are copied one by one so that the pass number in summary survives; assigning
        // the whole of measured would overwrite the counter.
        summary.flowIn = measured.flowIn;
        summary.flowOut = measured.flowOut;
        summary.efficiency = measured.efficiency;
        // The limit of 20000 passes keeps a broken stop rule from hanging the test. The caller
        // then asserts pitRunStops on the result, so a run cut off here cannot pass as a finished
        // one.
        if (pitRunStops(summary) || summary.counter >= 20000) break;
    }
    run.result = summary;
    return run;
}

// CONTOUR.DAT and SUCTPIT.TMP of a run, by name.
std::map<std::string, std::string> pitRunFiles(const PitInputs& inputs, const PressureField& field,
                                               const FlowSummary& summary) {
    // Inside namespace radon this is the support type that owns a scratch directory, not the
    // googletest function of the same name.
    testing::TempDir dir;
    {
        // The inner block ends the life of the DataFiles object before the directory is read. The
        // listing then takes in whatever is there, so an extra or missing file makes the maps
        // unequal just as different contents do.
        DataFiles files(dir.path());
        EXPECT_TRUE(writeContourFile(files, field));
        EXPECT_TRUE(writeRunRecord(files, inputs, summary));
    }
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        contents[entry.path().filename().string()] = dir.read(entry.path().filename().string());
    return contents;
}

// The floats are compared for exact equality on purpose: both paths must do the same arithmetic in
// the same order. A NaN in either summary makes the answer false.
bool sameSummary(const FlowSummary& a, const FlowSummary& b) {
    return a.counter == b.counter && a.flowIn == b.flowIn && a.flowOut == b.flowOut &&
           a.efficiency == b.efficiency;
}

// Unequal sides and a point with X different from Y give a grid without the symmetry of the
// default square slab with its pit in the middle.
PitInputs oddSlabInputs() {
    PitInputs inputs = defaultPitInputs();
    inputs.slabLength = 37;
    inputs.slabWidth = 23;
    inputs.suctionX[0] = 9;  // off the middle
    inputs.suctionY[0] = 14;
    return inputs;
}

// Taking the balance of each sweep beside the next one changes nothing that can be seen: the
// passes shown, the measures and the files are those of the plain loop, whichever path runs.
TEST(PitModel, BalanceBesideTheNextSweepGivesThePlainRun) {
    const struct {
        const char* name;
        PitInputs inputs;
    } cases[] = {{"defaults", defaultPitInputs()},
                 {"two points", twoPointInputs()},
                 {"three points", threePointInputs()},
                 {"odd slab, pit off the middle", oddSlabInputs()}};
    for (const auto& c : cases) {
        const PitGrid grid = setUpPitGrid(c.inputs);
        const PlainPitRun plain = plainPitRun(grid);
        ASSERT_TRUE(pitRunStops(plain.result)) << c.name;
        const auto plainFiles = pitRunFiles(c.inputs, plain.field, plain.result);
        // Both settings are forced, because BySize would choose only one path for a given grid and
        // leave the other untested.
        for (BalanceOverlap overlap : {BalanceOverlap::Always, BalanceOverlap::Never}) {
            SCOPED_TRACE(std::string(c.name) +
                         (overlap == BalanceOverlap::Always ? ", overlapped" : ", in turn"));
            PressureField field = fieldFor(grid);
            std::vector<FlowSummary> passes;
            const auto result = runPitModel(
                field, grid,
                [&](const FlowSummary& s) {
                    passes.push_back(s);
                    return true;
                },
                nullptr, overlap);
            ASSERT_TRUE(result.has_value());
            EXPECT_TRUE(sameSummary(*result, plain.result))
                << result->counter << " / " << plain.result.counter;
            ASSERT_EQ(passes.size(), plain.passes.size());
            for (std::size_t i = 0; i < passes.size(); ++i)
                ASSERT_TRUE(sameSummary(passes[i], plain.passes[i])) << "pass " << i + 1;
            // The files are written from the final field, so this also catches a last sweep too
            // many or too few, which the summaries alone might not show.
            EXPECT_EQ(pitRunFiles(c.inputs, field, *result), plainFiles);
        }
    }
}

TEST(PitModel, OverlappedRunStopsWhenAbandoned) {
    const PitGrid grid = setUpPitGrid(twoPointInputs());
    PressureField field = fieldFor(grid);
    int passes = 0;
    EXPECT_FALSE(runPitModel(
                     field, grid,
                     [&](const FlowSummary& s) {
                         ++passes;
                         return s.counter < 9;
                     },
                     nullptr, BalanceOverlap::Always)
                     .has_value());
    EXPECT_EQ(passes, 9) << "Esc at pass 9";

    std::atomic<bool> cancel{false};
    passes = 0;
    EXPECT_FALSE(runPitModel(
                     field, grid,
                     [&](const FlowSummary& s) {
                         ++passes;
                         // The watcher raises the flag but still returns true, so only the flag
                         // can end the run. Pass 8 is never shown, which keeps the count at 7.
                         if (s.counter == 7) cancel = true;
                         return true;
                     },
                     &cancel, BalanceOverlap::Always)
                     .has_value());
    EXPECT_EQ(passes, 7) << "the sweep after the flag was raised was given up";
}

TEST(PitModel, LargeGridsTakeTheBalanceBesideTheSweep) {
    const PitGrid defaults = setUpPitGrid(defaultPitInputs());
    PitInputs large = defaultPitInputs();
    // A larger slab and a smaller pit radius both raise the number of cells; 37.5 ft keeps the
    // point in the middle. BySize must then overlap on this grid and not on the default one, while
    // Always and Never hold whatever the size.
    large.slabLength = 75;
    large.slabWidth = 75;
    large.pitRadius = 30;
    large.suctionX[0] = 37.5f;
    large.suctionY[0] = 37.5f;
    const PitGrid grid = setUpPitGrid(large);
    EXPECT_FALSE(overlapsBalance(fieldFor(defaults), BalanceOverlap::BySize));
    EXPECT_TRUE(overlapsBalance(fieldFor(defaults), BalanceOverlap::Always));
    EXPECT_TRUE(overlapsBalance(fieldFor(grid), BalanceOverlap::BySize));
    EXPECT_FALSE(overlapsBalance(fieldFor(grid), BalanceOverlap::Never));
}

}  // namespace
}  // namespace radon
