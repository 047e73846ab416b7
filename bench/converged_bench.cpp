// The converged solver against the relaxation (the exact run) on the models' cases, side by side,
// and the converged solver alone on a 300 ft x 300 ft slab; the converged solve both by our own
// multigrid (the one the runs use) and by hypre's PFMG, the library candidate.
//
//   converged_bench [--case TEXT] [--no-exact] [--no-hypre]
//
// --case TEXT  only the cases whose name contains TEXT
// --no-exact   leave out the relaxation runs
// --no-hypre   leave out hypre's solve
//
// Each run (the exact one and ours together, then hypre's) takes a child process of its own, so
// that its peak memory is its own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "model/converged_run.h"
#include "model/mat_inputs.h"
#include "model/mat_model.h"
#include "model/pit_grid.h"
#include "model/pit_inputs.h"
#include "model/pit_model.h"
#include "solver/relaxation.h"

namespace radon::bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One row of the table. The flag mat decides which of the two input sets is read: pit when it is
// false, matInputs when it is true; the other keeps its initial value and is ignored.
struct ConvergedCase {
    std::string name;
    bool mat = false;
    PitInputs pit;
    MatInputs matInputs;
    bool exact = true;  // also the relaxation run
};

// Starts from the model's defaults and overrides the slab, the radius and the first suction point,
// which goes to the middle of the square slab: a slab of 50 puts it at 25, 25.
ConvergedCase pitCase(const std::string& name, float slab, float radius) {
    ConvergedCase c;
    c.name = name;
    c.pit = defaultPitInputs();
    c.pit.slabLength = c.pit.slabWidth = slab;
    c.pit.pitRadius = radius;
    c.pit.suctionX[0] = c.pit.suctionY[0] = slab / 2;
    return c;
}

// Only the first mat's length and distance are set; whatever else the defaults hold stays in
// force.
ConvergedCase matCase(const std::string& name, float slab, float matWidth, float matLength, float distance,
                      bool exact) {
    ConvergedCase c;
    c.name = name;
    c.mat = true;
    c.matInputs = defaultMatInputs();
    c.matInputs.slabLength = c.matInputs.slabWidth = slab;
    c.matInputs.matWidth = matWidth;
    c.matInputs.matLength[0] = matLength;
    c.matInputs.matDistance[0] = distance;
    c.exact = exact;
    return c;
}

std::vector<ConvergedCase> cases() {
    return {
        pitCase("pit, defaults (50 ft, 46 cm pit)", 50, 46),
        pitCase("pit, 75 ft x 75 ft, 30 cm pit", 75, 30),
        matCase("mat, defaults (50 ft, 48 cm mat)", 50, 48, 25, 20, true),
        matCase("mat, 100 ft x 100 ft, 30 cm mat", 100, 30, 50, 40, true),
        matCase("mat, 150 ft x 150 ft, 30 cm mat", 150, 30, 75, 60, true),
        matCase("mat, 300 ft x 300 ft, 30 cm mat", 300, 30, 150, 120, false),
    };
}

// What a child reports back.
struct Figures {
    long long cells = 0;
    // Stays 0 when the relaxation is left out, which is how main knows to print dashes in the
    // exact columns.
    int sweeps = 0;
    double exactSeconds = 0;
    float exactFlowIn = 0, exactFlowOut = 0, exactEfficiency = 0;
    int iterations = 0;
    double residual = 0;
    double convergedSeconds = 0;
    double fixedCellFlow = 0, openFaceFlow = 0;
    float convergedEfficiency = 0;
    float largestDifference = 0;  // Pa, under the slab, exact against converged
    // Not known to the child, which sends 0; the parent fills it in once the child has ended.
    long peakKiB = 0;
};

// Builds the model's grid just for its cell counts. Both solvers get their field from here, so the
// two have the same shape and can be compared cell by cell.
PressureField fieldOf(const ConvergedCase& c) {
    if (!c.mat) {
        const PitGrid grid = setUpPitGrid(c.pit);
        return PressureField(grid.depthCells, grid.widthCells, grid.lengthCells);
    }
    const MatGrid grid = matGridOf(c.matInputs);
    return PressureField(static_cast<int>(grid.nDepth), static_cast<int>(grid.nWidth),
                         static_cast<int>(grid.nLength));
}

// Runs in the child. It does the relaxation first, if wanted, then the converged solve on a fresh
// field, so neither starts from the other's result. Fields are made before the clock starts, but
// the pit grid's setup falls inside the timed span of both solvers.
Figures runCase(const ConvergedCase& c, bool withExact, StructuredSolver solver) {
    Figures f;
    // Left empty unless the relaxation runs; the comparison at the end tests for that.
    PressureField exactField;
    if (withExact && c.exact) {
        exactField = fieldOf(c);
        // Answers no each time, so the timed run is not held up by showing passes.
        const auto noPassSeen = [] { return false; };
        const auto start = Clock::now();
        std::optional<FlowSummary> s;
        if (c.mat) {
            MatRunWatcher watcher;
            watcher.passSeen = noPassSeen;
            s = solveSingleMat(c.matInputs, exactField, watcher);
        } else {
            s = runPitModel(exactField, setUpPitGrid(c.pit), nullptr, nullptr, noPassSeen);
        }
        f.exactSeconds = secondsSince(start);
        f.sweeps = static_cast<int>(s->counter);
        f.exactFlowIn = s->flowIn;
        f.exactFlowOut = s->flowOut;
        f.exactEfficiency = s->efficiency;
    }
    PressureField field = fieldOf(c);
    f.cells = static_cast<long long>(field.cellCount());
    ConvergedControls controls;
    controls.solver = solver;
    const auto start = Clock::now();
    const std::optional<ConvergedRun> run = c.mat ? runMatConverged(c.matInputs, field, controls)
                                                  : runPitConverged(field, setUpPitGrid(c.pit), controls);
    f.convergedSeconds = secondsSince(start);
    f.iterations = run->iterations;
    f.residual = run->relativeResidual;
    f.fixedCellFlow = run->fixedCellFlow;
    f.openFaceFlow = run->openFaceFlow;
    f.convergedEfficiency = run->efficiency;
    // Compares the top layer only, depth 1, over its whole width and length, and keeps the largest
    // absolute gap: gaps of 0.02 and -0.05 give 0.05.
    if (!exactField.values().empty()) {
        for (int w = 1; w <= field.width(); ++w)
            for (int l = 1; l <= field.length(); ++l)
                f.largestDifference =
                    std::max(f.largestDifference, std::fabs(field.at(1, w, l) - exactField.at(1, w, l)));
    }
    return f;
}

// Runs the case in a child; its figures come back through a pipe, its peak memory from wait4.
std::optional<Figures> runInChild(const ConvergedCase& c, bool withExact, StructuredSolver solver) {
    int ends[2];
    // The pipe must exist before the fork, so that parent and child hold the same two ends.
    if (pipe(ends) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const Figures f = runCase(c, withExact, solver);
        // Figures holds plain numbers and no pointers, so its raw bytes mean the same in the
        // parent. It is far smaller than a pipe's atomic write limit, so one write and one read
        // carry it whole.
        const ssize_t written = write(ends[1], &f, sizeof f);
        // _exit skips the flush of stdio buffers. The child inherits any table text the parent has
        // not yet flushed, and a normal exit would print it a second time.
        _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
    }
    // The parent has to drop its own write end before reading. Otherwise a child that died without
    // writing would leave the read waiting for ever, as the pipe would still have a writer.
    close(ends[1]);
    Figures f;
    const ssize_t got = read(ends[0], &f, sizeof f);
    close(ends[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child, whereas getrusage over all children would give
    // the largest peak so far and hide a smaller later one.
    wait4(child, &status, 0, &usage);
    // A short read, a death by signal and a non-zero exit status all count as a failed run.
    if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // Linux gives ru_maxrss in KiB. It covers the child's whole life, so it includes the
    // relaxation where that ran in the same child.
    f.peakKiB = usage.ru_maxrss;
    return f;
}

}  // namespace

}  // namespace radon::bench

// Takes the cases one after another, with at most two children each and never two at once, so the
// timings do not compete for cores. Each case becomes one table row.
int main(int argc, char** argv) {
    using namespace radon::bench;
    using radon::StructuredSolver;
    std::string only;
    bool withExact = true, withHypre = true;
    for (int i = 1; i < argc; ++i) {
        // A --case without a text after it fails this test and ends in the usage message.
        if (std::strcmp(argv[i], "--case") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--no-exact") == 0) {
            withExact = false;
        } else if (std::strcmp(argv[i], "--no-hypre") == 0) {
            withHypre = false;
        } else {
            std::fprintf(stderr, "usage: converged_bench [--case TEXT] [--no-exact] [--no-hypre]\n");
            return 2;
        }
    }
    std::printf(
        "| case | cells | exact: sweeps, s | exact: flow in / out, efficiency | own multigrid: iterations, "
        "s, peak MB | hypre PFMG: iterations, s, peak MB | speed-up of own over exact | converged: flow, "
        "fixed cells / open faces, efficiency | largest difference under the slab (Pa) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const ConvergedCase& c : cases()) {
        // A plain, case-sensitive substring match: "defaults" picks one pit and one mat case.
        if (!only.empty() && c.name.find(only) == std::string::npos) continue;
        const std::optional<Figures> f = runInChild(c, withExact, StructuredSolver::OwnMultigrid);
        if (!f) {
            std::printf("| %s | failed |\n", c.name.c_str());
            continue;
        }
        std::optional<Figures> hypre;
        // Passes false for the exact run, so this child's memory and time are those of hypre's
        // solve without a second relaxation.
        if (withHypre) hypre = runInChild(c, false, StructuredSolver::HyprePfmg);
        // Null both when hypre was left out and when its child failed; either way its column shows
        // a dash.
        const Figures* h = hypre ? &*hypre : nullptr;
        const bool exact = f->sweeps > 0;
        std::printf("| %s | %lld | ", c.name.c_str(), f->cells);
        if (exact) {
            std::printf("%d, %.3f | %.3f / %.3f, %.2f %% | ", f->sweeps, f->exactSeconds, f->exactFlowIn,
                        f->exactFlowOut, f->exactEfficiency);
        } else {
            std::printf("- | - | ");
        }
        std::printf("%d, %.3f, %.0f | ", f->iterations, f->convergedSeconds,
                    static_cast<double>(f->peakKiB) / 1024);
        if (h) {
            std::printf("%d, %.3f, %.0f | ", h->iterations, h->convergedSeconds,
                        static_cast<double>(h->peakKiB) / 1024);
        } else {
            std::printf("- | ");
        }
        if (exact) {
            // Relaxation time over converged time: 12 s against 0.5 s prints x24.0.
            std::printf("x%.1f | ", f->exactSeconds / f->convergedSeconds);
        } else {
            std::printf("- | ");
        }
        std::printf("%.3f / %.3f, %.2f %% | ", f->fixedCellFlow, f->openFaceFlow, f->convergedEfficiency);
        if (exact) {
            std::printf("%.2f |\n", f->largestDifference);
        } else {
            std::printf("- |\n");
        }
        // Both solvers work on the same case, so their flows should agree closely. The tolerance
        // is relative: at a flow of 100, a gap above 0.0001 is reported.
        if (h && std::fabs(h->fixedCellFlow - f->fixedCellFlow) > 1e-6 * std::fabs(f->fixedCellFlow))
            std::printf("(hypre's flow differs: %.6f against %.6f)\n", h->fixedCellFlow, f->fixedCellFlow);
        // Shows each row as soon as its case is done, and leaves the buffer empty for the next
        // fork.
        std::fflush(stdout);
    }
    return 0;
}
