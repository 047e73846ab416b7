#pragma once

#include <string>

#include "batch/batch_options.h"
#include "model/mat_inputs.h"

namespace radon {

// The cells of a run's pressure field: depth x width x length.
struct FieldShape {
    double depth = 0;
    double width = 0;
    double length = 0;
    double cells() const { return depth * width * length; }
};

// The memory a run of the field takes at its peak, measured: the exact solver's field as it lies
// in memory (each width run shifted by its depth, so depth x (width + depth - 1) x length floats)
// and what it holds per cell under the slab (the map, the pressure file's text), or the converged
// solve's operator, vectors and coarser levels; and the program itself.
double runMemoryBytes(const FieldShape& field, BatchSolver solver);

// What a run of the field takes: "14,415 cells, 84 kB for the pressure field", or for the
// converged solver "14,047,232 cells, about 1.2 GB for the converged solve".
std::string runSizeText(const FieldShape& field, BatchSolver solver);

// A number of bytes for a person: "56.2 MB", "1.2 GB".
std::string bytesText(double bytes);

// A whole number with thousands separated by commas: "14,047,232".
std::string groupedWhole(double value);

// Why a mat run lies beyond the mat program's ranges of the slab (10 to 150 ft) and of the mat
// width (20 to 60 cm), which keep a run to minutes and megabytes, or "" when it lies within them.
// The reason states the cells and the memory of the run and asks for --large.
std::string matRunBeyondRanges(const MatInputs& inputs, BatchSolver solver);

}  // namespace radon
