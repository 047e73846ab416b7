/*
 * Runs the converged solver for either model and reduces its outcome to the flow measures. Both
 * entry points build the same controls, store the solver's run in the caller's optional, and
 * derive the measures from it, so an empty run gives empty measures.
 */
#include "batch/converged_batch.h"

#include "batch/batch_finish.h"

namespace radon {

namespace {

ConvergedControls controlsFor(ProgressLine& progress, const BatchSession& session) {
    ConvergedControls controls;
    controls.cancel = session.cancel;
    // Returning false asks the solver to stop. Progress and session are captured by reference, so
    // the controls must not be used after either is gone.
    controls.iterationDone = [&progress, &session](int iteration, double residual) {
        progress.update(iteration, residual);
        return !cancelled(session);
    };
    return controls;
}

std::optional<FlowSummary> measuresOf(const std::optional<ConvergedRun>& run) {
    if (!run) return std::nullopt;
    return run->summary();
}

}  // namespace

std::optional<FlowSummary> solvePitConverged(PressureField& field, const PitGrid& grid,
                                             ProgressLine& progress, const BatchSession& session,
                                             std::optional<ConvergedRun>& run) {
    run = runPitConverged(field, grid, controlsFor(progress, session));
    return measuresOf(run);
}

std::optional<FlowSummary> solveMatConverged(const MatInputs& inputs, PressureField& field,
                                             ProgressLine& progress, const BatchSession& session,
                                             std::optional<ConvergedRun>& run) {
    run = runMatConverged(inputs, field, controlsFor(progress, session));
    return measuresOf(run);
}

}  // namespace radon
