#pragma once

#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "model/mat_inputs.h"

namespace radon {

// The inputs the run starts from: the defaults, or the inputs of the --from MATSIM.TMP. False,
// with the reason, when the file gives no whole record.
bool loadMatInputs(const BatchRequest& request, MatInputs& inputs, std::string& problem);

// Changes the inputs by the options. Mats given as options replace all mats of the inputs.
void applyMatOptions(const BatchRequest& request, MatInputs& inputs);

// One run of the drainage-mat model: the checks of the interactive program, the model, MATDIM.TMP,
// PRES.DAT and OUTP.TMP, the map, the summary. Returns the exit status.
int runMatBatch(const BatchRequest& request, std::ostream& out, std::ostream& err,
                const BatchSession& session);

}  // namespace radon
