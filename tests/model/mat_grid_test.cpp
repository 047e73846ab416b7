/*
 * Checks how slab and mat sizes in feet, with a cell size in centimetres, become cell counts and
 * cell ranges, and which ranges a grid accepts. matGridOf derives the counts; placeMat turns one
 * mat, numbered from 1, into j and k ranges for a given cell size; matLiesInGrid then judges such
 * a range by itself. Fractions are cut off, not rounded, so 15.875 layers become 15.
 */
#include "model/mat_grid.h"

#include <gtest/gtest.h>

namespace radon {
namespace {

// Exact float equality works because the indices are whole numbers. The position is not compared,
// so a test that depends on it checks it separately.
void expectCells(const MatCells& cells, float jFirst, float jLast, float kFirst, float kLast, float jMid,
                 float kMid) {
    EXPECT_EQ(cells.jFirst, jFirst);
    EXPECT_EQ(cells.jLast, jLast);
    EXPECT_EQ(cells.kFirst, kFirst);
    EXPECT_EQ(cells.kLast, kLast);
    EXPECT_EQ(cells.jMid, jMid);
    EXPECT_EQ(cells.kMid, kMid);
}

// The 50 ft slab gives 50 / 96 x 30.48 = 15.875 layers and 50 x 30.48 / 48 = 31.75 cells a side.
// The mat lies 20 ft in, 12.7 cells, so j = 12; its 25 ft are centred, from 12.5 ft (7.94, so 7)
// to 37.5 ft (23.81, so 23).
TEST(MatGrid, TheDefaultInputsGiveTheWorkedExample) {
    const MatInputs in = defaultMatInputs();
    const MatGrid grid = matGridOf(in);
    EXPECT_EQ(grid.cellSize, 48);
    EXPECT_EQ(grid.nDepth, 15);
    EXPECT_EQ(grid.nWidth, 31);
    EXPECT_EQ(grid.nLength, 31);
    const MatCells mat = placeMat(in, 1, grid.cellSize);
    EXPECT_EQ(mat.position, kAxial);
    expectCells(mat, 12, 12, 7, 23, 12, 15);
}

TEST(MatGrid, ATransversalMatRunsAcrossTheWidth) {
    MatInputs in = defaultMatInputs();
    // Turning the mat swaps the roles of the axes: the length now spans j and the distance fixes
    // k.
    in.matPosition[0] = kTransversal;
    expectCells(placeMat(in, 1, 48), 7, 23, 12, 12, 15, 12);
}

TEST(MatGrid, TheSecondMatIsPlacedFromItsOwnFields) {
    MatInputs in = defaultMatInputs();
    in.matCount = 2;
    in.matPosition[1] = kAxial;
    in.matLength[1] = 25;
    // 30 ft x 30.48 / 48 = 19.05, hence row 19; the first mat's 20 ft would give 12.
    in.matDistance[1] = 30;
    expectCells(placeMat(in, 2, 48), 19, 19, 7, 23, 19, 15);
}

TEST(MatGrid, NegativeSlabSizesCountByTheirMagnitude) {
    MatInputs in = defaultMatInputs();
    in.slabLength = -50;
    in.slabWidth = -50;
    const MatGrid grid = matGridOf(in);
    EXPECT_EQ(grid.nDepth, 15);
    EXPECT_EQ(grid.nWidth, 31);
    EXPECT_EQ(grid.nLength, 31);
}

TEST(MatGrid, DepthDividesBeforeItMultiplies) {
    // 60 ft with a 48 cm mat: 60 / 96 x 30.48 = 19.05, 60 x 30.48 / 48 = 38.1.
    MatInputs in = defaultMatInputs();
    in.slabLength = 60;
    in.slabWidth = 60;
    const MatGrid grid = matGridOf(in);
    EXPECT_EQ(grid.nDepth, 19);
    EXPECT_EQ(grid.nWidth, 38);
    EXPECT_EQ(grid.nLength, 38);
}

struct PlacementCase {
    const char* what;
    float position, jFirst, jLast, kFirst, kLast;
    bool lies;
};

// The outermost cells 1 and 31 are open boundary, so a mat may use only 2 to 30 on both axes, with
// its first cell not after its last.
TEST(MatGrid, WhereAMatLiesInAGridOf31By31) {
    const PlacementCase cases[] = {
        {"the default mat", kAxial, 12, 12, 7, 23, true},
        {"axial, along the whole length", kAxial, 12, 12, 1, 31, false},
        {"axial, along every inner cell", kAxial, 12, 12, 2, 30, true},
        {"axial, into the end k = 31", kAxial, 12, 12, 7, 31, false},
        {"axial, beyond the far end", kAxial, 12, 12, 7, 32, false},
        {"axial, from k = 0", kAxial, 12, 12, 0, 23, false},
        {"axial, on the side j = 1", kAxial, 1, 1, 7, 23, false},
        {"axial, on the side j = 31", kAxial, 31, 31, 7, 23, false},
        {"axial, next to the sides", kAxial, 30, 30, 7, 23, true},
        {"axial, reversed", kAxial, 12, 12, 23, 7, false},
        {"transversal, across the whole width", kTransversal, 1, 31, 12, 12, false},
        {"transversal, across every inner cell", kTransversal, 2, 30, 12, 12, true},
        {"transversal, on the end k = 1", kTransversal, 7, 23, 1, 1, false},
        {"transversal, on the end k = 31", kTransversal, 7, 23, 31, 31, false},
        {"transversal, beyond the side", kTransversal, 0, 23, 12, 12, false},
        {"neither axial nor transversal", 0, 12, 12, 7, 23, false},
    };
    for (const PlacementCase& c : cases) {
        MatCells mat;
        mat.position = c.position;
        mat.jFirst = c.jFirst;
        mat.jLast = c.jLast;
        mat.kFirst = c.kFirst;
        mat.kLast = c.kLast;
        EXPECT_EQ(matLiesInGrid(mat, 31, 31), c.lies) << c.what;
    }
}

}  // namespace
}  // namespace radon
