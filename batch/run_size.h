#pragma once

#include <string>

#include "batch/batch_options.h"
#include "model/mat_inputs.h"

namespace radon {

// What a run of the given cells takes: "14,415 cells, 56 kB for the pressure field", or for the
// converged solver "14,047,232 cells, about 1.2 GB for the converged solve".
std::string runSizeText(double cells, BatchSolver solver);

// Why a mat run lies beyond the mat program's ranges of the slab (10 to 150 ft) and of the mat
// width (20 to 60 cm), which keep a run to minutes and megabytes, or "" when it lies within them.
// The reason states the cells and the memory of the run and asks for --large.
std::string matRunBeyondRanges(const MatInputs& inputs, BatchSolver solver);

}  // namespace radon
