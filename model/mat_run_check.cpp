/*
 * Decides whether inputs can be run on a given grid and returns the first reason against it. The
 * tests go from the input values to the grid counts, then to the cells of the mats and last to the
 * size of the flows, so the mats are placed only once their positions and the counts have passed.
 */
#include "model/mat_run_check.h"

#include <algorithm>

#include "model/flow_scale.h"
#include "model/mat_model.h"

namespace radon {

namespace {

// The largest count whose number text in MATDIM.TMP is exact (7 significant digits).
constexpr double kMaxRecordedCount = 9999999;

}  // namespace

int matsInRun(const MatInputs& inputs) {
    // Has to agree with matRunGrid, which places the mats by the same rule: a count of 3 also
    // means two mats.
    return inputs.matCount == 1 ? 1 : 2;
}

MatRunRefusal matRunRefusal(const MatInputs& inputs, const MatGrid& grid, double maxCells) {
    const int mats = matsInRun(inputs);
    for (int m = 1; m <= mats; ++m) {
        const float position = inputs.matPosition[m - 1];
        if (position != kAxial && position != kTransversal) return {MatRunProblem::MatPosition, m};
    }
    if (inputs.pressure == 0) return {MatRunProblem::NoPressure};
    if (inputs.permeability == 0) return {MatRunProblem::NoPermeability};
    // Written so that a count that is not a number is refused as well.
    if (!(grid.nDepth >= 2 && grid.nWidth >= 3 && grid.nLength >= 3)) return {MatRunProblem::GridTooSmall};
    // The first cast makes the whole product double, so large counts are not rounded to single
    // precision; 15 by 31 by 31 gives 14415.
    const double cells = static_cast<double>(grid.nDepth) * grid.nWidth * grid.nLength;
    if (!(std::max({static_cast<double>(grid.nDepth), static_cast<double>(grid.nWidth),
                    static_cast<double>(grid.nLength)}) <= kMaxRecordedCount &&
          cells <= maxCells))
        return {MatRunProblem::GridTooLarge};
    for (int m = 1; m <= mats; ++m) {
        if (!matLiesInGrid(placeMat(inputs, m, grid.cellSize), grid.nWidth, grid.nLength))
            return {MatRunProblem::MatOutsideGrid, m};
    }
    if (mats == 2 &&
        parallelMatsShareCells(placeMat(inputs, 1, grid.cellSize), placeMat(inputs, 2, grid.cellSize)))
        return {MatRunProblem::MatsShareCells, 2};
    // The solve functions take their constants from the same call, so the flows are judged with
    // the values the run will use.
    const MatRunConstants constants = matRunConstants(inputs);
    switch (flowScale(constants.matPressure, constants.faceFactor, constants.faceArea, cells)) {
        case FlowScale::Countable:
            return {};
        case FlowScale::TooSmall:
            return {MatRunProblem::NoFlow};
        case FlowScale::TooLarge:
            return {MatRunProblem::FlowTooLarge};
    }
    return {};
}

}  // namespace radon
