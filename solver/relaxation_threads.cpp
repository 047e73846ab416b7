#include "solver/relaxation_threads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "solver/relaxation.h"
#include "solver/relaxation_pool.h"

namespace radon {

namespace {

// Blocks with fewer cells than this per thread are not split further: waking threads and handing
// diagonals between them would cost more than it saves.
constexpr std::size_t kCellsPerThread = 8000;

// Each count is timed this often before the choice settles.
constexpr int kFirstTries = 2;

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
    const std::size_t bySize = std::max<std::size_t>(1, cells / kCellsPerThread);
    const int most = threadLimit > 0 ? std::min(threadLimit, relaxationThreads()) : relaxationThreads();
    return static_cast<int>(std::min<std::size_t>(bySize, static_cast<std::size_t>(most)));
}

ThreadChoice& ThreadChoice::ofThisThread() {
    thread_local ThreadChoice choice;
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

std::size_t ThreadChoice::Runs::fastest() const {
    std::size_t best = current;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (c.tries > 0 && (candidates[best].tries == 0 || c.seconds < candidates[best].seconds)) best = i;
    }
    return best;
}

std::size_t ThreadChoice::Runs::untried() const {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].tries < kFirstTries) return i;
        // Counts are tried from the fewest threads up, and no further than the first that was not
        // faster than all those before it (on a busy machine trying many threads costs most).
        const bool faster =
            std::all_of(candidates.begin(), candidates.begin() + static_cast<long>(i),
                        [this, i](const Candidate& c) { return candidates[i].seconds < c.seconds; });
        if (!faster) break;
    }
    return candidates.size();
}

int ThreadChoice::trialSweeps(const Candidate& c) const {
    const int most = long_.candidates.back().threads;
    return std::max(kShortestTrial, kTrialSweeps * c.threads / most);
}

int ThreadChoice::threadsFor(std::size_t cells, int sweeps) {
    if (cells != cells_ || limit_ != threadLimit || short_.candidates.empty()) startBlock(cells);
    lastLong_ = sweeps >= kLongRun;
    Runs& runs = lastLong_ ? long_ : short_;
    last_ = &runs;
    runs.trying = false;
    const std::size_t untried = runs.untried();
    if (untried < runs.candidates.size()) {
        runs.current = untried;
        runs.trying = true;
        return runs.candidates[runs.current].threads;
    }
    runs.current = runs.fastest();
    if (runs.nextTrial == runs.current) runs.nextTrial = (runs.nextTrial + 1) % runs.candidates.size();
    const Candidate& other = runs.candidates[runs.nextTrial];
    const double perSweep = other.tries > 0 ? other.seconds : runs.candidates[runs.current].seconds;
    const double trialCost = perSweep * (lastLong_ ? trialSweeps(other) : sweeps);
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
    return std::min(sweeps, trialSweeps(last_->candidates[last_->current]));
}

void ThreadChoice::sweptIn(double seconds, int sweeps) {
    Runs& runs = *last_;
    if (runs.candidates.empty() || sweeps <= 0) return;
    if (lastLong_ && sweeps < std::min(kLongRun, trialSweeps(runs.candidates[runs.current]))) return;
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
    return last_->candidates.empty() ? 1 : last_->candidates[last_->fastest()].threads;
}

void ThreadChoice::swept(std::size_t cells, int threads) {
    lastCells_ = cells;
    lastThreads_ = threads;
}

int ThreadChoice::threadsOfLastSweep(std::size_t cells) const {
    return cells == lastCells_ ? lastThreads_ : threadsForCells(cells);
}

}  // namespace radon
