/*
 * Turns slab size, pit radius, suction points and soil permeability into a cell grid and checks
 * both the numbers and the inputs that are turned away before a run. Nearly every test takes
 * defaultPitInputs(), changes a few fields and passes them to setUpPitGrid(), whose PitGrid
 * carries the results and the refusal together. Distances go in as feet and are cut down to whole
 * cells, so several cases sit just on either side of a cell boundary. The later tests cover inputs
 * that would give a grid but a run without an end or without usable flows.
 */
#include "model/pit_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace radon {
namespace {

TEST(PitGrid, DefaultInputs) {
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    EXPECT_EQ(grid.refusal, PitRefusal::None);
    EXPECT_NEAR(grid.cellSize, 51.566, 0.001);
    EXPECT_NEAR(grid.faceArea, 2659.04, 0.01);
    // The soil's permeability enters only through this quotient. The face factor divides it by the
    // cell size once more, so that the flow through a face is the pressure difference times face
    // factor times face area.
    EXPECT_NEAR(grid.mobility, 6E-07 / 0.00018, 1E-9);
    EXPECT_NEAR(grid.faceFactor, 6E-07 / 0.00018 / 51.566, 1E-9);
    EXPECT_EQ(grid.depthCells, 14);
    EXPECT_EQ(grid.widthCells, 29);
    EXPECT_EQ(grid.lengthCells, 29);
    EXPECT_EQ(grid.cellCount, 11774);
    EXPECT_EQ(grid.activePoints, 1);
    EXPECT_EQ(grid.suctionRow[0], 14);
    EXPECT_EQ(grid.suctionColumn[0], 14);
    EXPECT_EQ(grid.suctionPressure[0], -400.0f);
}

TEST(PitGrid, SmallerPitGivesFinerGrid) {
    PitInputs inputs = defaultPitInputs();
    inputs.pitRadius = 30;
    const PitGrid grid = setUpPitGrid(inputs);
    EXPECT_NEAR(grid.cellSize, 33.63, 0.005);
    EXPECT_EQ(grid.depthCells, 22);
    EXPECT_EQ(grid.widthCells, 45);
    EXPECT_EQ(grid.lengthCells, 45);
    EXPECT_EQ(grid.refusal, PitRefusal::None);
}

// 75 ft are 2286 cm, and 2286 / 33.63 = 67.97 is cut to 67 cells a side; half of that length,
// 33.99 cells, is cut to 33 layers. The suction point moves to the middle of the larger slab.
TEST(PitGrid, LargestEntryGridIsAccepted) {
    PitInputs inputs = defaultPitInputs();
    inputs.slabLength = 75;
    inputs.slabWidth = 75;
    inputs.pitRadius = 30;
    inputs.suctionX[0] = 37.5f;
    inputs.suctionY[0] = 37.5f;
    const PitGrid grid = setUpPitGrid(inputs);
    EXPECT_EQ(grid.refusal, PitRefusal::None);
    EXPECT_EQ(grid.cellCount, 33 * 67 * 67);
}

TEST(PitGrid, SuctionCellMustKeepOneRingFromTheEdge) {
    struct Case {
        float feet;
        int cell;
        bool refused;
    };
    // At 51.566 cm a cell, 3.3 ft (100.6 cm) is 1.95 cells and 3.4 ft (103.6 cm) is 2.01, cut to 1
    // and 2. At the far end 47.3 ft gives 27.96 and 47.4 ft 28.02. Of the 29 cells a side, 2 to 27
    // are therefore accepted; 28 is refused although the last cell is 29.
    const Case cases[] = {{3.3f, 1, true}, {3.4f, 2, false}, {47.3f, 27, false}, {47.4f, 28, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet);
        // Only one coordinate moves at a time: Y decides the row and X the column, and the other
        // stays at its default, so a refusal can come only from the coordinate under test.
        PitInputs across = defaultPitInputs();
        across.suctionY[0] = c.feet;
        const PitGrid byRow = setUpPitGrid(across);
        EXPECT_EQ(byRow.suctionRow[0], c.cell);
        EXPECT_EQ(byRow.refusal == PitRefusal::SuctionTooClose, c.refused);

        PitInputs along = defaultPitInputs();
        along.suctionX[0] = c.feet;
        const PitGrid byColumn = setUpPitGrid(along);
        EXPECT_EQ(byColumn.suctionColumn[0], c.cell);
        EXPECT_EQ(byColumn.refusal == PitRefusal::SuctionTooClose, c.refused);
    }
}

TEST(PitGrid, NegativeDistancesCountByMagnitude) {
    PitInputs inputs = defaultPitInputs();
    inputs.suctionX[0] = -25;
    inputs.suctionY[0] = -25;
    // The signs are dropped before the division: 50 ft are 1524 cm, 1524 / 51.566 = 29.55 gives 29
    // cells, and 25 ft gives 14.78, cut to cell 14.
    inputs.slabLength = -50;
    inputs.slabWidth = -50;
    const PitGrid grid = setUpPitGrid(inputs);
    EXPECT_EQ(grid.refusal, PitRefusal::None);
    EXPECT_EQ(grid.suctionRow[0], 14);
    EXPECT_EQ(grid.suctionColumn[0], 14);
    EXPECT_EQ(grid.depthCells, 14);
    EXPECT_EQ(grid.widthCells, 29);
    EXPECT_EQ(grid.lengthCells, 29);
}

TEST(PitGrid, OnlyActivePointsAreCheckedAndPlaced) {
    PitInputs inputs = defaultPitInputs();
    inputs.suctionCount = 2;
    inputs.suctionX[1] = 35;
    inputs.suctionY[1] = 35;
    inputs.appliedPressure[1] = 300;
    inputs.suctionX[2] = 0;  // on the edge, but point 3 takes no part with a count of 2
    inputs.suctionY[2] = 0;
    inputs.appliedPressure[2] = 100;
    const PitGrid grid = setUpPitGrid(inputs);
    EXPECT_EQ(grid.refusal, PitRefusal::None);
    EXPECT_EQ(grid.activePoints, 2);
    // Suction is held as a negative pressure, so 300 Pa applied becomes -300 in the grid.
    EXPECT_EQ(grid.suctionPressure[1], -300.0f);
    EXPECT_EQ(grid.suctionPressure[2], 0.0f) << "an inactive point is not set up";

    // Raising the count is the only change. It brings in point 3 at (0, 0), and its position now
    // refuses the whole grid.
    inputs.suctionCount = 3;
    EXPECT_EQ(setUpPitGrid(inputs).refusal, PitRefusal::SuctionTooClose);
}

TEST(PitGrid, ActivePointsFollowTheCount) {
    // The count is a float. Fractions are cut down, and 0 still means one point. A count above 3
    // is not clamped to three points: 4 gives two.
    const std::pair<float, int> cases[] = {{0, 1}, {1, 1}, {1.5f, 1}, {2, 2}, {2.5f, 2}, {3, 3}, {4, 2}};
    for (const auto& [count, points] : cases) {
        PitInputs inputs;
        inputs.suctionCount = count;
        EXPECT_EQ(activeSuctionPoints(inputs), points) << count;
    }
}

TEST(PitGrid, GridsTooSmallForASuctionCellAreRefused) {
    PitInputs inputs = defaultPitInputs();
    // 6 ft are 182.9 cm, or 3.55 cells, cut to 3. The point at 3 ft falls in cell 1, which is on
    // the edge.
    inputs.slabLength = 6;  // 3 cells
    inputs.suctionX[0] = 3;
    EXPECT_EQ(setUpPitGrid(inputs).refusal, PitRefusal::SuctionTooClose);
    // With no cells along the slab there is no place for a suction point either, and the refusal
    // is the same one.
    inputs.slabLength = 0;
    EXPECT_EQ(setUpPitGrid(inputs).refusal, PitRefusal::SuctionTooClose);
}

TEST(PitGrid, ZeroPitRadiusNeverReachesTheFormulas) {
    PitInputs inputs = defaultPitInputs();
    inputs.pitRadius = 0;
    // The radius sets the cell size, and the cell size is a divisor of the cell counts and the
    // face factor. The refusal has to come first, which leaves the size and the counts at 0.
    const PitGrid grid = setUpPitGrid(inputs);
    EXPECT_EQ(grid.refusal, PitRefusal::NoCellSize);
    EXPECT_EQ(grid.cellSize, 0.0f);
    EXPECT_EQ(grid.cellCount, 0);
    EXPECT_EQ(grid.depthCells, 0);
}

TEST(PitGrid, GridsBeyondMemoryAreRefused) {
    PitInputs inputs = defaultPitInputs();
    inputs.pitRadius = 0.01f;  // about 130,000 cells along each side
    EXPECT_EQ(setUpPitGrid(inputs).refusal, PitRefusal::GridTooLarge);
    // Here a side would have more than 1E33 cells. Converting such a float to int is undefined in
    // C++, so the size has to be judged before the counts become integers.
    inputs.pitRadius = 1E-30f;
    EXPECT_EQ(setUpPitGrid(inputs).refusal, PitRefusal::GridTooLarge);
}

// A run ends only when the inflow is strictly below the outflow, both being negative. Without
// suction or permeability both stay at 0, and 0 < 0 never holds. These inputs have to be refused
// up front.
TEST(PitGrid, RunsThatCouldNeverStopAreRefused) {
    PitInputs twoPoints = defaultPitInputs();
    twoPoints.suctionCount = 2;
    twoPoints.suctionX[1] = 35;
    twoPoints.suctionY[1] = 35;
    twoPoints.appliedPressure[1] = 300;

    struct Case {
        const char* what;
        PitInputs inputs;
        PitRefusal refusal;
    };
    std::vector<Case> cases;
    PitInputs noPressure = defaultPitInputs();
    noPressure.appliedPressure[0] = 0;
    cases.push_back({"the only point at 0 Pa", noPressure, PitRefusal::NoSuction});
    PitInputs bothZero = twoPoints;
    bothZero.appliedPressure = {0, 0, 0};
    cases.push_back({"both active points at 0 Pa", bothZero, PitRefusal::NoSuction});
    PitInputs oneZero = twoPoints;
    oneZero.appliedPressure[1] = 0;
    cases.push_back({"one of two points at 0 Pa", oneZero, PitRefusal::None});
    PitInputs inactiveSuction = noPressure;
    inactiveSuction.appliedPressure[1] = 400;  // point 2 takes no part with a count of 1
    cases.push_back({"suction only at an inactive point", inactiveSuction, PitRefusal::NoSuction});
    PitInputs noPermeability = defaultPitInputs();
    noPermeability.permeability = 0;
    cases.push_back({"permeability 0", noPermeability, PitRefusal::NoPermeability});
    PitInputs sameCell = twoPoints;
    // 24 ft are 731.5 cm, or 14.19 cells, cut to 14, the same as for 25 ft. Cells are compared,
    // not positions.
    sameCell.suctionX[1] = 24.0f;  // another position, the same cell as point 1
    sameCell.suctionY[1] = 24.0f;
    cases.push_back({"two points in one cell", sameCell, PitRefusal::SharedSuctionCell});
    PitInputs thirdInSameCell = twoPoints;
    thirdInSameCell.suctionCount = 3;
    thirdInSameCell.suctionX[2] = 35;
    thirdInSameCell.suctionY[2] = 35;
    thirdInSameCell.appliedPressure[2] = 100;
    cases.push_back({"points 2 and 3 in one cell", thirdInSameCell, PitRefusal::SharedSuctionCell});
    // The earlier case holds its own copy of the inputs, so lowering the count here makes a new
    // case without changing that one.
    thirdInSameCell.suctionCount = 2;
    cases.push_back({"a shared cell of an inactive point", thirdInSameCell, PitRefusal::None});

    for (const Case& c : cases) EXPECT_EQ(setUpPitGrid(c.inputs).refusal, c.refusal) << c.what;
}

// The strongest suction sets the scale: below the normal numbers of single precision the flows
// freeze and the inflow never catches up (the run went on for millions of sweeps); beyond the
// largest number the balance is infinite.
TEST(PitGrid, RunsWhoseFlowsCouldNotBeCountedAreRefused) {
    // The pressure alone does not decide. 1E-33 Pa is still a normal float, but with a
    // permeability of 1E-12 a face carries about 3E-40, which is below the normal range. At the
    // other end, 1E38 / 0.00018 is already past the largest float.
    const struct {
        const char* what;
        float permeability;
        std::array<float, 3> pressures;
        float count;
        PitRefusal refusal;
    } cases[] = {
        {"1E-38 Pa", 6E-07f, {1E-38f, 0, 0}, 1, PitRefusal::NoFlow},
        {"1.4E-45 Pa", 6E-07f, {1.4E-45f, 0, 0}, 1, PitRefusal::NoFlow},
        {"1E-38 Pa on the most permeable soil", 3, {1E-38f, 0, 0}, 1, PitRefusal::NoFlow},
        {"1E-33 Pa on a tight soil", 1E-12f, {1E-33f, 0, 0}, 1, PitRefusal::NoFlow},
        {"1E-38 Pa at every point", 6E-07f, {1E-38f, 1E-38f, 1E-38f}, 3, PitRefusal::NoFlow},
        {"one point of 400 Pa beside one of 1E-38 Pa", 6E-07f, {1E-38f, 400, 0}, 2, PitRefusal::None},
        {"1E-30 Pa", 6E-07f, {1E-30f, 0, 0}, 1, PitRefusal::None},
        {"1E38 Pa", 6E-07f, {1E38f, 0, 0}, 1, PitRefusal::FlowTooLarge},
        {"a permeability of 1E38", 1E38f, {400, 0, 0}, 1, PitRefusal::FlowTooLarge},
        {"the largest overpressure", 6E-07f, {-3.4028235E+38f, 0, 0}, 1, PitRefusal::FlowTooLarge},
    };
    for (const auto& c : cases) {
        PitInputs inputs = defaultPitInputs();
        inputs.permeability = c.permeability;
        inputs.suctionCount = c.count;
        // The three points fall in cells 14, 20 and 8 on both axes, apart from each other and away
        // from the edges, so no refusal about position can answer in place of the expected one.
        inputs.suctionX = {25, 35, 15};
        inputs.suctionY = {25, 35, 15};
        inputs.appliedPressure = c.pressures;
        EXPECT_EQ(setUpPitGrid(inputs).refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace radon
