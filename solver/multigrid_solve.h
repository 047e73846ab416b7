#pragma once

#include "solver/structured_solve.h"

namespace radon {

// Conjugate gradients preconditioned by one V-cycle of our own multigrid per iteration, from
// x = 0, on all the threads the calling thread may use (see limitThreadsOfThisThread).
//
// The coarse grids join 2 x 2 x 2 cells into one, and their operators are the Galerkin products
// of the finer ones with that joining: a coarse cell's coupling to its neighbour is the sum of the
// fine couplings across the face between them, so every level is a 7-point system again and the
// fixed cells (rows with no couplings) simply drop out. Each level is smoothed by red-black
// Gauss-Seidel, red then black before the coarse correction and black then red after it, so the
// V-cycle is symmetric, as conjugate gradients needs. The coarsest level is solved directly.
//
// Every sum runs in the same order whatever the thread count, so the solution does not depend
// on it.
StructuredSolution solveStructuredMultigrid(const StructuredSystem& system,
                                            const StructuredSolveControls& controls);

}  // namespace radon
