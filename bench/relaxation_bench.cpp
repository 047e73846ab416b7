// Times the plain loop, the fast sweep on one thread and on all cores, one sweep at a time and with
// sweeps in flight together, and whole runs as the models run them, on the large slabs and the
// defaults of both models, against a measured roof of the exact update.
//
//   relaxation_bench [--sweeps N] [--full] [--case TEXT]
//
// --sweeps N   sweeps timed per kernel from the initial state (default 200)
// --full       runs the plain loop to the stop rule instead of projecting its run time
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
#include "bench/relaxation_roof.h"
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

// A whole run with the plain loop: sweeps until the model's stop rule holds, with the flow balance
// after each sweep.
RunResult plainRun(const BenchCase& c) {
    PressureField field;
    c.initialise(field);
    const TopLayerMask mask = c.mask();
    RunResult result;
    const auto start = Clock::now();
    for (;;) {
        ++result.sweeps;
        relaxSweepReference(field, mask);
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

// A whole run as the models run it on a terminal, whose progress screen shows a pass every 30 ms:
// the model's own analysis (threads 0: as many as the run times fastest), or the same run on a
// fixed number of threads. Leaves the field of the run.
RunResult modelRun(const BenchCase& c, int threads, PressureField& field) {
    Clock::time_point lastShown = Clock::now();
    const auto passSeen = [&lastShown] { return Clock::now() - lastShown >= std::chrono::milliseconds(30); };
    RunResult result;
    std::optional<FlowSummary> summary;
    const auto start = Clock::now();
    if (threads == 0) {
        BenchWatch watch;
        watch.passSeen = passSeen;
        watch.passStarted = [&lastShown] { lastShown = Clock::now(); };
        watch.times = &result.times;
        summary = c.analyse(field, watch);
    } else {
        c.initialise(field);
        RelaxationRun run;
        run.faceFactor = c.faceFactor;
        run.faceArea = c.faceArea;
        run.threads = threads;
        run.flowOut = [&c](const PressureField& cells) { return c.flowOut(cells); };
        run.passSeen = passSeen;
        run.passStarted = [&lastShown](const FlowSummary&) {
            lastShown = Clock::now();
            return true;
        };
        summary = runRelaxation(field, c.mask(), run, nullptr, &result.times);
    }
    result.seconds = secondsSince(start);
    if (summary) {
        result.sweeps = static_cast<int>(summary->counter);
        result.flowIn = summary->flowIn;
        result.flowOut = summary->flowOut;
    }
    return result;
}

// Seconds of one flow balance of the field, as the runs work it out.
double balanceSeconds(const BenchCase& c, const PressureField& field) {
    constexpr int kBalances = 20;
    const auto start = Clock::now();
    for (int i = 0; i < kBalances; ++i) {
        volatile float in = boundaryInflow(field, c.faceFactor, c.faceArea);
        volatile float out = c.flowOut(field);
        volatile int count = countTopCellsAtOrBelow(field, -4.0f);
        (void)in, (void)out, (void)count;
    }
    return secondsSince(start) / kBalances;
}

// The cells a sweep updates: the inner cells but the fixed ones.
double updatesPerSweep(const BenchCase& c) {
    const TopLayerMask mask = c.mask();
    double fixed = 0;
    for (int l = 2; l <= c.length - 1; ++l)
        for (int w = 2; w <= c.width - 1; ++w) fixed += mask.isFixed(w, l) ? 1 : 0;
    return static_cast<double>(c.depth - 1) * (c.width - 2) * (c.length - 2) - fixed;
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
    // s per sweep: the plain loop, the portable and the fastest kernel on one thread, all threads
    // one sweep at a time, and all threads with the sweeps in flight together
    double plainSweep = 0, portableSweep = 0, oneSweep = 0, allSweep = 0, inFlightSweep = 0;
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
    {
        c.initialise(fastField);
        const auto start = Clock::now();
        const int swept = relaxSweepsThreads(fastField, c.mask(), options.sweeps, nullptr, nullptr, all);
        r.inFlightSweep = secondsSince(start) / options.sweeps;
        r.identical = r.identical && swept == options.sweeps && sameValues(plainField, fastField);
    }
    PressureField oneEnd, allEnd, chosenEnd;
    r.one = modelRun(c, 1, oneEnd);
    r.all = modelRun(c, all, allEnd);
    r.chosen = modelRun(c, 0, chosenEnd);
    r.identical = r.identical && sameValues(oneEnd, allEnd) && sameValues(oneEnd, chosenEnd);
    r.plainMeasured = options.fullReference;
    if (options.fullReference) {
        r.plain = plainRun(c);
    } else {  // the plain sweeps of the run, each with its flow balance
        r.plain.sweeps = r.one.sweeps;
        r.plain.flowIn = r.one.flowIn;
        r.plain.flowOut = r.one.flowOut;
        r.plain.seconds = (r.plainSweep + balanceSeconds(c, oneEnd)) * r.one.sweeps;
    }
    for (const RunResult* run : {&r.all, &r.chosen, &r.plain})
        r.identical = r.identical && run->sweeps == r.one.sweeps && run->flowIn == r.one.flowIn &&
                      run->flowOut == r.one.flowOut;
    return r;
}

// Updates per second of the sweeps of a run (its time between sweeps left out).
double sweepRate(const CaseResult& r, const RunResult& run) {
    return updatesPerSweep(*r.c) * run.sweeps / (run.seconds - run.times.betweenSweeps);
}

std::vector<BenchCase> benchCases() {
    std::vector<BenchCase> cases = standardCases();
    cases.push_back(axialMatCase("mat, 150 ft x 150 ft, 30 cm mat", 150, 150, 30, 75, 60, 400));
    return cases;
}

int runBench(const Options& options) {
    const int all = relaxationThreads();
    std::vector<CaseResult> results;
    const std::vector<BenchCase> cases = benchCases();
    for (const BenchCase& c : cases)
        if (c.name.find(options.filter) != std::string::npos) results.push_back(measure(c, options, all));
    const Roof roof = measureRoof(all);

    std::printf("Machine: %u cores; all threads = %d; %d sweeps timed per kernel from the initial state.\n",
                std::thread::hardware_concurrency(), all, options.sweeps);
    std::printf("Roof of the exact update: %.2f G/s on one thread, %.2f G/s on %d threads at once.\n\n",
                roof.oneThread * 1e-9, roof.allThreads * 1e-9, all);
    std::printf("Per sweep (us):\n\n");
    std::printf(
        "| case | cells | plain | portable kernel, 1 thread | 1 thread | %d threads, one sweep at a time | "
        "%d threads, %d sweeps in flight together |\n",
        all, all, options.sweeps);
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const CaseResult& r : results) {
        std::printf("| %s | %zu | %.1f | %.1f (x%.1f) | %.1f (x%.1f) | %.1f (x%.1f) | %.1f (x%.1f) |\n",
                    r.c->name.c_str(), static_cast<std::size_t>(r.c->depth) * r.c->width * r.c->length,
                    r.plainSweep * 1e6, r.portableSweep * 1e6, r.plainSweep / r.portableSweep,
                    r.oneSweep * 1e6, r.plainSweep / r.oneSweep, r.allSweep * 1e6, r.plainSweep / r.allSweep,
                    r.inFlightSweep * 1e6, r.plainSweep / r.inFlightSweep);
    }
    std::printf(
        "\nWhole run to the stop rule as the models run it (s; x: against the plain loop; roof: the\n"
        "sweeps' updates per second against the roof):\n\n");
    std::printf(
        "| case | sweeps | plain loop%s | one thread | all cores (%d threads) | model run (threads it "
        "chooses) | one thread: share of its roof | all cores: share of the roof | model run: share of the "
        "roof | balance share of the model run | sweeps with a balance | sweeps again |\n",
        options.fullReference ? "" : " (projected)", all);
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const CaseResult& r : results) {
        const RelaxationTimes& t = r.chosen.times;
        const double oneRate = sweepRate(r, r.one), allRate = sweepRate(r, r.all),
                     chosenRate = sweepRate(r, r.chosen);
        std::printf(
            "| %s | %d | %.3f | %.3f (x%.1f) | %.3f (x%.1f) | %.3f (x%.1f) | %.2f G/s, %.0f %% | %.2f G/s, "
            "%.0f %% | %.2f G/s, %.0f %% | %.2f %% | %d | %d |\n",
            r.c->name.c_str(), r.one.sweeps, r.plain.seconds, r.one.seconds, r.plain.seconds / r.one.seconds,
            r.all.seconds, r.plain.seconds / r.all.seconds, r.chosen.seconds,
            r.plain.seconds / r.chosen.seconds, oneRate * 1e-9, oneRate / roof.oneThread * 100,
            allRate * 1e-9, allRate / roof.allThreads * 100, chosenRate * 1e-9,
            chosenRate / roof.allThreads * 100, t.betweenSweeps / r.chosen.seconds * 100, t.balances,
            t.sweepsAgain);
    }
    bool identical = true;
    for (const CaseResult& r : results) identical = identical && r.identical;
    std::printf("\nFields, sweep counts and flows of the plain loop and the fast sweeps: %s\n",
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
