#pragma once

#include <ostream>
#include <string>
#include <vector>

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

// How the slab of a pit case answers its pits' suctions on the fine grid of request.cellCm: one
// solve per pit, that pit at 1 Pa and the others held at 0 Pa, the flow drawn (physical cm3/s) into
// each pit's cavity through every link of its cells; flowPerPa[i][j] is pit i's with pit j at 1 Pa.
// The room is held at 0 Pa in these solves, so that the response is the suctions' own. False with
// "stopped", or with "" when the fine grid cannot hold the case (the run says why).
bool finePitResponse(const BatchRequest& request, const PitInputs& inputs, const BatchSession& session,
                     std::vector<std::vector<double>>& flowPerPa, std::string& problem);

int runFinePitBatch(const BatchRequest& request, const PitInputs& inputs, std::ostream& out,
                    std::ostream& err, const BatchSession& session);
int runFineMatBatch(const BatchRequest& request, const MatInputs& inputs, std::ostream& out,
                    std::ostream& err, const BatchSession& session);

}  // namespace radon
