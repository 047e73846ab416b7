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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_cases.h"
#include "solver/relaxation.h"
#include "solver/relaxation_run.h"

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
    RelaxationTimes times;   // of a model run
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

// A whole analysis as the models run it on a terminal, whose progress screen shows a pass every
// 30 ms.
RunResult modelRun(const BenchCase& c) {
    PressureField field;
    Clock::time_point lastShown = Clock::now();
    RunResult result;
    BenchWatch watch;
    watch.passSeen = [&lastShown] { return Clock::now() - lastShown >= std::chrono::milliseconds(30); };
    watch.passStarted = [&lastShown] { lastShown = Clock::now(); };
    watch.times = &result.times;
    const auto start = Clock::now();
    const std::optional<FlowSummary> summary = c.analyse(field, watch);
    result.seconds = secondsSince(start);
    if (summary) {
        result.sweeps = static_cast<int>(summary->counter);
        result.flowIn = summary->flowIn;
        result.flowOut = summary->flowOut;
    }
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

struct CaseResult {
    const BenchCase* c = nullptr;
    double plainSweep = 0, portableSweep = 0, oneSweep = 0, allSweep = 0, chosenSweep = 0;  // s per sweep
    RunResult plain, one, all, chosen;
    bool plainMeasured = false;
    bool identical = true;
};

CaseResult measure(const BenchCase& c, const Options& options, int all) {
    const Sweep plain = [](PressureField& f, const TopLayerMask& m) { return relaxSweepReference(f, m); };
    const Sweep oneThread = [](PressureField& f, const TopLayerMask& m) {
        return relaxSweepThreads(f, m, nullptr, 1);
    };
    const Sweep allThreads = [all](PressureField& f, const TopLayerMask& m) {
        return relaxSweepThreads(f, m, nullptr, all);
    };
    const Sweep chosen = [](PressureField& f, const TopLayerMask& m) { return relaxSweep(f, m); };
    CaseResult r;
    r.c = &c;
    PressureField plainField, fastField;
    r.plainSweep = timeSweeps(c, plain, options.sweeps, plainField);
    useSweepKernel(SweepKernel::Portable);
    r.portableSweep = timeSweeps(c, oneThread, options.sweeps, fastField);
    useSweepKernel(SweepKernel::Fastest);
    r.identical = sameValues(plainField, fastField);
    r.oneSweep = timeSweeps(c, oneThread, options.sweeps, fastField);
    r.identical = r.identical && sameValues(plainField, fastField);
    r.allSweep = timeSweeps(c, allThreads, options.sweeps, fastField);
    r.identical = r.identical && sameValues(plainField, fastField);
    r.chosenSweep = timeSweeps(c, chosen, options.sweeps, fastField);
    r.identical = r.identical && sameValues(plainField, fastField);
    r.one = runToStop(c, oneThread);
    r.all = runToStop(c, allThreads);
    r.chosen = modelRun(c);
    r.plainMeasured = options.fullReference;
    if (options.fullReference) {
        r.plain = runToStop(c, plain);
    } else {  // the plain sweeps of the run, plus the same flow balance as the fast run on one thread
        r.plain.sweeps = r.one.sweeps;
        r.plain.flowIn = r.one.flowIn;
        r.plain.flowOut = r.one.flowOut;
        r.plain.seconds = r.plainSweep * r.one.sweeps + r.one.flowSeconds;
    }
    for (const RunResult* run : {&r.all, &r.chosen, &r.plain})
        r.identical = r.identical && run->sweeps == r.one.sweeps && run->flowIn == r.one.flowIn &&
                      run->flowOut == r.one.flowOut;
    return r;
}

int runBench(const Options& options) {
    const int all = relaxationThreads();
    std::vector<CaseResult> results;
    const std::vector<BenchCase> cases = standardCases();
    for (const BenchCase& c : cases)
        if (c.name.find(options.filter) != std::string::npos) results.push_back(measure(c, options, all));

    std::printf("Machine: %u cores; all threads = %d; %d sweeps timed per kernel from the initial state.\n\n",
                std::thread::hardware_concurrency(), all, options.sweeps);
    std::printf("Per sweep (us):\n\n");
    std::printf(
        "| case | cells | plain | fast, portable kernel, 1 thread | fast, 1 thread | fast, %d threads | "
        "relaxSweep "
        "|\n",
        all);
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const CaseResult& r : results) {
        std::printf("| %s | %zu | %.1f | %.1f (x%.1f) | %.1f (x%.1f) | %.1f (x%.1f) | %.1f (x%.1f) |\n",
                    r.c->name.c_str(), static_cast<std::size_t>(r.c->depth) * r.c->width * r.c->length,
                    r.plainSweep * 1e6, r.portableSweep * 1e6, r.plainSweep / r.portableSweep,
                    r.oneSweep * 1e6, r.plainSweep / r.oneSweep, r.allSweep * 1e6, r.plainSweep / r.allSweep,
                    r.chosenSweep * 1e6, r.plainSweep / r.chosenSweep);
    }
    std::printf("\nWhole run to the stop rule, flow balance included (s):\n\n");
    std::printf(
        "| case | sweeps | plain%s | fast, 1 thread | fast, %d threads | model run | flow balance per sweep "
        "| balance share of the model run | sweeps with a balance | sweeps again |\n",
        options.fullReference ? "" : " (projected)", all);
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const CaseResult& r : results) {
        const RelaxationTimes& t = r.chosen.times;
        std::printf(
            "| %s | %d | %.3f | %.3f (x%.1f) | %.3f (x%.1f) | %.3f (x%.1f) | %.1f us | %.2f %% | %d | %d |\n",
            r.c->name.c_str(), r.one.sweeps, r.plain.seconds, r.one.seconds, r.plain.seconds / r.one.seconds,
            r.all.seconds, r.plain.seconds / r.all.seconds, r.chosen.seconds,
            r.plain.seconds / r.chosen.seconds, r.one.flowSeconds / r.one.sweeps * 1e6,
            t.betweenSweeps / r.chosen.seconds * 100, t.balances, t.sweepsAgain);
    }
    bool identical = true;
    for (const CaseResult& r : results) identical = identical && r.identical;
    std::printf("\nFields, sweep counts and flows of the plain and the fast kernel: %s\n",
                identical ? "identical" : "DIFFERENT");
    return identical ? 0 : 1;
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
