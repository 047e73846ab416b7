/*
 * Builds linear systems on box grids, hands them to solveStructured one z plane at a time through
 * a callback, and checks what comes back. Small random boxes can also be written out as a dense
 * matrix, so that a direct solve supplies reference values for both solvers. Such boxes also drive
 * the checks on iteration reports, cancelling and the iteration cap. A larger box is computed from
 * cell indices alone and solved under different thread limits, whose results must be equal. A
 * system made from a random box reads that box through a captured pointer, so the box must outlive
 * the solve.
 */
#include "solver/structured_solve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "solver/relaxation_threads.h"
#include "tests/support/dense_solve.h"

namespace radon {
namespace {

// A random symmetric, diagonally dominant 7-point system on a small box, some of whose cells are
// rows of their own (centre 1, no couplings), as fixed cells are.
struct RandomBox {
    int nx, ny, nz;
    // The coupling to the next cell on an axis is stored once, as that cell's coupling to its
    // previous one. Zero means no coupling, at the faces of the box as well as beside rows of
    // their own.
    std::vector<double> stencil;  // 4 per cell: centre, previous x, previous y, previous z
    std::vector<double> rhs;

    RandomBox(int x, int y, int z, unsigned seed) : nx(x), ny(y), nz(z) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> coupling(-1.5, -0.1), value(-400, 50);
        const std::size_t cells = static_cast<std::size_t>(nx * ny * nz);
        stencil.assign(4 * cells, 0);
        rhs.resize(cells);
        std::vector<bool> own(cells);
        // These cells are all chosen before a coupling is drawn, because a cell must know whether
        // its previous neighbours stand alone.
        for (std::size_t c = 0; c < cells; ++c) own[c] = random() % 7 == 0;
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const std::size_t c = index(i, j, k);
                    // Drawn for rows of their own too: with centre 1 and no couplings, this value
                    // is their solution.
                    rhs[c] = value(random);
                    if (own[c]) continue;
                    if (i > 0 && !own[index(i - 1, j, k)]) stencil[4 * c + 1] = coupling(random);
                    if (j > 0 && !own[index(i, j - 1, k)]) stencil[4 * c + 2] = coupling(random);
                    if (k > 0 && !own[index(i, j, k - 1)]) stencil[4 * c + 3] = coupling(random);
                }
        // Centre: the couplings' sum and a little more, so that the matrix is positive definite.
        const std::vector<double> matrix = dense();
        // The centres are still zero in this matrix, which does no harm because the sum skips the
        // diagonal. The dense form is needed for the couplings to next cells, which a cell's own
        // stencil lacks. Six couplings of -1 give a centre of 6.05.
        for (std::size_t c = 0; c < cells; ++c) {
            double off = 0;
            for (std::size_t n = 0; n < cells; ++n) off += n == c ? 0 : std::fabs(matrix[c * cells + n]);
            stencil[4 * c] = own[c] ? 1 : off + 0.05;
        }
    }
    // x runs fastest, then y, then z: in a 3 x 4 x 5 box, cell (1, 2, 3) is 1 + 3 * (2 + 4 * 3) =
    // 43. Filling by planes relies on this order.
    std::size_t index(int i, int j, int k) const { return static_cast<std::size_t>(i + nx * (j + ny * k)); }
    // Row by row, cells * cells values, so memory grows with the square of the box: 12 x 10 x 9
    // cells take 1080 * 1080 doubles.
    std::vector<double> dense() const {
        const std::size_t cells = rhs.size();
        std::vector<double> m(cells * cells, 0);
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const std::size_t c = index(i, j, k);
                    m[c * cells + c] = stencil[4 * c];
                    // The cell's own index stands for a neighbour outside the box; the loop below
                    // skips it, so the centre is not overwritten.
                    const std::size_t previous[3] = {i > 0 ? index(i - 1, j, k) : c,
                                                     j > 0 ? index(i, j - 1, k) : c,
                                                     k > 0 ? index(i, j, k - 1) : c};
                    for (int e = 0; e < 3; ++e) {
                        if (previous[e] == c) continue;
                        m[c * cells + previous[e]] = stencil[4 * c + 1 + static_cast<std::size_t>(e)];
                        // The mirrored entry gives the previous cell its coupling to this one and
                        // keeps the matrix symmetric.
                        m[previous[e] * cells + c] = stencil[4 * c + 1 + static_cast<std::size_t>(e)];
                    }
                }
        return m;
    }
    StructuredSystem system() const {
        StructuredSystem s;
        s.nx = nx, s.ny = ny, s.nz = nz;
        // Plane z starts at cell z * nx * ny, so plane 2 of a 12 x 10 box starts at cell 240. Zero
        // couplings are copied as well.
        s.fillPlane = [this](int z, double* plane, double* planeRhs) {
            const std::size_t planeCells = static_cast<std::size_t>(nx * ny);
            for (std::size_t c = 0; c < planeCells; ++c) {
                const std::size_t cell = static_cast<std::size_t>(z) * planeCells + c;
                for (std::size_t e = 0; e < 4; ++e) plane[4 * c + e] = stencil[4 * cell + e];
                planeRhs[c] = rhs[cell];
            }
        };
        return s;
    }
};

struct BoxSize {
    int nx, ny, nz;
};

// Becomes part of test names, in which GoogleTest accepts only letters, digits and underscores.
const char* solverName(StructuredSolver solver) {
    return solver == StructuredSolver::HyprePfmg ? "Hypre" : "OwnMultigrid";
}

const auto kSolvers = ::testing::Values(StructuredSolver::OwnMultigrid, StructuredSolver::HyprePfmg);

class StructuredSolveSizes : public ::testing::TestWithParam<std::tuple<BoxSize, StructuredSolver>> {};

TEST_P(StructuredSolveSizes, AgreesWithADirectSolveInEveryCell) {
    const auto [size, solver] = GetParam();
    // The seed depends on the size, so each box has its own system and repeats it on every run: 9
    // x 11 x 7 gives 11 + 900 + 7 = 918.
    const RandomBox box(size.nx, size.ny, size.nz, 11u + static_cast<unsigned>(size.nx * 100 + size.nz));
    StructuredSolveControls controls;
    controls.solver = solver;
    // Each row's centre exceeds its couplings by at least 0.05, so the largest error is at most 1
    // / 0.05 = 20 times the largest residual entry. That leaves room below the 1e-6 allowed per
    // cell.
    controls.relativeResidual = 1e-12;
    const StructuredSolution solution = solveStructured(box.system(), controls);
    ASSERT_EQ(solution.status, StructuredSolveStatus::Converged);
    EXPECT_LE(solution.relativeResidual, 1e-12);
    const std::vector<double> direct = testing::denseSolve(box.dense(), box.rhs);
    ASSERT_EQ(solution.values.size(), direct.size());
    for (std::size_t c = 0; c < direct.size(); ++c)
        EXPECT_NEAR(solution.values[c], direct[c], 1e-6) << "cell " << c;
}

// Boxes of up to 512 cells are solved directly by our multigrid; the larger ones have coarse levels,
// odd sizes among them.
INSTANTIATE_TEST_SUITE_P(Boxes, StructuredSolveSizes,
                         ::testing::Combine(::testing::Values(BoxSize{1, 1, 1}, BoxSize{3, 4, 5},
                                                              BoxSize{6, 5, 4}, BoxSize{1, 7, 9},
                                                              BoxSize{8, 3, 2}, BoxSize{9, 11, 7},
                                                              BoxSize{1, 40, 17}),
                                            kSolvers),
                         [](const auto& info) {
                             const BoxSize size = std::get<0>(info.param);
                             return std::to_string(size.nx) + "x" + std::to_string(size.ny) + "x" +
                                    std::to_string(size.nz) + solverName(std::get<1>(info.param));
                         });

// Large enough for coarse levels, so that the solves take several iterations.
class StructuredSolve : public ::testing::TestWithParam<StructuredSolver> {};

INSTANTIATE_TEST_SUITE_P(Solvers, StructuredSolve, kSolvers,
                         [](const auto& info) { return std::string(solverName(info.param)); });

TEST_P(StructuredSolve, ReportsEveryIterationAndStopsAtTheResidualAskedFor) {
    const RandomBox box(12, 10, 9, 5);
    std::vector<double> residuals;
    StructuredSolveControls controls;
    controls.solver = GetParam();
    controls.relativeResidual = 1e-8;
    controls.iterationDone = [&](int iteration, double residual) {
        // Iterations count from 1 without gaps: the first call finds the list empty and must bring
        // 1.
        EXPECT_EQ(iteration, static_cast<int>(residuals.size()) + 1);
        residuals.push_back(residual);
        return true;
    };
    const StructuredSolution solution = solveStructured(box.system(), controls);
    EXPECT_EQ(solution.status, StructuredSolveStatus::Converged);
    ASSERT_EQ(static_cast<int>(residuals.size()), solution.iterations);
    EXPECT_LE(residuals.back(), 1e-8);
    // Every residual before the last must still be above the limit, or the solver went on after it
    // could have stopped.
    for (std::size_t i = 0; i + 1 < residuals.size(); ++i) EXPECT_GT(residuals[i], 1e-8);
}

TEST_P(StructuredSolve, EndsBetweenIterationsWhenCancelledOrAbandoned) {
    const RandomBox box(12, 10, 9, 9);
    std::atomic<bool> cancel{false};
    StructuredSolveControls controls;
    controls.solver = GetParam();
    // Tight enough that convergence should not come before the cancelling does.
    controls.relativeResidual = 1e-14;
    controls.cancel = &cancel;
    int seen = 0;
    // The flag goes up inside the report of iteration 2, so a third iteration would show that the
    // solver missed it.
    controls.iterationDone = [&](int, double) {
        if (++seen == 2) cancel.store(true);
        return true;
    };
    StructuredSolution solution = solveStructured(box.system(), controls);
    EXPECT_EQ(solution.status, StructuredSolveStatus::Cancelled);
    EXPECT_EQ(solution.iterations, 2);
    EXPECT_TRUE(solution.values.empty());

    // The flag is still raised; left in place, it could end the second solve instead of the
    // callback, which returns false at iteration 3.
    controls.cancel = nullptr;
    controls.iterationDone = [](int iteration, double) { return iteration < 3; };
    solution = solveStructured(box.system(), controls);
    EXPECT_EQ(solution.status, StructuredSolveStatus::Cancelled);
    EXPECT_EQ(solution.iterations, 3);
}

TEST_P(StructuredSolve, SaysSoWhenTheIterationsRunOut) {
    const RandomBox box(12, 10, 9, 13);
    StructuredSolveControls controls;
    controls.solver = GetParam();
    // Far below what double rounding lets a residual reach here, so the cap of 2 ends the solve.
    // Unlike a cancelled solve, this one must still return a value for every cell.
    controls.relativeResidual = 1e-30;
    controls.maxIterations = 2;
    const StructuredSolution solution = solveStructured(box.system(), controls);
    EXPECT_EQ(solution.status, StructuredSolveStatus::NotConverged);
    EXPECT_EQ(solution.iterations, 2);
    EXPECT_EQ(solution.values.size(), box.rhs.size());
}

// A box too large for a dense solve but cheap to describe: couplings of one strength per axis,
// every 97th cell a row of its own, and a right-hand side that varies from cell to cell.
StructuredSystem layeredBox(int nx, int ny, int nz) {
    // Numbers the cells with x fastest and picks multiples of 97: in a 61 x 63 plane, cell (36, 1,
    // 0) is 36 + 61 = 97. The 64-bit arithmetic keeps large boxes from overflowing.
    const auto own = [nx, ny](int i, int j, int k) {
        return (static_cast<long long>(i) +
                static_cast<long long>(nx) * (j + static_cast<long long>(ny) * k)) %
                   97 ==
               0;
    };
    StructuredSystem s;
    s.nx = nx, s.ny = ny, s.nz = nz;
    // Captures by value, own included, because the callback is used after this function has
    // returned. Absent couplings are not written, so the plane has to arrive zeroed.
    s.fillPlane = [=](int k, double* plane, double* planeRhs) {
        const double strength[3] = {-1.0, -2.0, -0.5};
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                double* cell = plane + 4 * static_cast<std::size_t>(i + nx * j);
                const bool alone = own(i, j, k);
                planeRhs[i + nx * j] = alone ? -300.0 : -(i % 5) - 0.25 * (j % 3);
                if (alone) {
                    cell[0] = 1;
                    continue;
                }
                const int at[3] = {i, j, k}, size[3] = {nx, ny, nz};
                // What the centre has beyond its couplings, which keeps the matrix positive
                // definite. With all six neighbours it becomes 0.01 + 2 * (1 + 2 + 0.5) = 7.01.
                double centre = 0.01;
                for (int e = 0; e < 3; ++e) {
                    int before[3] = {i, j, k}, after[3] = {i, j, k};
                    --before[e], ++after[e];
                    if (at[e] > 0 && !own(before[0], before[1], before[2])) {
                        cell[1 + e] = strength[e];
                        centre -= strength[e];
                    }
                    // The next cell stores this coupling in its own stencil, but it still counts
                    // towards this centre.
                    if (at[e] + 1 < size[e] && !own(after[0], after[1], after[2])) centre -= strength[e];
                }
                cell[0] = centre;
            }
    };
    return s;
}

// The planes are shared out among the threads, but every sum runs in plane order: one thread and
// many give the same bits.
TEST(StructuredSolveThreads, OneThreadAndManyGiveTheSameSolution) {
    const StructuredSystem system = layeredBox(61, 63, 70);  // 268,961 cells: eight threads' worth
    StructuredSolveControls controls;
    limitThreadsOfThisThread(1);
    const StructuredSolution one = solveStructured(system, controls);
    for (int threads : {0, 3}) {
        // The checks in this loop are EXPECTs, so a failure still reaches the reset to 0 below and
        // the limit does not carry over to later tests on this thread.
        limitThreadsOfThisThread(threads);
        const StructuredSolution many = solveStructured(system, controls);
        EXPECT_EQ(many.iterations, one.iterations) << threads;
        EXPECT_EQ(many.relativeResidual, one.relativeResidual) << threads;
        EXPECT_TRUE(many.values == one.values) << threads << " threads";
    }
    limitThreadsOfThisThread(0);
    EXPECT_EQ(one.status, StructuredSolveStatus::Converged);
    // With too few iterations, a difference between thread counts would have little chance to
    // build up.
    EXPECT_GT(one.iterations, 3);
}

}  // namespace
}  // namespace radon
