/*
 * Checks the converged solve against two references: a dense direct solve on small slabs, and the
 * models' exact runs on larger ones. Small pit and mat inputs go through the models' own set-up
 * into a ModelCase, whose starting field and fixed cells feed both the direct solve and the solver
 * under test, so both answer the same problem. The later tests run whole models and compare flows
 * and efficiency. Cells are addressed as depth, width, length, counted from 1. A solve writes into
 * the field it is given, so each run needs a field of its own.
 */
#include "model/converged_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "model/converged_system.h"
#include "model/mat_model.h"
#include "model/pit_model.h"
#include "tests/support/dense_solve.h"

namespace radon {
namespace {

// Each point is x, y and applied pressure, in that order. The count comes from the list, which
// must not be longer than the input arrays; entries past it keep their defaults.
PitInputs smallPit(float slab, std::vector<std::tuple<float, float, float>> points) {
    PitInputs inputs = defaultPitInputs();
    inputs.slabLength = inputs.slabWidth = slab;
    inputs.suctionCount = static_cast<float>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        std::tie(inputs.suctionX[i], inputs.suctionY[i], inputs.appliedPressure[i]) = points[i];
    return inputs;
}

// Both mats' entries are filled whatever the count, so the one-mat and two-mat cases differ in
// matCount alone.
MatInputs smallMat(int mats) {
    MatInputs inputs = defaultMatInputs();
    inputs.slabLength = inputs.slabWidth = 12;
    inputs.matCount = static_cast<float>(mats);
    inputs.matPosition = {kAxial, kTransversal};
    inputs.matLength = {4, 4};
    inputs.matDistance = {5, 6};
    return inputs;
}

// A field in its starting state with its fixed cells, as one of the models sets it up.
struct ModelCase {
    std::string name;
    PressureField field;
    // Covers the top layer only and is asked by width and length, so every test of it is paired
    // with d == 1.
    TopLayerMask fixed;
};

ModelCase pitCase(const std::string& name, const PitInputs& inputs) {
    const PitGrid grid = setUpPitGrid(inputs);
    // A refused grid is reported but does not stop the function: an ASSERT cannot be used where a
    // value is returned.
    EXPECT_EQ(grid.refusal, PitRefusal::None) << name;
    ModelCase c{name, PressureField(grid.depthCells, grid.widthCells, grid.lengthCells), suctionMask(grid)};
    initialisePitField(c.field, grid);
    return c;
}

ModelCase matCase(const std::string& name, const MatInputs& inputs) {
    const MatGrid sizes = matGridOf(inputs);
    PressureField field(static_cast<int>(sizes.nDepth), static_cast<int>(sizes.nWidth),
                        static_cast<int>(sizes.nLength));
    // The field has to exist before the run's grid can be made, so a first grid from the inputs
    // alone supplies its sizes.
    const MatGrid grid = matRunGrid(inputs, field);
    initialiseMatField(field, grid, matRunConstants(inputs).matPressure);
    return ModelCase{name, std::move(field), matMask(grid)};
}

// The field the sweeps tend to, by a direct solve written from the sweep itself: every cell the
// sweep updates equals the mean of the neighbours its update reads. In double, at the field's
// index of each cell.
std::vector<double> directlySolved(const ModelCase& c) {
    const PressureField& p = c.field;
    // Gives each unknown cell its row in the matrix. A cell missing from the map has a known
    // pressure, which is how the assembly below tells the two apart.
    std::map<std::tuple<int, int, int>, std::size_t> unknown;
    // The bounds leave out the deepest layer and the outermost cells in width and length. These
    // are the open faces: they keep their starting pressure and enter the equations only as known
    // neighbours.
    for (int d = 1; d <= p.depth() - 1; ++d)
        for (int l = 2; l <= p.length() - 1; ++l)
            for (int w = 2; w <= p.width() - 1; ++w)
                if (!(d == 1 && c.fixed.isFixed(w, l)))
                    unknown.emplace(std::make_tuple(d, w, l), unknown.size());
    const std::size_t n = unknown.size();
    // The matrix is dense, n * n doubles, so doubling the cells takes four times the memory. This
    // is why the cases are small.
    std::vector<double> matrix(n * n, 0), rhs(n, 0);
    for (const auto& [cell, row] : unknown) {
        const auto [d, w, l] = cell;
        std::vector<std::tuple<int, int, int>> neighbours = {
            {d + 1, w, l}, {d, w + 1, l}, {d, w - 1, l}, {d, w, l + 1}, {d, w, l - 1}};
        // The top layer has nothing above it, so its cells average five neighbours and deeper ones
        // six.
        if (d > 1) neighbours.push_back({d - 1, w, l});
        // The mean is multiplied out: count * p minus the unknown neighbours equals the sum of the
        // known ones. A top cell beside one fixed cell and four unknown ones gets 5 on the
        // diagonal, four entries of -1, and the fixed cell's pressure on the right.
        matrix[row * n + row] = static_cast<double>(neighbours.size());
        for (const auto& neighbour : neighbours) {
            const auto found = unknown.find(neighbour);
            if (found != unknown.end()) {
                matrix[row * n + found->second] -= 1;
            } else {
                const auto [nd, nw, nl] = neighbour;
                rhs[row] += p.at(nd, nw, nl);
            }
        }
    }
    const std::vector<double> x = testing::denseSolve(matrix, rhs);
    // Starting from a copy of the field leaves the fixed and open cells at their given pressures;
    // only the unknowns are replaced.
    std::vector<double> solved(p.values().begin(), p.values().end());
    for (const auto& [cell, row] : unknown) {
        const auto [d, w, l] = cell;
        solved[p.index(d, w, l)] = x[row];
    }
    return solved;
}

std::vector<ModelCase> smallCases() {
    std::vector<ModelCase> cases;
    cases.push_back(pitCase("one pit, 15 ft slab", smallPit(15, {{7.5f, 7.5f, 400}})));
    cases.push_back(pitCase("two pits, 20 ft slab", smallPit(20, {{5, 5, 400}, {14, 12, 250}})));
    cases.push_back(matCase("axial mat, 12 ft slab", smallMat(1)));
    cases.push_back(matCase("crossing mats, 12 ft slab", smallMat(2)));
    return cases;
}

TEST(ConvergedField, AgreesWithADirectSolveOfTheSameCellsInEveryCell) {
    for (const ModelCase& c : smallCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<double> direct = directlySolved(c);
        const FieldSystem system(c.field, c.fixed);
        StructuredSolveControls controls;
        // Far tighter than the 1e-6 allowed per cell below, so that what the iteration leaves over
        // does not decide the comparison.
        controls.relativeResidual = 1e-11;
        const StructuredSolution solution = solveStructured(system.system(), controls);
        ASSERT_EQ(solution.status, StructuredSolveStatus::Converged);
        const PressureField& p = c.field;
        for (int d = 1; d <= p.depth(); ++d)
            for (int w = 1; w <= p.width(); ++w)
                for (int l = 1; l <= p.length(); ++l) {
                    ASSERT_NEAR(system.pressure(solution.values, d, w, l), direct[p.index(d, w, l)], 1e-6)
                        << "cell " << d << ", " << w << ", " << l;
                }
    }
}

TEST(ConvergedField, StoresTheSolutionAndKeepsTheFixedAndOpenCells) {
    // Taken by value because the solve overwrites c.field. The start and the direct solution are
    // both taken before that, so neither depends on what the solve stores.
    for (ModelCase c : smallCases()) {
        SCOPED_TRACE(c.name);
        const PressureField start = c.field;
        const std::vector<double> direct = directlySolved(c);
        const std::optional<ConvergedRun> run = solveConvergedField(c.field, c.fixed, 0.02f, 2000.0f, {});
        ASSERT_TRUE(run);
        EXPECT_TRUE(run->converged);
        EXPECT_LE(run->relativeResidual, 1e-8);
        const PressureField& p = c.field;
        for (int d = 1; d <= p.depth(); ++d)
            for (int w = 1; w <= p.width(); ++w)
                for (int l = 1; l <= p.length(); ++l) {
                    const bool open = d == p.depth() || w == 1 || w == p.width() || l == 1 || l == p.length();
                    if (open || (d == 1 && c.fixed.isFixed(w, l))) {
                        ASSERT_EQ(p.at(d, w, l), start.at(d, w, l));
                    } else {
                        // Rounded to single precision: within a unit in the last place.
                        const double exact = direct[p.index(d, w, l)];
                        // At a pressure of 400 this allows 1e-6 + 4.8e-5 = 4.9e-5, where
                        // neighbouring floats lie about 3.1e-5 apart.
                        ASSERT_NEAR(p.at(d, w, l), exact, 1e-6 + std::fabs(exact) * 1.2e-7);
                    }
                }
        // What enters through the open faces leaves through the fixed cells.
        EXPECT_NEAR(run->openFaceFlow, run->fixedCellFlow, 1e-7 * std::fabs(run->fixedCellFlow));
        EXPECT_LT(run->fixedCellFlow, 0);
    }
}

TEST(ConvergedField, AnAbandonedSolveGivesNothing) {
    ModelCase c = smallCases()[0];
    ConvergedControls controls;
    // Returning false after an iteration abandons the solve, and the caller then gets an empty
    // optional, not a partly converged run.
    controls.iterationDone = [](int, double) { return false; };
    EXPECT_FALSE(solveConvergedField(c.field, c.fixed, 0.02f, 2000.0f, controls));
}

// The converged and the exact run of the same pit inputs.
struct PitComparison {
    std::string name;
    PitInputs inputs;
};

TEST(ConvergedPitRun, AgreesWithTheExactRunOnEfficiencyAndFlow) {
    PitInputs twoPits = defaultPitInputs();
    twoPits.suctionCount = 2;
    twoPits.suctionX = {15, 35, 0};
    twoPits.suctionY = {15, 35, 0};
    twoPits.appliedPressure = {400, 300, 0};
    for (const PitComparison& c :
         {PitComparison{"defaults", defaultPitInputs()}, PitComparison{"two pits", twoPits}}) {
        SCOPED_TRACE(c.name);
        const PitGrid grid = setUpPitGrid(c.inputs);
        // The second field is copied from the first before either run, so both start with equal
        // contents and neither sees the other's result.
        PressureField exactField(grid.depthCells, grid.widthCells, grid.lengthCells), field = exactField;
        const std::optional<FlowSummary> exact =
            runPitModel(exactField, grid, nullptr, nullptr, [] { return false; });
        const std::optional<ConvergedRun> run = runPitConverged(field, grid, {});
        ASSERT_TRUE(exact && run);
        EXPECT_EQ(run->efficiency, exact->efficiency);
        EXPECT_NEAR(run->fixedCellFlow, exact->flowOut, 5e-4 * std::fabs(exact->flowOut));
        EXPECT_NEAR(run->openFaceFlow, run->fixedCellFlow, 1e-7 * std::fabs(run->fixedCellFlow));
        // A pit's own flow out counts every face of its cell, so on the converged field it is the
        // converged flow, and the exact flow in is the open faces' flow with its factor.
        EXPECT_NEAR(run->relaxationMeasures.flowOut, run->fixedCellFlow,
                    1e-5 * std::fabs(run->fixedCellFlow));
        EXPECT_NEAR(run->relaxationMeasures.flowIn, run->openFaceFlow * 1.005,
                    1e-5 * std::fabs(run->openFaceFlow));
        EXPECT_EQ(run->summary().counter, static_cast<float>(run->iterations));
        // Exact equality: the pit's cell is held, so the solve must hand back its pressure
        // unrounded and unchanged.
        EXPECT_EQ(field.at(1, grid.suctionRow[0], grid.suctionColumn[0]), grid.suctionPressure[0]);
        // Each pit's own flow, one held region each: together the whole, each its cell's faces.
        ASSERT_EQ(run->heldRegionFlow.size(), static_cast<std::size_t>(grid.activePoints));
        double whole = 0;
        for (int i = 0; i < grid.activePoints; ++i) {
            whole += run->heldRegionFlow[i];
            EXPECT_NEAR(run->heldRegionFlow[i], suctionPointFlow(field, grid, i),
                        1e-5 * std::fabs(run->fixedCellFlow));
        }
        EXPECT_NEAR(whole, run->fixedCellFlow, 1e-12 * std::fabs(run->fixedCellFlow));
        if (grid.activePoints == 2) {
            // The first pit is held at 400 and the second at 300. Magnitudes are compared because
            // flow out is negative.
            EXPECT_GT(std::fabs(run->heldRegionFlow[0]), std::fabs(run->heldRegionFlow[1]));
        }
    }
}

TEST(ConvergedMatRun, TheDefaultMatDrawsAboutFivePercentMoreThanTheExactRunShows) {
    const MatInputs inputs = defaultMatInputs();
    // Sizes are depth, width, length, written out here and not derived from the inputs as matCase
    // does, so they have to follow any change to the default mat's grid.
    PressureField exactField(15, 31, 31), field(15, 31, 31);
    MatRunWatcher quiet;
    // Here false lets the run go on, the opposite of iterationDone, where false abandons it.
    quiet.passSeen = [] { return false; };
    const std::optional<FlowSummary> exact = solveSingleMat(inputs, exactField, quiet);
    const std::optional<ConvergedRun> run = runMatConverged(inputs, field, {});
    ASSERT_TRUE(exact && run);
    // Both flows are negative, so the ratio is positive and above 1 when the converged run draws
    // more. For the same reason, the mat's own flow being greater than the fixed cells' flow
    // further down means a weaker draw: -100 against -105, say.
    const double ratio = run->fixedCellFlow / exact->flowOut;
    EXPECT_GT(ratio, 1.045);
    EXPECT_LT(ratio, 1.055);
    EXPECT_NEAR(run->openFaceFlow, run->fixedCellFlow, 1e-7 * std::fabs(run->fixedCellFlow));
    EXPECT_GT(run->efficiency, exact->efficiency);
    // The mat's own flow out leaves out the faces at the mat's two ends.
    EXPECT_GT(run->relaxationMeasures.flowOut, run->fixedCellFlow);
    EXPECT_EQ(run->relaxationMeasures.efficiency, run->efficiency);
}

}  // namespace
}  // namespace radon
