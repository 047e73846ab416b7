// The solve behind the converged fields, with hypre or with our own multigrid. With hypre, its Struct
// interface holds the matrix and does the multigrid; the conjugate-gradient loop is ours, so that
// every iteration can be reported and a Ctrl+C can end the solve between two iterations.

#include "solver/structured_solve.h"

#include <HYPRE_struct_ls.h>
#include <HYPRE_struct_mv.h>
#include <HYPRE_utilities.h>
#include <_hypre_struct_mv.h>
#include <mpi.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "solver/multigrid_solve.h"

namespace radon {

namespace {

// hypre runs on MPI even in one process; a program that has not started MPI gets it here, once.
// It is not finished on the way out: finishing unloads MPI's own modules and strands what they
// hold, and the process ends anyway.
void startLibraries() {
    static std::once_flag started;
    std::call_once(started, [] {
        int running = 0;
        MPI_Initialized(&running);
        // One process alone: Open MPI need not start a daemon of its own for it, which takes a
        // quarter of a second and can fail when many processes start at once. A setting the user
        // made stands.
        if (!running) ::setenv("OMPI_MCA_ess_singleton_isolated", "1", 0);
        if (!running) MPI_Init(nullptr, nullptr);
        HYPRE_Init();
    });
}

// The hypre objects of one solve, released in any case.
struct HypreObjects {
    HYPRE_StructGrid grid = nullptr;
    HYPRE_StructStencil stencil = nullptr;
    HYPRE_StructMatrix matrix = nullptr;
    HYPRE_StructVector b = nullptr, x = nullptr, r = nullptr, z = nullptr, p = nullptr, q = nullptr;
    HYPRE_StructSolver multigrid = nullptr;

    HypreObjects() = default;
    HypreObjects(const HypreObjects&) = delete;
    HypreObjects& operator=(const HypreObjects&) = delete;
    ~HypreObjects() {
        if (multigrid) HYPRE_StructPFMGDestroy(multigrid);
        for (HYPRE_StructVector v : {b, x, r, z, p, q})
            if (v) HYPRE_StructVectorDestroy(v);
        if (matrix) HYPRE_StructMatrixDestroy(matrix);
        if (stencil) HYPRE_StructStencilDestroy(stencil);
        if (grid) HYPRE_StructGridDestroy(grid);
    }
};

HYPRE_StructVector newVector(HYPRE_StructGrid grid) {
    HYPRE_StructVector v = nullptr;
    HYPRE_StructVectorCreate(MPI_COMM_WORLD, grid, &v);
    HYPRE_StructVectorInitialize(v);
    HYPRE_StructVectorSetConstantValues(v, 0.0);
    HYPRE_StructVectorAssemble(v);
    return v;
}

double dot(HYPRE_StructVector a, HYPRE_StructVector b) {
    return hypre_StructInnerProd(a, b);
}

// The matrix, plane by plane, so that the coefficients are never held twice.
void assemble(const StructuredSystem& system, HypreObjects& h) {
    const std::size_t planeCells = static_cast<std::size_t>(system.nx) * static_cast<std::size_t>(system.ny);
    std::vector<double> stencil(4 * planeCells), rhs(planeCells);
    std::array<HYPRE_Int, 4> entries{0, 1, 2, 3};
    for (int z = 0; z < system.nz; ++z) {
        std::fill(stencil.begin(), stencil.end(), 0.0);
        std::fill(rhs.begin(), rhs.end(), 0.0);
        system.fillPlane(z, stencil.data(), rhs.data());
        std::array<HYPRE_Int, 3> lower{0, 0, z}, upper{system.nx - 1, system.ny - 1, z};
        HYPRE_StructMatrixSetBoxValues(h.matrix, lower.data(), upper.data(), 4, entries.data(),
                                       stencil.data());
        HYPRE_StructVectorSetBoxValues(h.b, lower.data(), upper.data(), rhs.data());
    }
    HYPRE_StructMatrixAssemble(h.matrix);
    HYPRE_StructVectorAssemble(h.b);
}

void setUp(const StructuredSystem& system, HypreObjects& h) {
    std::array<HYPRE_Int, 3> lower{0, 0, 0}, upper{system.nx - 1, system.ny - 1, system.nz - 1};
    HYPRE_StructGridCreate(MPI_COMM_WORLD, 3, &h.grid);
    HYPRE_StructGridSetExtents(h.grid, lower.data(), upper.data());
    HYPRE_StructGridAssemble(h.grid);

    // Symmetric storage: the centre and the couplings to the previous cells.
    HYPRE_StructStencilCreate(3, 4, &h.stencil);
    const std::array<std::array<HYPRE_Int, 3>, 4> offsets{{{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    for (int e = 0; e < 4; ++e) {
        std::array<HYPRE_Int, 3> offset = offsets[static_cast<std::size_t>(e)];
        HYPRE_StructStencilSetElement(h.stencil, e, offset.data());
    }
    HYPRE_StructMatrixCreate(MPI_COMM_WORLD, h.grid, h.stencil, &h.matrix);
    HYPRE_StructMatrixSetSymmetric(h.matrix, 1);
    HYPRE_StructMatrixInitialize(h.matrix);

    h.b = newVector(h.grid);
    assemble(system, h);
    for (HYPRE_StructVector* v : {&h.x, &h.r, &h.z, &h.p, &h.q}) *v = newVector(h.grid);

    // One V-cycle from zero as the preconditioner: symmetric red-black Gauss-Seidel, one sweep
    // before and after on every level, coarse operators by Galerkin products. (Skipping the
    // relaxation on some levels, or the cheaper coarse operators, took more iterations and no
    // less time on the 100 ft and 300 ft mats.)
    HYPRE_StructPFMGCreate(MPI_COMM_WORLD, &h.multigrid);
    HYPRE_StructPFMGSetMaxIter(h.multigrid, 1);
    HYPRE_StructPFMGSetTol(h.multigrid, 0.0);
    HYPRE_StructPFMGSetZeroGuess(h.multigrid);
    HYPRE_StructPFMGSetRAPType(h.multigrid, 0);
    HYPRE_StructPFMGSetRelaxType(h.multigrid, 2);
    HYPRE_StructPFMGSetSkipRelax(h.multigrid, 0);
    HYPRE_StructPFMGSetNumPreRelax(h.multigrid, 1);
    HYPRE_StructPFMGSetNumPostRelax(h.multigrid, 1);
    HYPRE_StructPFMGSetup(h.multigrid, h.matrix, h.b, h.x);
}

void precondition(HypreObjects& h) {
    HYPRE_StructVectorSetConstantValues(h.z, 0.0);
    HYPRE_StructPFMGSolve(h.multigrid, h.matrix, h.r, h.z);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Builds with the leak checker: MPI keeps what it set up for the life of the process, in its own
// libraries and the modules it loads.
// Some of those modules are built without frame pointers: the slow unwinder still finds the
// library an allocation came from.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libmpi.so\nleak:libopen-pal.so\nleak:libopen-rte.so\nleak:libpmix.so\nleak:libhwloc.so\n"
           "leak:libevent\nleak:/openmpi/\nleak:libHYPRE\n";
}
#endif

namespace {

StructuredSolution solveWithHypre(const StructuredSystem& system, const StructuredSolveControls& controls) {
    StructuredSolution solution;
    if (system.cells() == 0) {
        solution.status = StructuredSolveStatus::Converged;
        return solution;
    }
    startLibraries();
    HypreObjects h;
    setUp(system, h);

    const double bNorm = std::sqrt(dot(h.b, h.b));
    hypre_StructCopy(h.b, h.r);  // x = 0, so r = b
    bool cancelled = false;
    if (bNorm > 0) {
        precondition(h);
        hypre_StructCopy(h.z, h.p);
        double gamma = dot(h.r, h.z);
        while (solution.iterations < controls.maxIterations) {
            HYPRE_StructMatrixMatvec(1.0, h.matrix, h.p, 0.0, h.q);
            const double alpha = gamma / dot(h.p, h.q);
            hypre_StructAxpy(alpha, h.p, h.x);
            hypre_StructAxpy(-alpha, h.q, h.r);
            if (iterationEndsSolve(solution, std::sqrt(dot(h.r, h.r)) / bNorm, controls, cancelled)) break;
            precondition(h);
            const double gammaNext = dot(h.r, h.z);
            hypre_StructScale(gammaNext / gamma, h.p);
            hypre_StructAxpy(1.0, h.z, h.p);
            gamma = gammaNext;
        }
    }
    if (!settleSolveStatus(solution, cancelled, controls)) return solution;
    solution.values.resize(system.cells());
    std::array<HYPRE_Int, 3> lower{0, 0, 0}, upper{system.nx - 1, system.ny - 1, system.nz - 1};
    HYPRE_StructVectorGetBoxValues(h.x, lower.data(), upper.data(), solution.values.data());
    return solution;
}

}  // namespace

bool iterationEndsSolve(StructuredSolution& solution, double relativeResidual,
                        const StructuredSolveControls& controls, bool& cancelled) {
    ++solution.iterations;
    solution.relativeResidual = relativeResidual;
    const bool keepGoing =
        !controls.iterationDone || controls.iterationDone(solution.iterations, solution.relativeResidual);
    cancelled = !keepGoing || (controls.cancel != nullptr && controls.cancel->load());
    return cancelled || solution.relativeResidual <= controls.relativeResidual;
}

bool settleSolveStatus(StructuredSolution& solution, bool cancelled,
                       const StructuredSolveControls& controls) {
    if (cancelled) {
        solution.status = StructuredSolveStatus::Cancelled;
        return false;
    }
    solution.status = solution.relativeResidual <= controls.relativeResidual
                          ? StructuredSolveStatus::Converged
                          : StructuredSolveStatus::NotConverged;
    return true;
}

StructuredSolution solveStructured(const StructuredSystem& system, const StructuredSolveControls& controls) {
    if (controls.solver == StructuredSolver::HyprePfmg) return solveWithHypre(system, controls);
    return solveStructuredMultigrid(system, controls);
}

}  // namespace radon
