/*
 * Derives the cell grid from the pit radius and slab size, places the suction points in it and
 * refuses inputs whose run could not start or end. Counts are worked out in double and narrowed to
 * int only through a clamp, so huge inputs stay well defined until the size check. The refusals
 * are tested in a fixed order, and the first kind that applies is the one reported.
 */
#include "model/pit_grid.h"

#include <algorithm>
#include <cmath>

#include "model/flow_scale.h"
#include "model/units.h"

namespace radon {

namespace {

constexpr float kTwoPi = 6.28318f;

// Whole cells of a distance in feet, counted from the slab edge.
double cellsOf(float feet, float cellSize) {
    // A part cell is dropped: with cells of 51.57 cm, 50 ft gives 29.55 and so 29 cells, and 25 ft
    // gives 14.
    return std::trunc(static_cast<double>(std::fabs(feet)) * kCmPerFoot / cellSize);
}

// A count or index that has passed the size check, or one so far out that only its being out
// matters.
int storedIndex(double cells) {
    // The limit plus one still fits an int and still counts as too large.
    return static_cast<int>(std::min(cells, kMaxPitCells + 1));
}

// On 29 cells the usable indexes are 2 to 27. A point passes only where there are at least 4 cells
// each way, so a side of no cells is caught here too.
bool tooCloseToEdge(double row, double column, double widthCells, double lengthCells) {
    return row <= 1 || column <= 1 || row >= widthCells - 1 || column >= lengthCells - 1;
}

// The strongest suction of the active points sets the scale of the flows.
float strongestSuction(const PitGrid& grid) {
    float strongest = 0;
    for (int i = 0; i < grid.activePoints; ++i)
        if (std::fabs(grid.suctionPressure[i]) > std::fabs(strongest)) strongest = grid.suctionPressure[i];
    return strongest;
}

}  // namespace

PitGrid setUpPitGrid(const PitInputs& inputs) {
    PitGrid grid;
    const float r = inputs.pitRadius;
    if (r == 0) {
        grid.refusal = PitRefusal::NoCellSize;
        return grid;
    }
    // Solves 5 c^2 = 2 pi r^2 for the side c; a radius of 46 cm gives about 51.57 cm.
    grid.cellSize = static_cast<float>(std::sqrt(static_cast<double>(r) * r * kTwoPi / 5));
    // Narrowing to float can yield 0 or infinity, and the negated comparison also catches NaN.
    if (!(grid.cellSize > 0) || std::isinf(grid.cellSize)) {
        grid.refusal = PitRefusal::NoCellSize;
        return grid;
    }
    const float cell = grid.cellSize;
    grid.faceArea = static_cast<float>(static_cast<double>(cell) * cell);
    grid.mobility = static_cast<float>(static_cast<double>(inputs.permeability) / kAirViscosity);
    grid.faceFactor = static_cast<float>(static_cast<double>(grid.mobility) / cell);

    grid.activePoints = activeSuctionPoints(inputs);
    for (int i = 0; i < grid.activePoints; ++i) grid.suctionPressure[i] = -inputs.appliedPressure[i];

    const float width = std::fabs(inputs.slabWidth);
    const double depthCells =
        std::trunc(static_cast<double>(width) / (static_cast<double>(cell) * 2) * kCmPerFoot);
    const double widthCells = cellsOf(inputs.slabWidth, cell);
    const double lengthCells = cellsOf(inputs.slabLength, cell);
    // Kept in double because the product may exceed an int; 14 x 29 x 29 gives 11774.
    const double cellCount = depthCells * widthCells * lengthCells;
    grid.depthCells = storedIndex(depthCells);
    grid.widthCells = storedIndex(widthCells);
    grid.lengthCells = storedIndex(lengthCells);

    bool tooClose = false;
    for (int i = 0; i < grid.activePoints; ++i) {
        const double row = cellsOf(inputs.suctionY[i], cell);
        const double column = cellsOf(inputs.suctionX[i], cell);
        grid.suctionRow[i] = storedIndex(row);
        grid.suctionColumn[i] = storedIndex(column);
        if (tooCloseToEdge(row, column, widthCells, lengthCells)) tooClose = true;
    }

    // Each side is tested as well as the product, since a side of 0 cells would hide a huge one.
    if (std::max({depthCells, widthCells, lengthCells, cellCount}) > kMaxPitCells) {
        grid.refusal = PitRefusal::GridTooLarge;
        return grid;
    }
    grid.cellCount = static_cast<int>(cellCount);
    // Reported only after the positions are stored, because suctionPlaceText reads them to say
    // which point is at fault.
    if (tooClose) {
        grid.refusal = PitRefusal::SuctionTooClose;
        return grid;
    }

    // Runs that could never meet the stop rule.
    bool anySuction = false;
    for (int i = 0; i < grid.activePoints; ++i) anySuction = anySuction || grid.suctionPressure[i] != 0;
    if (!anySuction) {
        grid.refusal = PitRefusal::NoSuction;
    } else if (grid.faceFactor == 0) {
        grid.refusal = PitRefusal::NoPermeability;
    } else {
        // Points are compared by cell, not by distance: at 51.57 cm per cell, 25 ft and 25.3 ft
        // both fall in cell 14.
        for (int i = 0; i < grid.activePoints; ++i)
            for (int j = i + 1; j < grid.activePoints; ++j)
                if (grid.suctionRow[i] == grid.suctionRow[j] &&
                    grid.suctionColumn[i] == grid.suctionColumn[j])
                    grid.refusal = PitRefusal::SharedSuctionCell;
    }
    if (grid.refusal != PitRefusal::None) return grid;
    switch (flowScale(strongestSuction(grid), grid.faceFactor, grid.faceArea, cellCount)) {
        case FlowScale::Countable:
            break;
        case FlowScale::TooSmall:
            grid.refusal = PitRefusal::NoFlow;
            break;
        case FlowScale::TooLarge:
            grid.refusal = PitRefusal::FlowTooLarge;
            break;
    }
    return grid;
}

}  // namespace radon
