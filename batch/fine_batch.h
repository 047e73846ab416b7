#pragma once

#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "model/mat_inputs.h"
#include "model/pit_inputs.h"

namespace radon {

// A run on the fine grid of the converged solver (request.cellCm, or request.refine), from the
// inputs as loaded and changed by the options: refused with the exact solver or past the machine's
// memory; with --refine on up to three grids. Writes the pressure file of the layer under the
// slab (contour.dat or PRES.DAT, one line per cell) of its finest grid. Returns the exit status.
// Why a request's building cannot run as asked (it needs the converged solver's fine grid), naming
// its first field; "" when it can or there is none.
std::string buildingGridProblem(const BatchRequest& request);

int runFinePitBatch(const BatchRequest& request, const PitInputs& inputs, std::ostream& out,
                    std::ostream& err, const BatchSession& session);
int runFineMatBatch(const BatchRequest& request, const MatInputs& inputs, std::ostream& out,
                    std::ostream& err, const BatchSession& session);

}  // namespace radon
