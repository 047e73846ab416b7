#pragma once

#include <optional>

#include "batch/batch_run.h"
#include "batch/progress_line.h"
#include "model/converged_run.h"
#include "model/mat_inputs.h"
#include "model/pit_grid.h"
#include "solver/flow_summary.h"
#include "solver/relaxation.h"

namespace radon {

// The field of a run solved by the converged solver instead of the relaxation, with its progress
// on the line (iterations and residual) and Ctrl+C looked at after every iteration. Returns the
// measures as the run files keep them (the flows of every face, the iterations as the counter) and
// leaves the solver's own figures in `run`; nothing when Ctrl+C stopped it.
std::optional<FlowSummary> solvePitConverged(PressureField& field, const PitGrid& grid,
                                             ProgressLine& progress, const BatchSession& session,
                                             std::optional<ConvergedRun>& run);
std::optional<FlowSummary> solveMatConverged(const MatInputs& inputs, PressureField& field,
                                             ProgressLine& progress, const BatchSession& session,
                                             std::optional<ConvergedRun>& run);

}  // namespace radon
