#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace radon {

// A symmetric positive definite system on a box of nx x ny x nz cells with a 7-point stencil. Cells
// are numbered x fastest, then y, then z (0-based). Row c reads
//   centre(c) x(c) + sum over the six neighbours n of coupling(c, n) x(n) = rhs(c),
// with coupling(c, n) = coupling(n, c), so each cell gives its centre and its couplings to the
// previous cell along x, y and z only. A coupling that reaches out of the box must be 0.
struct StructuredSystem {
    int nx = 0, ny = 0, nz = 0;
    // Fills the rows of plane z: for the cell x + nx * y of the plane, stencil[4 * cell ..] holds
    // (centre, previous x, previous y, previous z) and rhs[cell] its right-hand side. It is called
    // for different planes from several threads at once.
    std::function<void(int z, double* stencil, double* rhs)> fillPlane;

    std::size_t cells() const {
        return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    }
};

// Which library does the solve; both solve the same system to the same residual. Ours runs on all
// the threads the calling thread may use; hypre's (Debian's build) runs on one core.
enum class StructuredSolver { OwnMultigrid, HyprePfmg };

struct StructuredSolveControls {
    StructuredSolver solver = StructuredSolver::OwnMultigrid;
    double relativeResidual = 1e-8;  // stop when |b - A x| <= this x |b| (2-norms)
    int maxIterations = 200;
    // After every iteration with its count and relative residual; false abandons the solve.
    std::function<bool(int iteration, double relativeResidual)> iterationDone;
    const std::atomic<bool>* cancel = nullptr;  // looked at after every iteration
};

enum class StructuredSolveStatus { Converged, NotConverged, Cancelled };

struct StructuredSolution {
    StructuredSolveStatus status = StructuredSolveStatus::NotConverged;
    int iterations = 0;
    double relativeResidual = 0;
    std::vector<double> values;  // x fastest, as the cells are numbered; empty when cancelled
};

// For the solvers' iterations: counts one that reached `relativeResidual` and reports it; true
// when the iterations end there, cancelled (or abandoned) or converged, and `cancelled` says which.
bool iterationEndsSolve(StructuredSolution& solution, double relativeResidual,
                        const StructuredSolveControls& controls, bool& cancelled);
// Sets the status once the iterations have ended; false when cancelled (the solution keeps no
// values then).
bool settleSolveStatus(StructuredSolution& solution, bool cancelled, const StructuredSolveControls& controls);

// Conjugate gradients preconditioned by one V-cycle of multigrid per iteration, from x = 0: our own
// (solver/multigrid_solve.h) or hypre's structured-grid multigrid (PFMG), as the controls say.
StructuredSolution solveStructured(const StructuredSystem& system, const StructuredSolveControls& controls);

}  // namespace radon
