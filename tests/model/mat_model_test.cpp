/*
 * Runs the mat pressure model on whole grids and on small hand-made fields, and checks its
 * stopping rule, flow sums, fixed cells and cancelling. The caller sizes the field from matGridOf
 * and the solver fills it in place, returning a summary, or nothing when cancelled. Pressures are
 * stored with the sign reversed: an input of 400 holds the mat at -400, so flows under suction are
 * negative. A run stops once the flow out is greater than the flow in, compared with their signs.
 */
#include "model/mat_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace radon {
namespace {

// The grid counts are whole numbers held as floats, so the casts lose nothing. The solver expects
// a field already of this size and places the mats from the inputs, not from the field.
PressureField fieldFor(const MatInputs& in) {
    const MatGrid grid = matGridOf(in);
    return PressureField(static_cast<int>(grid.nDepth), static_cast<int>(grid.nWidth),
                         static_cast<int>(grid.nLength));
}

// The second mat lands in row 19 and the first in row 12, both over k = 7 to 23, so they share no
// cell.
MatInputs twoAxialMats() {
    MatInputs in = defaultMatInputs();
    in.matCount = 2;
    in.matPosition[1] = kAxial;
    in.matLength[1] = 25;
    in.matDistance[1] = 30;
    return in;
}

// Every pass of a run as the progress screen sees it, and the measures after each sweep.
struct RunLog {
    std::vector<FlowSummary> passes;
    MatRunWatcher watcher() {
        MatRunWatcher w;
        // The callback holds a pointer to this log, so the log must stay in place until the run is
        // over.
        w.passStarted = [this](const FlowSummary& s) { passes.push_back(s); };
        return w;
    }
};

// The full run is solved once and shared by the tests of this fixture, which must therefore only
// read the static members.
class DefaultRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        in_ = defaultMatInputs();
        field_ = fieldFor(in_);
        summary_ = solveSingleMat(in_, field_, log_.watcher());
        // The tests dereference the summary, which is empty if the run was abandoned.
        ASSERT_TRUE(summary_);
    }
    static MatInputs in_;
    static PressureField field_;
    static RunLog log_;
    static std::optional<FlowSummary> summary_;
};
MatInputs DefaultRun::in_;
PressureField DefaultRun::field_;
RunLog DefaultRun::log_;
std::optional<FlowSummary> DefaultRun::summary_;

TEST_F(DefaultRun, StopsAtTheFirstSweepWhoseFlowOutExceedsTheFlowIn) {
    EXPECT_EQ(field_.depth(), 15);
    EXPECT_EQ(field_.width(), 31);
    EXPECT_EQ(field_.length(), 31);
    // The counter is that of the sweep which met the stopping rule, so it equals the number of
    // passes announced.
    EXPECT_EQ(summary_->counter, 231);
    // Bit for bit in every build.
    EXPECT_EQ(summary_->flowIn, -1167.33606f);
    EXPECT_EQ(summary_->flowOut, -1167.25562f);
    // Both flows are negative, so greater means smaller in size: -1167.26 is above -1167.34.
    EXPECT_GT(summary_->flowOut, summary_->flowIn);
    EXPECT_LT(summary_->flowOut, 0);
    ASSERT_EQ(log_.passes.size(), 231u);
    // Each pass shows the measures of the sweep before it; none of them met the rule.
    for (std::size_t pass = 1; pass < log_.passes.size(); ++pass) {
        // Index 0 is the start of sweep 1, so entry 1 is the start of sweep 2 and carries the
        // measures of sweep 1.
        const FlowSummary& before = log_.passes[pass];
        EXPECT_EQ(before.counter, static_cast<float>(pass + 1));
        // Equality is allowed: equal flows do not end the run.
        EXPECT_LE(before.flowOut, before.flowIn) << "sweep " << pass;
    }
}

// passStarted fires before the sweep is made, so the counter is already 1 while the measures are
// still zero.
TEST_F(DefaultRun, SweepOneShowsNothingYet) {
    const FlowSummary& first = log_.passes.front();
    EXPECT_EQ(first.counter, 1);
    EXPECT_EQ(first.flowIn, 0);
    EXPECT_EQ(first.flowOut, 0);
    EXPECT_EQ(first.efficiency, 0);
}

TEST_F(DefaultRun, MatAndBoundaryCellsKeepTheirPressures) {
    for (int i = 1; i <= 15; ++i)
        for (int j = 1; j <= 31; ++j)
            for (int k = 1; k <= 31; ++k) {
                // The open top layer i = 1 is no boundary; only the four sides and the deepest
                // layer are held at 0.
                const bool boundary = j == 1 || j == 31 || k == 1 || k == 31 || i == 15;
                const bool mat = i == 1 && j == 12 && k >= 7 && k <= 23;
                const float p = field_.at(i, j, k);
                // The mat is tested first, since its cells are held at the mat pressure.
                if (mat) {
                    EXPECT_EQ(p, -400) << i << ' ' << j << ' ' << k;
                } else if (boundary) {
                    EXPECT_EQ(p, 0) << i << ' ' << j << ' ' << k;
                } else {
                    // Strictly below zero: by the end of the run the suction must have reached
                    // even the farthest free cell.
                    EXPECT_LT(p, 0) << i << ' ' << j << ' ' << k;
                }
            }
}

TEST_F(DefaultRun, EfficiencyCountsTheWholeTopLayerOverItsInnerCells) {
    const int count = countTopCellsAtOrBelow(field_, -4.0f);
    // 841 is 29 x 29, the inner cells of a 31 x 31 layer. The quotient is formed in double and
    // rounded to float once, which the exact comparison relies on.
    EXPECT_EQ(summary_->efficiency, static_cast<float>(count / 841.0 * 100));
    EXPECT_EQ(summary_->efficiency, efficiencyPercent(count, 31, 31));
}

// Flows scale with pressure times permeability. Scaling both flows by one positive factor leaves
// their comparison unchanged, so the sweep count must stay the same; the flows themselves get a
// relative tolerance of 1e-4 for rounding.
TEST(MatModel, IsLinearInPressureAndPermeability) {
    const MatInputs base = defaultMatInputs();
    PressureField baseField = fieldFor(base);
    const FlowSummary expected = *solveSingleMat(base, baseField);
    struct Scaling {
        const char* what;
        float pressure, permeability, factor;
    } scalings[] = {{"pressure x 2", 800, 6E-07f, 2},
                    {"pressure / 4", 100, 6E-07f, 0.25f},
                    {"permeability x 10", 400, 6E-06f, 10}};
    for (const Scaling& s : scalings) {
        MatInputs in = base;
        in.pressure = s.pressure;
        in.permeability = s.permeability;
        PressureField field = fieldFor(in);
        const FlowSummary got = *solveSingleMat(in, field);
        EXPECT_EQ(got.counter, expected.counter) << s.what;
        EXPECT_NEAR(got.flowIn / (expected.flowIn * s.factor), 1, 1e-4) << s.what;
        EXPECT_NEAR(got.flowOut / (expected.flowOut * s.factor), 1, 1e-4) << s.what;
    }
}

// A negative input pressure holds the mat at +400, and flow out is then positive and above flow in
// after one sweep, which meets the stopping rule at once.
TEST(MatModel, OverpressureStopsAfterTheFirstSweep) {
    MatInputs in = defaultMatInputs();
    in.pressure = -400;
    PressureField field = fieldFor(in);
    const FlowSummary got = *solveSingleMat(in, field);
    EXPECT_EQ(got.counter, 1);
    EXPECT_GT(got.flowOut, 0);
    EXPECT_GE(got.flowIn, 0);
    EXPECT_EQ(field.at(1, 12, 7), 400);
}

TEST(MatModel, BelowFourPascalsNoCellCounts) {
    MatInputs in = defaultMatInputs();
    // The mat is held at -3.9 and no cell goes below it, so the efficiency threshold of -4 is
    // never reached.
    in.pressure = 3.9f;
    PressureField field = fieldFor(in);
    RunLog log;
    const FlowSummary got = *solveSingleMat(in, field, log.watcher());
    EXPECT_EQ(got.efficiency, 0);
    for (const FlowSummary& pass : log.passes) EXPECT_EQ(pass.efficiency, 0);
    // More than one sweep must have run, or the loop above would see only the zero measures of the
    // first pass.
    EXPECT_GT(got.counter, 1);
}

TEST(MatModel, TwoAxialMatsHoldThirtyFourCellsAndDrawIntoBoth) {
    const MatInputs in = twoAxialMats();
    PressureField field = fieldFor(in);
    const FlowSummary got = *solveTwoMats(in, field);
    int held = 0;
    for (int j = 1; j <= 31; ++j)
        for (int k = 1; k <= 31; ++k)
            if (field.at(1, j, k) == -400) ++held;
    // Two rows of 17 cells, k = 7 to 23.
    EXPECT_EQ(held, 34);
    for (int k = 7; k <= 23; ++k) {
        EXPECT_EQ(field.at(1, 12, k), -400);
        EXPECT_EQ(field.at(1, 19, k), -400);
    }
    const MatGrid grid = matRunGrid(in, field);
    ASSERT_EQ(grid.mats.size(), 2u);
    const MatRunConstants c = matRunConstants(in);
    const float first = matFlowOut(field, grid.mats[0], c.faceFactor, c.faceArea);
    const float second = matFlowOut(field, grid.mats[1], c.faceFactor, c.faceArea);
    EXPECT_LT(first, 0);
    EXPECT_LT(second, 0);
    // The total is a float near 2018, where neighbouring floats lie about 0.0001 apart, so the two
    // parts are added in double and compared with a tolerance.
    EXPECT_NEAR(got.flowOut, static_cast<double>(first) + second, 1e-3);
    EXPECT_GT(got.flowOut, got.flowIn);
    EXPECT_EQ(got.counter, 203);
    EXPECT_EQ(got.flowIn, -2019.34753f);
    EXPECT_EQ(got.flowOut, -2017.88354f);
}

// Crossing mats on a hand-made 3 x 7 x 7 field: axial j = 4, k = 2..6 and transversal k = 4,
// j = 2..6, sharing (1, 4, 4), the middle of both. Mats at -10, the layer below at -1, the rest
// 0; face factor and area 1, so every face flow is a small whole number.
TEST(MatModel, CrossingMatsEachCountTheSharedCell) {
    PressureField field(3, 7, 7);
    MatGrid grid;
    grid.cellSize = 1;
    grid.nDepth = 3;
    grid.nWidth = 7;
    grid.nLength = 7;
    MatInputs in;
    in.slabLength = 7;
    in.slabWidth = 7;
    // The initialiser order is position, k range, j range, then the middle k and j. The k range
    // comes first here, unlike in the argument lists that put j first.
    MatCells axial{kAxial, 2, 6, 4, 4, 4, 4};
    MatCells transversal{kTransversal, 4, 4, 2, 6, 4, 4};
    grid.mats = {axial, transversal};
    initialiseMatField(field, grid, -10);
    // The layer below is written after the set-up, which fills in the field.
    for (int j = 1; j <= 7; ++j)
        for (int k = 1; k <= 7; ++k) field.at(2, j, k) = -1;
    int held = 0;
    for (int j = 1; j <= 7; ++j)
        for (int k = 1; k <= 7; ++k) held += field.at(1, j, k) == -10;
    EXPECT_EQ(held, 9) << "the shared cell is one cell";
    // Each mat: five cells through the face below (-9 each), four cells with two open sides
    // (-10 each), and the shared cell's sides lead to the other mat (0).
    EXPECT_EQ(matFlowOut(field, axial, 1, 1), -125);
    // 5 x -9 through the bottom plus 4 x 2 x -10 through the sides is -45 - 80 = -125.
    EXPECT_EQ(matFlowOut(field, transversal, 1, 1), -125);
    MatRunConstants c;
    c.faceArea = 1;
    c.faceFactor = 1;
    EXPECT_EQ(matFlowBalance(field, grid, c).flowOut, -250) << "the face below the shared cell counts twice";
    const TopLayerMask mask = matMask(grid);
    EXPECT_TRUE(mask.isFixed(4, 4));
    // (2, 4) belongs only to the transversal mat and (4, 6) only to the axial one, so the mask
    // must cover both.
    EXPECT_TRUE(mask.isFixed(2, 4));
    EXPECT_TRUE(mask.isFixed(4, 6));
    EXPECT_FALSE(mask.isFixed(3, 3));
}

// The ends of a mat are not counted: only the face below and the two faces across it.
TEST(MatModel, AMatDrawsThroughItsSidesButNotItsEnds) {
    PressureField field(3, 5, 7);
    // Row j = 3, cells k = 3 to 5, with the middle at k = 4.
    MatCells axial{kAxial, 3, 5, 3, 3, 4, 3};
    MatGrid grid;
    grid.mats = {axial};
    initialiseMatField(field, grid, -6);
    // Were the ends counted, this face would add -6 + 100 = 94 and the sum would be plainly off.
    field.at(1, 3, 2) = -100;  // beyond the mat's first cell
    field.at(1, 3, 6) = -100;  // beyond its last cell
    field.at(1, 2, 4) = -2;    // across its middle cell
    field.at(2, 3, 5) = -3;    // below its last cell
    // middle (k 4): -6 - 4 - 6; upper (k 5): -3 - 6 - 6; lower (k 3): -6 - 6 - 6.
    EXPECT_EQ(matFlowOut(field, axial, 1, 1), -16 - 15 - 18);
    // 0.5 x 2 = 1, so the result matches the line above.
    EXPECT_EQ(matFlowOut(field, axial, 0.5f, 2), -16 - 15 - 18) << "the factor and the area multiply";
}

TEST(MatModel, ARaisedCancelFlagAbandonsTheRun) {
    const MatInputs in = defaultMatInputs();
    PressureField field = fieldFor(in);
    std::atomic<bool> cancel{false};
    MatRunWatcher watcher;
    int passes = 0;
    watcher.passStarted = [&](const FlowSummary& s) {
        passes = static_cast<int>(s.counter);
        if (s.counter == 5) cancel = true;
    };
    EXPECT_FALSE(solveSingleMat(in, field, watcher, &cancel));
    // Sweep 6 is never announced, so the flag raised at pass 5 took effect before the next pass.
    EXPECT_EQ(passes, 5);
}

TEST(MatModel, TheSweepItselfHonoursTheCancelFlag) {
    const MatInputs in = defaultMatInputs();
    PressureField field = fieldFor(in);
    std::atomic<bool> cancel{false};
    MatRunWatcher watcher;
    watcher.passStarted = [&](const FlowSummary&) { cancel = true; };
    EXPECT_FALSE(solveSingleMat(in, field, watcher, &cancel));
    // Raised before the first cell of sweep 1: the field is as it was set up.
    PressureField initial = fieldFor(in);
    // The comparison field goes through the same set-up, with the default pressure of 400 negated
    // by hand.
    initialiseMatField(initial, matRunGrid(in, initial), -400);
    EXPECT_EQ(field.values(), initial.values());
}

TEST(MatModel, RefusesGridsAndMatsItCannotHold) {
    const MatInputs in = defaultMatInputs();
    // With a single layer there is no cell below the mat to draw from.
    PressureField flat(1, 31, 31);
    EXPECT_THROW(solveSingleMat(in, flat), std::invalid_argument);
    PressureField narrow(15, 12, 31);  // the mat at j = 12 would lie on the side
    EXPECT_THROW(solveSingleMat(in, narrow), std::invalid_argument);
    PressureField shortField(15, 31, 20);  // the mat reaches k = 23
    EXPECT_THROW(solveSingleMat(in, shortField), std::invalid_argument);
    MatInputs sideways = in;
    sideways.matPosition[0] = 0;
    PressureField field = fieldFor(in);
    EXPECT_THROW(solveSingleMat(sideways, field), std::invalid_argument);
}

}  // namespace
}  // namespace radon
