/*
 * Takes the pit inputs through grid, checks, memory and solver in that order, and reports which
 * stage ended the analysis. The caller's hooks run between the stages, so a refused grid reaches
 * none of them and a held one leaves the field untouched.
 */
#include "model/pit_analysis.h"

#include <new>

namespace radon {

PitAnalysis analysePit(const PitInputs& inputs, PressureField& field, const PitAnalysisWatch& watch) {
    PitAnalysis analysis;
    analysis.grid = setUpPitGrid(inputs);
    const PitGrid& grid = analysis.grid;
    // Set ahead of the checks so that both the grid's refusal and a failed allocation return with
    // it.
    analysis.end = PitAnalysisEnd::Refused;
    if (grid.refusal != PitRefusal::None) return analysis;
    if (watch.gridAccepted && !watch.gridAccepted(grid)) {
        analysis.end = PitAnalysisEnd::Held;
        return analysis;
    }
    // Freeing first means that two large fields are never held at once.
    field = PressureField();  // the field of an earlier run is given back first
    try {
        field = PressureField(grid.depthCells, grid.widthCells, grid.lengthCells);
    } catch (const std::bad_alloc&) {
        field = PressureField();
        analysis.grid.refusal = PitRefusal::GridTooLarge;
        return analysis;
    }
    if (watch.runStarting) watch.runStarting(grid);
    try {
        analysis.summary = watch.solve ? watch.solve(field, grid)
                                       : runPitModel(field, grid, watch.passStarted, watch.cancel,
                                                     watch.passSeen, watch.times);
    } catch (const FlowBalanceNotFinite&) {
        analysis.end = PitAnalysisEnd::FlowNotFinite;
        return analysis;
    }
    // Both solvers return an empty summary when they were stopped before finishing.
    analysis.end = analysis.summary ? PitAnalysisEnd::Solved : PitAnalysisEnd::Abandoned;
    return analysis;
}

}  // namespace radon
