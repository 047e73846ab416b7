/*
 * Sets up the pit's pressure field, measures the flow into its suction cells and hands both to the
 * shared relaxation solver. The suction cells are written once at the start and then masked, so
 * they hold their pressure while the sweeps change the cells around them. The outflow measured
 * there is what the flow balance sets against the inflow.
 */
#include "model/pit_model.h"

#include <algorithm>

#include "solver/relaxation_run.h"

namespace radon {

void initialisePitField(PressureField& field, const PitGrid& grid) {
    std::fill(field.values().begin(), field.values().end(), 0.0f);
    for (int i = 0; i < grid.activePoints; ++i)
        field.at(1, grid.suctionRow[i], grid.suctionColumn[i]) = grid.suctionPressure[i];
}

TopLayerMask suctionMask(const PitGrid& grid) {
    TopLayerMask mask(grid.widthCells, grid.lengthCells);
    for (int i = 0; i < grid.activePoints; ++i) mask.fix(grid.suctionRow[i], grid.suctionColumn[i]);
    return mask;
}

// Reads layer 2 and all four side neighbours without a bounds test. It relies on setUpPitGrid
// having refused any suction cell on or next to the grid's edge.
float suctionPointFlow(const PressureField& p, const PitGrid& grid, int point) {
    const int iy = grid.suctionRow[point];
    const int ix = grid.suctionColumn[point];
    const float s = p.at(1, iy, ix);
    const float ff = grid.faceFactor;
    const float fa = grid.faceArea;
    // Below, then across the width, then along the length; each face rounded on its own.
    const double sum = static_cast<double>(faceFlow(s, p.at(2, iy, ix), ff, fa)) +
                       faceFlow(s, p.at(1, iy + 1, ix), ff, fa) + faceFlow(s, p.at(1, iy - 1, ix), ff, fa) +
                       faceFlow(s, p.at(1, iy, ix + 1), ff, fa) + faceFlow(s, p.at(1, iy, ix - 1), ff, fa);
    return static_cast<float>(sum);
}

// Point 0 needs no test because at least one point is always active. The total is kept in double
// and rounded to float once, at the end.
float pitFlowOut(const PressureField& field, const PitGrid& grid) {
    double total = suctionPointFlow(field, grid, 0);
    for (int i = 1; i < grid.activePoints; ++i) total += suctionPointFlow(field, grid, i);
    return static_cast<float>(total);
}

FlowSummary pitFlowBalance(const PressureField& field, const PitGrid& grid) {
    return flowBalance(field, grid.faceFactor, grid.faceArea, pitFlowOut(field, grid));
}

std::optional<FlowSummary> runPitModel(PressureField& field, const PitGrid& grid,
                                       const PitPassWatcher& watcher, const std::atomic<bool>* cancel,
                                       const std::function<bool()>& passSeen, RelaxationTimes* times) {
    // Overwrites whatever the field held, so a run never continues from an earlier result.
    initialisePitField(field, grid);
    RelaxationRun run;
    run.faceFactor = grid.faceFactor;
    run.faceArea = grid.faceArea;
    // The grid is captured by reference, so it must outlive the run; the solver calls this for the
    // outflow of the field as it stands.
    run.flowOut = [&grid](const PressureField& cells) { return pitFlowOut(cells, grid); };
    run.passSeen = passSeen;
    run.passStarted = watcher;
    return runRelaxation(field, suctionMask(grid), run, cancel, times);
}

}  // namespace radon
