/*
 * Runs the pressure model on small grids and checks its parts and whole runs, down to exact float
 * results. A run goes from setUpPitGrid() to a PressureField of the same dimensions, which
 * runPitModel() resets, sweeps and measures until the stop rule holds or the caller abandons it.
 * The field is read as (layer, row, column), counted from 1, with layer 1 directly under the slab.
 * Flows are negative throughout a run, so the smaller number is the stronger flow. Several tests
 * call the steps one by one to pin the order of the sweep and the rounding of the flows.
 */
#include "model/pit_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace radon {
namespace {

PressureField fieldFor(const PitGrid& grid) {
    // The field has to match the grid cell for cell, because the mask and the suction positions
    // index it by the grid's rows and columns.
    return PressureField(grid.depthCells, grid.widthCells, grid.lengthCells);
}

PitInputs twoPointInputs() {
    PitInputs inputs = defaultPitInputs();
    inputs.suctionCount = 2;
    // 15 ft and 35 ft fall in cells 8 and 20, which is where the tests look for the two pressures.
    // The third entries are ignored with a count of 2.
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
    // Every cell starts non-zero, so a cell that the initialisation leaves out is counted below.
    field.values().assign(field.values().size(), 7.0f);  // what an earlier run might have left
    initialisePitField(field, grid);
    int nonZero = 0;
    for (float p : field.values()) nonZero += p != 0;
    EXPECT_EQ(nonZero, 2);
    EXPECT_EQ(field.at(1, 8, 8), -400.0f);
    EXPECT_EQ(field.at(1, 20, 20), -300.0f);
}

TEST(PitModel, FirstSweepOfTheDefaults) {
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field = fieldFor(grid);
    initialisePitField(field, grid);
    ASSERT_TRUE(relaxSweep(field, suctionMask(grid)));
    EXPECT_EQ(field.at(1, 14, 14), -400.0f);
    // Cells are updated in place, layer by layer, row by row and column by column, so later cells
    // see values already changed in this sweep. In the top layer a cell is the mean of five
    // neighbours, since the slab closes the sixth side: -400 / 5 = -80 here. Cell (1, 15, 13)
    // comes after it and before (1, 15, 14), so it gets -80 / 5 = -16.
    EXPECT_EQ(field.at(1, 14, 13), -80.0f);
    EXPECT_EQ(field.at(1, 15, 13), -16.0f);
    // Below the top layer there are six neighbours. The only one already changed is the cell
    // above, at -80; the division is done in double and rounded once.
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
    // The faces are summed in double and rounded to float once at the end, so the exact comparison
    // depends on adding them in the same way. In numbers, 1920 Pa in total times 0.1719 gives
    // about -330.
    EXPECT_EQ(suctionPointFlow(field, grid, 0), static_cast<float>(4.0 * full + part));
    EXPECT_NEAR(suctionPointFlow(field, grid, 0), (4 * -400 - 320) * 6E-07 / 0.00018 * 51.566, 0.01);
    EXPECT_EQ(pitFlowOut(field, grid), suctionPointFlow(field, grid, 0));
}

TEST(PitModel, StopRuleComparesSignedFlows) {
    struct Case {
        float flowIn, flowOut;
        bool stops;
    };
    // The rule is flowIn < flowOut without taking magnitudes. -209.3 against -209.2 stops because
    // the inflow is the stronger one, equal flows go on, and 1 against 2 stops although the
    // outflow is larger in size.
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
    // The watcher runs before each sweep and must return true for the run to go on. The measures
    // of the last sweep reach only the result, not the watcher.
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
    // Half a percent of the outflow is about 1.05, so the run has to end soon after the flows
    // cross, not merely at some later sweep.
    EXPECT_GT(result->flowIn, result->flowOut * 1.005f);

    ASSERT_EQ(passes.size(), 427u);
    EXPECT_EQ(passes[0].counter, 1.0f);
    EXPECT_EQ(passes[0].flowIn, 0.0f) << "a pass shows the measures of the sweep before it";
    EXPECT_EQ(passes[0].flowOut, 0.0f);
    for (std::size_t i = 1; i < passes.size(); ++i) {
        ASSERT_FALSE(pitRunStops(passes[i])) << "the run went on after the stop rule held, sweep " << i;
        EXPECT_EQ(passes[i].counter, static_cast<float>(i + 1));
    }

    // The efficiency is the share of the 27 x 27 inner cells of the layer under the slab.
    const int count = countTopCellsAtOrBelow(field, -4.0f);
    EXPECT_EQ(result->efficiency, static_cast<float>(count / 729.0 * 100.0));
    // That this equals the sweep count is a coincidence: one number counts cells at -4 Pa or
    // below, the other counts sweeps.
    EXPECT_EQ(count, 427);  // 58.57 % of 729
}

TEST(PitModel, RunKeepsTheFixedCells) {
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field = fieldFor(grid);
    ASSERT_TRUE(runPitModel(field, grid).has_value());
    const int nz = grid.depthCells, ny = grid.widthCells, nx = grid.lengthCells;
    // The four sides and the bottom layer are open to pressure 0 and must keep it through all
    // sweeps. Layer 1 is not fixed as a whole; only its rim and the suction cell are.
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
    // The sum is taken in double and rounded once, as the model does; adding two floats in single
    // precision could differ in the last digit and fail the exact comparison.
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
    // Point 1 lies in row 20 and point 2 in row 8, so the sweep meets them in the opposite order
    // to their numbers. Each cell must still hold the pressure of its own point.
    EXPECT_EQ(field.at(1, 20, 20), -300.0f);
    EXPECT_EQ(field.at(1, 8, 8), -400.0f);
    EXPECT_EQ(field.at(1, grid.suctionRow[2], grid.suctionColumn[2]), -200.0f);
    const double all = static_cast<double>(suctionPointFlow(field, grid, 0)) +
                       suctionPointFlow(field, grid, 1) + suctionPointFlow(field, grid, 2);
    EXPECT_EQ(result->flowOut, static_cast<float>(all));

    // With a count of 2 the third cell is an ordinary cell.
    PitInputs two = threePointInputs();
    two.suctionCount = 2;
    const PitGrid twoGrid = setUpPitGrid(two);
    PressureField twoField = fieldFor(twoGrid);
    ASSERT_TRUE(runPitModel(twoField, twoGrid).has_value());
    // Row and column come from the three-point grid, because an inactive point is not placed in
    // the two-point grid.
    EXPECT_NE(twoField.at(1, grid.suctionRow[2], grid.suctionColumn[2]), -200.0f);
}

TEST(PitModel, WeakSuctionHasNoEfficiencyButStillStops) {
    PitInputs inputs = defaultPitInputs();
    // A relaxed cell is a mean of its neighbours and cannot fall below the strongest suction. With
    // 3 Pa no cell reaches the -4 Pa that counts towards the efficiency, while the stop rule looks
    // only at the flows and still works.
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
    // Both grids have the same dimensions, since only the suction points differ, so one field
    // serves both. The run must clear the old pressures itself; anything left over would change
    // the sweep count or the last digits compared below.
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
    // The watcher returns false when it is shown counter 5, and the run ends there with an empty
    // result instead of a partial one.
    EXPECT_FALSE(runPitModel(field, grid, [&](const FlowSummary& s) {
                     ++passes;
                     return s.counter < 5;
                 }).has_value());
    EXPECT_EQ(passes, 5);

    std::atomic<bool> cancel{true};
    // The flag is set before the run begins and no watcher is given, so the cancel flag alone has
    // to end it.
    EXPECT_FALSE(runPitModel(field, grid, nullptr, &cancel).has_value());
}

}  // namespace
}  // namespace radon
