// Times the plain and the fast relaxation sweep on the large slabs and the defaults of both models.
//
//   relaxation_bench [--sweeps N] [--full] [--case TEXT]
//
// --sweeps N   sweeps timed per kernel from the initial state (default 200)
// --full       also runs the plain loop to the stop rule instead of projecting its run time
// --case TEXT  only the cases whose name contains TEXT
//
// RADON_THREADS sets "all threads" (default: the machine's cores).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "bench_cases.h"
#include "relaxation.h"

namespace radon::bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using Sweep = std::function<bool(PressureField&, const TopLayerMask&)>;

// Seconds per sweep over `sweeps` sweeps from the initial state; leaves the field swept.
double timeSweeps(const BenchCase& c, const Sweep& sweep, int sweeps, PressureField& field) {
    c.initialise(field);
    const TopLayerMask mask = c.mask();
    const auto start = Clock::now();
    for (int i = 0; i < sweeps; ++i) sweep(field, mask);
    return secondsSince(start) / sweeps;
}

struct RunResult {
    int sweeps = 0;
    float flowIn = 0, flowOut = 0;
    double seconds = 0;      // whole run
    double flowSeconds = 0;  // of which flow balance and efficiency count
};

// A whole run: sweeps until the model's stop rule holds, with the flow balance after each sweep.
RunResult runToStop(const BenchCase& c, const Sweep& sweep) {
    PressureField field;
    c.initialise(field);
    const TopLayerMask mask = c.mask();
    RunResult result;
    const auto start = Clock::now();
    for (;;) {
        ++result.sweeps;
        sweep(field, mask);
        const auto flowStart = Clock::now();
        result.flowIn = boundaryInflow(field, c.faceFactor, c.faceArea);
        result.flowOut = c.flowOut(field);
        volatile int count = countTopCellsAtOrBelow(field, -4.0f);
        (void)count;
        result.flowSeconds += secondsSince(flowStart);
        if (c.stops(result.flowIn, result.flowOut)) break;
    }
    result.seconds = secondsSince(start);
    return result;
}

bool sameValues(const PressureField& a, const PressureField& b) {
    return a.values().size() == b.values().size() &&
           std::memcmp(a.values().data(), b.values().data(), a.values().size() * sizeof(float)) == 0;
}

struct Options {
    int sweeps = 200;
    bool fullReference = false;
    std::string filter;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sweeps" && i + 1 < argc) {
            options.sweeps = std::atoi(argv[++i]);
            if (options.sweeps < 1) return false;
        } else if (arg == "--full") {
            options.fullReference = true;
        } else if (arg == "--case" && i + 1 < argc) {
            options.filter = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

int runBench(const Options& options) {
    const int all = relaxationThreads();
    std::printf("cores: %u, all threads: %d, sweeps timed per kernel: %d\n\n",
                std::thread::hardware_concurrency(), all, options.sweeps);
    const Sweep plain = [](PressureField& f, const TopLayerMask& m) { return relaxSweepReference(f, m); };
    const Sweep oneThread = [](PressureField& f, const TopLayerMask& m) {
        return relaxSweepThreads(f, m, nullptr, 1);
    };
    const Sweep allThreads = [all](PressureField& f, const TopLayerMask& m) {
        return relaxSweepThreads(f, m, nullptr, all);
    };
    const Sweep chosen = [](PressureField& f, const TopLayerMask& m) { return relaxSweep(f, m); };
    bool allSame = true;
    for (const BenchCase& c : standardCases()) {
        if (c.name.find(options.filter) == std::string::npos) continue;
        PressureField plainField, fastField;
        const double plainSweep = timeSweeps(c, plain, options.sweeps, plainField);
        const double oneSweep = timeSweeps(c, oneThread, options.sweeps, fastField);
        bool same = sameValues(plainField, fastField);
        const double allSweep = timeSweeps(c, allThreads, options.sweeps, fastField);
        same = same && sameValues(plainField, fastField);
        const double chosenSweep = timeSweeps(c, chosen, options.sweeps, fastField);
        same = same && sameValues(plainField, fastField);
        allSame = allSame && same;

        const RunResult one = runToStop(c, oneThread);
        const RunResult many = runToStop(c, allThreads);
        const RunResult models = runToStop(c, chosen);
        RunResult reference;
        if (options.fullReference) {
            reference = runToStop(c, plain);
        } else {  // the plain sweeps of the run, plus the same flow balance as the fast run
            reference.sweeps = one.sweeps;
            reference.seconds = plainSweep * one.sweeps + one.flowSeconds;
        }
        const bool sameRun =
            one.sweeps == many.sweeps && one.sweeps == models.sweeps && one.flowIn == many.flowIn &&
            one.flowOut == many.flowOut &&
            (!options.fullReference || (reference.sweeps == one.sweeps && reference.flowIn == one.flowIn &&
                                        reference.flowOut == one.flowOut));
        allSame = allSame && sameRun;

        std::printf("%s: %d x %d x %d = %zu cells, %d sweeps to the stop rule\n", c.name.c_str(), c.depth,
                    c.width, c.length, static_cast<std::size_t>(c.depth) * c.width * c.length, one.sweeps);
        std::printf(
            "  per sweep:  plain %9.1f us   fast 1 thread %8.1f us (x%.1f)   fast %d threads %8.1f us "
            "(x%.1f)   relaxSweep %8.1f us (x%.1f)\n",
            plainSweep * 1e6, oneSweep * 1e6, plainSweep / oneSweep, all, allSweep * 1e6,
            plainSweep / allSweep, chosenSweep * 1e6, plainSweep / chosenSweep);
        std::printf(
            "  whole run:  plain %8.3f s%s   fast 1 thread %7.3f s (x%.1f)   fast %d threads %7.3f s "
            "(x%.1f)   relaxSweep %7.3f s (x%.1f)\n",
            reference.seconds, options.fullReference ? "" : " (projected)", one.seconds,
            reference.seconds / one.seconds, all, many.seconds, reference.seconds / many.seconds,
            models.seconds, reference.seconds / models.seconds);
        std::printf("  flow balance per sweep: %.1f us; flow in %g, flow out %g; values %s\n\n",
                    many.flowSeconds / many.sweeps * 1e6, many.flowIn, many.flowOut,
                    same && sameRun ? "identical" : "DIFFER");
    }
    return allSame ? 0 : 1;
}

}  // namespace

}  // namespace radon::bench

int main(int argc, char** argv) {
    radon::bench::Options options;
    if (!radon::bench::parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: relaxation_bench [--sweeps N] [--full] [--case TEXT]\n");
        return 2;
    }
    return radon::bench::runBench(options);
}
