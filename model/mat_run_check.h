#pragma once

#include "model/mat_grid.h"
#include "model/mat_inputs.h"

namespace radon {

// Inputs that pass the rules of MATSIM.TMP but cannot be run.
enum class MatRunProblem {
    None,
    MatPosition,     // a mat neither axial (1) nor transversal (-1)
    NoPressure,      // 0 Pa: no flow, so the run would never stop
    NoPermeability,  // 0 cm2: the same
    NoFlow,          // pressure and permeability so small that no flow registers in single precision
    FlowTooLarge,    // pressure and permeability so large that the flows could not be finite
    GridTooSmall,    // fewer than 2 layers, or 3 cells across or along the slab
    GridTooLarge,    // more cells than the memory holds, or than MATDIM.TMP records exactly
    MatOutsideGrid,  // a mat with cells beyond the grid or on one of its open sides
    MatsShareCells,  // two parallel mats on the same cells: their flow would count twice
};

struct MatRunRefusal {
    MatRunProblem problem = MatRunProblem::None;
    int mat = 0;  // the mat concerned (1 or 2), for the mat problems
    bool operator==(const MatRunRefusal&) const = default;
};

// The mats of a run: one for a count of 1, otherwise two.
int matsInRun(const MatInputs& inputs);

// Whether the inputs can be run on a grid of the given counts (cell size and counts of
// matGridOf, or the counts read back from MATDIM.TMP); maxCells is what the memory can hold.
MatRunRefusal matRunRefusal(const MatInputs& inputs, const MatGrid& grid, double maxCells);

}  // namespace radon
