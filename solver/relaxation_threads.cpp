#include "solver/relaxation_threads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "solver/free_cores.h"
#include "solver/relaxation.h"
#include "solver/relaxation_pool.h"

namespace radon {

namespace {

// Blocks with fewer cells than this per thread are not split further: waking threads and handing
// diagonals between them would cost more than it saves.
constexpr std::size_t kCellsPerThread = 8000;

// Each count is timed this often before the choice settles.
constexpr int kFirstTries = 2;

// A count whose time per sweep is within this factor of the fastest's, timed on a few sweeps,
// may well be the faster on a whole call.
constexpr double kContender = 4;

// The first tries go up in threads until this many counts in a row were no faster.
constexpr int kNotFasterInARow = 2;

// Another count is tried once the fastest has run this many times as long as trying it will take.
constexpr double kTrialEvery = 30;

// A new time counts this much against the kept one (sweep times scatter from one to the next).
constexpr double kNewTimeWeight = 0.25;

// Runs of fewer sweeps are short (see ThreadChoice).
constexpr int kLongRun = 8;

// A count being tried runs this many sweeps when it is the most threads, fewer for fewer threads
// (which lose less to starting and finishing), but at least kShortestTrial.
constexpr int kTrialSweeps = 8;
constexpr int kShortestTrial = 2;

int threadsFromEnvironment() {
    if (const char* text = std::getenv("RADON_THREADS")) {
        char* end = nullptr;
        const long count = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && count > 0) return static_cast<int>(std::min(count, 1024L));
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int relaxationThreads() {
    static const int threads = threadsFromEnvironment();
    return threads;
}

namespace {

thread_local int threadLimit = 0;

}  // namespace

void limitThreadsOfThisThread(int most) {
    threadLimit = std::max(0, most);
}

int threadLimitOfThisThread() {
    return threadLimit;
}

int threadsForCells(std::size_t cells) {
    return threadsForCells(cells, kCellsPerThread);
}

int threadsForCells(std::size_t cells, std::size_t cellsPerThread) {
    const std::size_t bySize = std::max<std::size_t>(1, cells / cellsPerThread);
    const int most = threadLimit > 0 ? std::min(threadLimit, relaxationThreads()) : relaxationThreads();
    return static_cast<int>(std::min<std::size_t>(bySize, static_cast<std::size_t>(most)));
}

ThreadChoice& ThreadChoice::ofThisThread() {
    thread_local ThreadChoice choice(
        [](int most) { return FreeCores::shared().threads(most, WorkerPool::shared().awakeWorkers()); });
    return choice;
}

void ThreadChoice::startBlock(std::size_t cells) {
    cells_ = cells;
    limit_ = threadLimit;
    const int most = WorkerPool::shared().reserve(threadsForCells(cells));
    for (Runs* runs : {&short_, &long_}) {
        *runs = Runs{};
        for (int threads = 1; threads < most; threads *= 2) runs->candidates.push_back({threads});
        runs->candidates.push_back({most});
        runs->current = runs->candidates.size() - 1;
    }
}

std::size_t ThreadChoice::Runs::fastest(int free) const {
    // The counts go up from one thread, which is always free.
    std::size_t best = 0;
    for (std::size_t i = 0; i < candidates.size() && candidates[i].threads <= free; ++i) {
        const Candidate& c = candidates[i];
        if (c.tries > 0 && (candidates[best].tries == 0 || c.seconds < candidates[best].seconds)) best = i;
    }
    return best;
}

std::size_t ThreadChoice::Runs::untried(int free) const {
    int notFaster = 0;
    for (std::size_t i = 0; i < candidates.size() && candidates[i].threads <= free; ++i) {
        if (candidates[i].tries < kFirstTries) return i;
        // Counts are tried from the fewest threads up, and no further than the second in a row
        // that was not faster than all those before it (on a busy machine trying many threads
        // costs most). One count alone can be slow where the next is fast again: the blocks of
        // 8 threads may just be too wide for one band where those of 15 are not.
        const bool faster =
            std::all_of(candidates.begin(), candidates.begin() + static_cast<long>(i),
                        [this, i](const Candidate& c) { return candidates[i].seconds < c.seconds; });
        notFaster = faster ? 0 : notFaster + 1;
        if (notFaster == kNotFasterInARow) break;
    }
    return candidates.size();
}

std::size_t ThreadChoice::Runs::trialFrom(std::size_t start, int free) const {
    for (std::size_t looked = 0; looked < candidates.size(); ++looked) {
        const std::size_t i = (start + looked) % candidates.size();
        if (i != current && candidates[i].threads <= free) return i;
    }
    return current;
}

std::size_t ThreadChoice::Runs::fastestBesides(std::size_t other) const {
    std::size_t best = candidates.size();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (i != other && c.tries > 0 && (best == candidates.size() || c.seconds < candidates[best].seconds))
            best = i;
    }
    return best;
}

int ThreadChoice::trialSweeps(const Runs& runs, std::size_t tried, int sweeps) const {
    // A count with more threads than the fastest is timed on a whole call, as the fastest was:
    // a few sweeps would mostly time waking its threads and filling and draining the pipeline
    // of sweeps in flight, which a whole call spreads over many sweeps. But a count that was far
    // slower when last timed (the cores were busy) is first looked at on a few sweeps, which cost
    // little should it still be slow. Fewer threads lose little to starting and are timed on a
    // few sweeps (the slower they are the fewer).
    const std::size_t best = runs.fastestBesides(tried);
    if (best < runs.candidates.size()) {
        const Candidate& candidate = runs.candidates[tried];
        const Candidate& fastest = runs.candidates[best];
        const bool contender = candidate.tries == 0 || candidate.seconds <= kContender * fastest.seconds;
        if (candidate.threads > fastest.threads && contender) return sweeps;
    }
    const int most = long_.candidates.back().threads;
    return std::min(sweeps, std::max(kShortestTrial, kTrialSweeps * runs.candidates[tried].threads / most));
}

int ThreadChoice::threadsFor(std::size_t cells, int sweeps) {
    if (cells != cells_ || limit_ != threadLimit || short_.candidates.empty()) startBlock(cells);
    lastLong_ = sweeps >= kLongRun;
    Runs& runs = lastLong_ ? long_ : short_;
    last_ = &runs;
    runs.trying = false;
    const int most = runs.candidates.back().threads;
    free_ = freeThreads_ ? std::clamp(freeThreads_(most), 1, most) : most;
    const std::size_t untried = runs.untried(free_);
    if (untried < runs.candidates.size()) {
        runs.current = untried;
        runs.trying = true;
        return runs.candidates[runs.current].threads;
    }
    runs.current = runs.fastest(free_);
    runs.nextTrial = runs.trialFrom(runs.nextTrial, free_);
    const Candidate& other = runs.candidates[runs.nextTrial];
    const double perSweep = other.tries > 0 ? other.seconds : runs.candidates[runs.current].seconds;
    const double trialCost = perSweep * (lastLong_ ? trialSweeps(runs, runs.nextTrial, sweeps) : sweeps);
    if (runs.nextTrial != runs.current && runs.sinceTrial >= kTrialEvery * trialCost) {
        runs.current = runs.nextTrial;
        runs.trying = true;
        runs.sinceTrial = 0;
        runs.nextTrial = (runs.nextTrial + 1) % runs.candidates.size();
    }
    return runs.candidates[runs.current].threads;
}

int ThreadChoice::sweepsToRun(int sweeps) const {
    if (!lastLong_ || !last_->trying) return sweeps;
    return trialSweeps(*last_, last_->current, sweeps);
}

void ThreadChoice::sweptIn(double seconds, int sweeps) {
    Runs& runs = *last_;
    if (runs.candidates.empty() || sweeps <= 0) return;
    if (lastLong_ && sweeps < std::min(kLongRun, trialSweeps(runs, runs.current, kLongRun))) return;
    Candidate& c = runs.candidates[runs.current];
    const double perSweep = seconds / sweeps;
    if (c.tries == 0 || (runs.trying && c.tries >= kFirstTries)) {
        c.seconds = perSweep;
    } else if (c.tries < kFirstTries) {
        c.seconds = std::min(c.seconds, perSweep);
    } else {
        c.seconds = (1 - kNewTimeWeight) * c.seconds + kNewTimeWeight * perSweep;
    }
    ++c.tries;
    if (!runs.trying) runs.sinceTrial += seconds;
}

int ThreadChoice::fastestThreads() const {
    return last_->candidates.empty() ? 1 : last_->candidates[last_->fastest(free_)].threads;
}

void ThreadChoice::swept(std::size_t cells, int threads) {
    lastCells_ = cells;
    lastThreads_ = threads;
}

int ThreadChoice::threadsOfLastSweep(std::size_t cells) const {
    return cells == lastCells_ ? lastThreads_ : threadsForCells(cells);
}

}  // namespace radon
