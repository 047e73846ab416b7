/*
 * Sets up and measures a relaxation run for one or two mats. The solve functions fix the mat
 * count, place the mats on the grid of the given field and hand over to runMatModel, which checks
 * the grid, resets the field and calls runRelaxation with a mask of the mat cells and a callback
 * for the flow into the mats. Flows are added in double precision and rounded to single at fixed
 * points, so the grouping of the sums is part of the result.
 */
#include "model/mat_model.h"

#include <algorithm>
#include <stdexcept>

#include "model/units.h"
#include "solver/relaxation_run.h"

namespace radon {

namespace {

int whole(float count) {
    return static_cast<int>(count);
}

// The three face flows of one mat cell: below, then the two neighbours across the mat.
struct CellFlows {
    float below, firstSide, secondSide;
};

// The cell must be an inner one, since layer 2 and the neighbours on both sides are read. An axial
// mat runs along k, so its sides are j + 1 and j - 1; a transversal one has them at k + 1 and k -
// 1. Faces along the mat's own direction are not counted; between two cells of the mat both sides
// hold the same pressure.
CellFlows cellFlows(const PressureField& p, const MatCells& mat, int j, int k, float faceFactor,
                    float faceArea) {
    const float cell = p.at(1, j, k);
    const bool axial = mat.position == kAxial;
    CellFlows flows;
    flows.below = faceFlow(cell, p.at(2, j, k), faceFactor, faceArea);
    flows.firstSide = faceFlow(cell, axial ? p.at(1, j + 1, k) : p.at(1, j, k + 1), faceFactor, faceArea);
    flows.secondSide = faceFlow(cell, axial ? p.at(1, j - 1, k) : p.at(1, j, k - 1), faceFactor, faceArea);
    return flows;
}

// Adds the cell's flows to a run's sum in one expression: ((sum + below) + first) + second.
float addCell(float sum, const CellFlows& flows) {
    return static_cast<float>(static_cast<double>(sum) + flows.below + flows.firstSide + flows.secondSide);
}

void requireRunnable(const PressureField& field, const MatGrid& grid) {
    // The flow sums read layer 2, and a mat needs a cell between 2 and n - 1, so the smallest grid
    // is 2 by 3 by 3. These checks throw before the run changes the field.
    if (field.depth() < 2 || field.width() < 3 || field.length() < 3)
        throw std::invalid_argument("the mat grid has no inner cells");
    if (grid.mats.empty()) throw std::invalid_argument("a mat run needs a mat");
    for (const MatCells& mat : grid.mats) {
        if (!matLiesInGrid(mat, static_cast<float>(field.width()), static_cast<float>(field.length())))
            throw std::invalid_argument("a mat does not lie in the grid");
    }
}

// The flow into one mat as the one expression middle + upper + lower, not yet rounded: the
// two-mat flow adds both mats' expressions before it is stored.
double unroundedMatFlowOut(const PressureField& p, const MatCells& mat, float faceFactor, float faceArea) {
    const bool axial = mat.position == kAxial;
    const int jMid = whole(mat.jMid), kMid = whole(mat.kMid);
    const CellFlows middleFlows = cellFlows(p, mat, jMid, kMid, faceFactor, faceArea);
    const float middle = static_cast<float>(static_cast<double>(middleFlows.below) + middleFlows.firstSide +
                                            middleFlows.secondSide);
    // For an axial mat on k 7 to 23 with middle 15, upper takes 16 to 23 and lower takes 7 to 14.
    // Each sum is rounded after every cell, so merging the loops or changing their order could
    // change the last digits. A mat of one cell leaves both at 0.
    float upper = 0, lower = 0;
    if (axial) {
        for (int k = kMid + 1; k <= whole(mat.kLast); ++k)
            upper = addCell(upper, cellFlows(p, mat, jMid, k, faceFactor, faceArea));
        for (int k = whole(mat.kFirst); k <= kMid - 1; ++k)
            lower = addCell(lower, cellFlows(p, mat, jMid, k, faceFactor, faceArea));
    } else {
        for (int j = jMid + 1; j <= whole(mat.jLast); ++j)
            upper = addCell(upper, cellFlows(p, mat, j, kMid, faceFactor, faceArea));
        for (int j = whole(mat.jFirst); j <= jMid - 1; ++j)
            lower = addCell(lower, cellFlows(p, mat, j, kMid, faceFactor, faceArea));
    }
    return static_cast<double>(middle) + upper + lower;
}

}  // namespace

MatRunConstants matRunConstants(const MatInputs& inputs) {
    MatRunConstants c;
    c.cellSize = inputs.matWidth;
    c.faceArea = static_cast<float>(static_cast<double>(c.cellSize) * c.cellSize);
    c.mobility = static_cast<float>(static_cast<double>(inputs.permeability) / kAirViscosity);
    // Uses the mobility already rounded to single precision; starting from the unrounded quotient
    // could change the last digit of the factor.
    c.faceFactor = static_cast<float>(static_cast<double>(c.mobility) / c.cellSize);
    c.matPressure = -inputs.pressure;
    return c;
}

MatGrid matRunGrid(const MatInputs& inputs, const PressureField& field) {
    MatGrid grid;
    grid.cellSize = inputs.matWidth;
    // The counts come from the field, not from the inputs, so the mats are later checked against
    // the cells that really exist.
    grid.nDepth = static_cast<float>(field.depth());
    grid.nWidth = static_cast<float>(field.width());
    grid.nLength = static_cast<float>(field.length());
    const int mats = inputs.matCount == 1 ? 1 : 2;
    for (int m = 1; m <= mats; ++m) grid.mats.push_back(placeMat(inputs, m, grid.cellSize));
    return grid;
}

TopLayerMask matMask(const MatGrid& grid) {
    TopLayerMask mask(whole(grid.nWidth), whole(grid.nLength));
    for (const MatCells& mat : grid.mats)
        for (int k = whole(mat.kFirst); k <= whole(mat.kLast); ++k)
            for (int j = whole(mat.jFirst); j <= whole(mat.jLast); ++j) mask.fix(j, k);
    return mask;
}

void initialiseMatField(PressureField& field, const MatGrid& grid, float matPressure) {
    // The fill has to come first because it covers the mat cells too. Nothing of an earlier run is
    // kept.
    std::fill(field.values().begin(), field.values().end(), 0.0f);
    for (const MatCells& mat : grid.mats)
        for (int k = whole(mat.kFirst); k <= whole(mat.kLast); ++k)
            for (int j = whole(mat.jFirst); j <= whole(mat.jLast); ++j) field.at(1, j, k) = matPressure;
}

float matFlowOut(const PressureField& field, const MatCells& mat, float faceFactor, float faceArea) {
    return static_cast<float>(unroundedMatFlowOut(field, mat, faceFactor, faceArea));
}

namespace {

// The flow into all the grid's mats: their expressions added before the sum is stored.
float flowIntoMats(const PressureField& field, const MatGrid& grid, const MatRunConstants& c) {
    // The sum stays in double until the end; adding the results of matFlowOut would round each
    // mat's flow first.
    double out = 0;
    for (const MatCells& mat : grid.mats)
        out = out + unroundedMatFlowOut(field, mat, c.faceFactor, c.faceArea);
    return static_cast<float>(out);
}

}  // namespace

FlowSummary matFlowBalance(const PressureField& field, const MatGrid& grid, const MatRunConstants& c) {
    return flowBalance(field, c.faceFactor, c.faceArea, flowIntoMats(field, grid, c));
}

std::optional<FlowSummary> runMatModel(PressureField& field, const MatGrid& grid,
                                       const MatRunConstants& constants, const MatRunWatcher& watcher,
                                       const std::atomic<bool>* cancel) {
    requireRunnable(field, grid);
    initialiseMatField(field, grid, constants.matPressure);
    RelaxationRun run;
    run.faceFactor = constants.faceFactor;
    run.faceArea = constants.faceArea;
    // The references stay valid because run is local and grid and constants belong to the caller
    // for the whole call.
    run.flowOut = [&grid, &constants](const PressureField& cells) {
        return flowIntoMats(cells, grid, constants);
    };
    run.passSeen = watcher.passSeen;
    // Wrapped only when set, since calling an empty std::function throws. The watcher returns
    // nothing, so the wrapper answers true; a watcher leaves the run by throwing.
    if (watcher.passStarted) {
        run.passStarted = [&watcher](const FlowSummary& summary) {
            watcher.passStarted(summary);
            return true;
        };
    }
    run.sweepDone = watcher.sweepDone;
    return runRelaxation(field, matMask(grid), run, cancel, watcher.times);
}

std::optional<FlowSummary> solveSingleMat(const MatInputs& inputs, PressureField& field,
                                          const MatRunWatcher& watcher, const std::atomic<bool>* cancel) {
    // The count is set on a copy so that matRunGrid places one mat whatever count was given.
    // matRunConstants does not read the count.
    MatInputs one = inputs;
    one.matCount = 1;
    return runMatModel(field, matRunGrid(one, field), matRunConstants(inputs), watcher, cancel);
}

std::optional<FlowSummary> solveTwoMats(const MatInputs& inputs, PressureField& field,
                                        const MatRunWatcher& watcher, const std::atomic<bool>* cancel) {
    // The second mat's fields are used here even if the count given was 1, so they must place it
    // inside the grid or runMatModel throws.
    MatInputs two = inputs;
    two.matCount = 2;
    return runMatModel(field, matRunGrid(two, field), matRunConstants(inputs), watcher, cancel);
}

}  // namespace radon
