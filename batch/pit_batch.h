#pragma once

#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "model/pit_inputs.h"

namespace radon {

// The inputs the run starts from: the defaults, or the inputs of the --from run record. False,
// with the reason, when the file gives no whole record.
bool loadPitInputs(const BatchRequest& request, PitInputs& inputs, std::string& problem);

// Changes the inputs by the options and holds them to the ranges of the entry screen. False,
// with the reason, for a value outside its range.
bool applyPitOptions(const BatchRequest& request, PitInputs& inputs, std::string& problem);

// One run of the suction-pit model: the checks of the interactive program, the model, CONTOUR.DAT
// and SUCTPIT.TMP, the map, the summary. Returns the exit status.
int runPitBatch(const BatchRequest& request, std::ostream& out, std::ostream& err,
                const BatchSession& session);

}  // namespace radon
