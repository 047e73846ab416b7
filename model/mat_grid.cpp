/*
 * Turns slab and mat measures in feet into whole cells as wide as the mat, cutting fractions off
 * rather than rounding. matGridOf gives the counts, placeMat gives the cells of one mat, and the
 * two tests compare those cells with the counts and with each other.
 */
#include "model/mat_grid.h"

#include <cmath>

#include "model/units.h"

namespace radon {

namespace {

// Whole cells of a distance in feet from the slab corner.
float cellsOf(float feet, float cellSize) {
    // A 50 ft slab with 48 cm cells gives 50 * 30.48 / 48 = 31.75, so 31 cells. The sign of the
    // distance is dropped.
    return static_cast<float>(std::trunc(static_cast<double>(std::fabs(feet)) * kCmPerFoot / cellSize));
}

// The middle cell of a run of cells from first to last.
float middleOf(float first, float last) {
    // An even run takes the later of its two middle cells (4 to 7 gives 6); a single cell is its
    // own middle.
    return static_cast<float>(std::trunc((static_cast<double>(last) - first + 1) / 2 + first));
}

}  // namespace

MatGrid matGridOf(const MatInputs& inputs) {
    MatGrid grid;
    grid.cellSize = inputs.matWidth;
    const double width = std::fabs(inputs.slabWidth);
    grid.nDepth =
        static_cast<float>(std::trunc(width / (static_cast<double>(grid.cellSize) * 2) * kCmPerFoot));
    grid.nWidth = cellsOf(inputs.slabWidth, grid.cellSize);
    grid.nLength = cellsOf(inputs.slabLength, grid.cellSize);
    return grid;
}

MatCells placeMat(const MatInputs& inputs, int mat, float cellSize) {
    const int m = mat - 1;
    const float position = inputs.matPosition[m];
    const float length = inputs.matLength[m];
    const float distance = inputs.matDistance[m];
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // A 25 ft axial mat on a 50 ft slab is centred from 12.5 to 37.5 ft, which with 48 cm cells is
    // k 7 to 23, middle 15.
    if (position == kAxial) {
        x1 = static_cast<float>((static_cast<double>(inputs.slabLength) - length) / 2);
        x2 = static_cast<float>(static_cast<double>(x1) + length);
        y1 = distance;
        y2 = distance;
    } else if (position == kTransversal) {
        y1 = static_cast<float>((static_cast<double>(inputs.slabWidth) - length) / 2);
        y2 = static_cast<float>(static_cast<double>(y1) + length);
        x1 = distance;
        x2 = distance;
    }
    MatCells cells;
    cells.position = position;
    cells.kFirst = cellsOf(x1, cellSize);
    cells.jFirst = cellsOf(y1, cellSize);
    cells.kLast = cellsOf(x2, cellSize);
    cells.jLast = cellsOf(y2, cellSize);
    cells.kMid = middleOf(cells.kFirst, cells.kLast);
    cells.jMid = middleOf(cells.jFirst, cells.jLast);
    return cells;
}

bool matLiesInGrid(const MatCells& mat, float nWidth, float nLength) {
    if (mat.position != kAxial && mat.position != kTransversal) return false;
    return 2 <= mat.jFirst && mat.jFirst <= mat.jLast && mat.jLast <= nWidth - 1 && 2 <= mat.kFirst &&
           mat.kFirst <= mat.kLast && mat.kLast <= nLength - 1;
}

bool parallelMatsShareCells(const MatCells& first, const MatCells& second) {
    if (first.position != second.position) return false;
    // Both ends count, so one common cell is enough: axial mats 20 and 20.4 ft from the edge both
    // fall on j 12 with 48 cm cells.
    return first.jFirst <= second.jLast && second.jFirst <= first.jLast && first.kFirst <= second.kLast &&
           second.kFirst <= first.kLast;
}

}  // namespace radon
