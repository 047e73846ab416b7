/*
 * Puts the pit model and the mat model behind one BenchCase, so that a benchmark can make a field,
 * run it and judge its flows the same way for both. pitCase and axialMatCase fill in the inputs,
 * the grid derived from them and the shared sizes; the member functions then pick the model's own
 * routine by matModel.
 */
#include "bench/bench_cases.h"

#include "model/mat_analysis.h"
#include "model/pit_analysis.h"
#include "model/pit_model.h"

namespace radon::bench {

TopLayerMask BenchCase::mask() const {
    return matModel ? matMask(matGrid) : suctionMask(pitGrid);
}

// Replaces whatever the field held with a new one of the case's size before the model sets its
// starting values.
void BenchCase::initialise(PressureField& field) const {
    field = PressureField(depth, width, length);
    if (matModel) {
        initialiseMatField(field, matGrid, matConstants.matPressure);
    } else {
        initialisePitField(field, pitGrid);
    }
}

// The mat branch reads the first mat, so matGrid.mats must not be empty; axialMatCase puts one
// there.
float BenchCase::flowOut(const PressureField& field) const {
    if (matModel) return matFlowOut(field, matGrid.mats.front(), faceFactor, faceArea);
    return pitFlowOut(field, pitGrid);
}

// Only the two flows are filled in; the rest of the summary keeps its defaults.
bool BenchCase::stops(float flowIn, float out) const {
    FlowSummary summary;
    summary.flowIn = flowIn;
    summary.flowOut = out;
    return matModel ? matRunStops(summary) : pitRunStops(summary);
}

// Runs the whole analysis from the stored inputs; the mat branch makes a grid holder of its own
// instead of using matGrid.
std::optional<FlowSummary> BenchCase::analyse(PressureField& field, const BenchWatch& watch) const {
    if (matModel) {
        MatGridHeld grid(mat);
        MatAnalysisWatch matWatch;
        matWatch.run.passSeen = watch.passSeen;
        matWatch.run.passStarted = [&watch](const FlowSummary&) { watch.passStarted(); };
        matWatch.run.times = watch.times;
        return analyseMats(mat, grid, field, matFieldCellLimit(), matWatch).summary;
    }
    PitAnalysisWatch pitWatch;
    pitWatch.passSeen = watch.passSeen;
    pitWatch.passStarted = [&watch](const FlowSummary&) {
        watch.passStarted();
        return true;
    };
    pitWatch.times = watch.times;
    return analysePit(pit, field, pitWatch).summary;
}

BenchCase pitCase(const std::string& name, float slabLength, float slabWidth, float pitRadius, float x,
                  float y, float suction) {
    BenchCase c;
    c.name = name;
    c.pit = defaultPitInputs();
    c.pit.slabLength = slabLength;
    c.pit.slabWidth = slabWidth;
    c.pit.pitRadius = pitRadius;
    c.pit.suctionX[0] = x;
    c.pit.suctionY[0] = y;
    c.pit.appliedPressure[0] = suction;
    // Comes after the inputs are set, since the grid, and the sizes copied from it below, derive
    // from them.
    c.pitGrid = setUpPitGrid(c.pit);
    c.depth = c.pitGrid.depthCells;
    c.width = c.pitGrid.widthCells;
    c.length = c.pitGrid.lengthCells;
    c.faceFactor = c.pitGrid.faceFactor;
    c.faceArea = c.pitGrid.faceArea;
    return c;
}

BenchCase axialMatCase(const std::string& name, float slabLength, float slabWidth, float matWidth,
                       float matLength, float distance, float suction) {
    BenchCase c;
    c.name = name;
    c.matModel = true;
    c.mat = defaultMatInputs();
    c.mat.slabLength = slabLength;
    c.mat.slabWidth = slabWidth;
    c.mat.matWidth = matWidth;
    c.mat.pressure = suction;
    c.mat.matLength[0] = matLength;
    c.mat.matDistance[0] = distance;
    c.matGrid = matGridOf(c.mat);
    // Placing the mat needs the cell size, so the grid has to exist first.
    c.matGrid.mats.push_back(placeMat(c.mat, 1, c.matGrid.cellSize));
    c.matConstants = matRunConstants(c.mat);
    c.depth = static_cast<int>(c.matGrid.nDepth);
    c.width = static_cast<int>(c.matGrid.nWidth);
    c.length = static_cast<int>(c.matGrid.nLength);
    c.faceFactor = c.matConstants.faceFactor;
    c.faceArea = c.matConstants.faceArea;
    return c;
}

// The second mat case doubles the slab sides, the mat length (25 to 50) and the distance (20 to
// 40) of the first, with a narrower mat. Both pits sit at the centre of their slab.
std::vector<BenchCase> standardCases() {
    return {
        pitCase("pit, defaults (50 ft, 46 cm pit)", 50, 50, 46, 25, 25, 400),
        pitCase("pit, 75 ft x 75 ft, 30 cm pit", 75, 75, 30, 37.5f, 37.5f, 400),
        axialMatCase("mat, defaults (50 ft, 48 cm mat)", 50, 50, 48, 25, 20, 400),
        axialMatCase("mat, 100 ft x 100 ft, 30 cm mat", 100, 100, 30, 50, 40, 400),
    };
}

}  // namespace radon::bench
