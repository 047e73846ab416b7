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

// Every so many sweeps one other count is timed again.
constexpr long kRetryEvery = 64;

// A new time counts this much against the kept one (sweep times scatter from one to the next).
constexpr double kNewTimeWeight = 0.25;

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
    candidates_.clear();
    sweeps_ = 0;
    const int most = WorkerPool::shared().reserve(threadsForCells(cells));
    for (int threads = 1; threads < most; threads *= 2) candidates_.push_back({threads});
    candidates_.push_back({most});
    current_ = candidates_.size() - 1;
}

std::size_t ThreadChoice::fastest() const {
    std::size_t best = current_;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const Candidate& c = candidates_[i];
        if (c.tries > 0 && (candidates_[best].tries == 0 || c.seconds < candidates_[best].seconds)) best = i;
    }
    return best;
}

int ThreadChoice::threadsFor(std::size_t cells) {
    if (cells != cells_ || limit_ != threadLimit || candidates_.empty()) startBlock(cells);
    ++sweeps_;
    retrying_ = false;
    const auto untried = std::find_if(candidates_.begin(), candidates_.end(),
                                      [](const Candidate& c) { return c.tries < kFirstTries; });
    if (untried != candidates_.end()) {
        current_ = static_cast<std::size_t>(untried - candidates_.begin());
    } else {
        current_ = fastest();
        if (sweeps_ % kRetryEvery == 0) {
            const std::size_t other = static_cast<std::size_t>(sweeps_ / kRetryEvery) % candidates_.size();
            retrying_ = other != current_;
            current_ = other;
        }
    }
    return candidates_[current_].threads;
}

void ThreadChoice::sweptIn(double seconds) {
    if (candidates_.empty()) return;
    Candidate& c = candidates_[current_];
    if (c.tries == 0 || retrying_) {
        c.seconds = seconds;
    } else if (c.tries < kFirstTries) {
        c.seconds = std::min(c.seconds, seconds);
    } else {
        c.seconds = (1 - kNewTimeWeight) * c.seconds + kNewTimeWeight * seconds;
    }
    ++c.tries;
}

int ThreadChoice::fastestThreads() const {
    return candidates_.empty() ? 1 : candidates_[fastest()].threads;
}

void ThreadChoice::swept(std::size_t cells, int threads) {
    lastCells_ = cells;
    lastThreads_ = threads;
}

int ThreadChoice::threadsOfLastSweep(std::size_t cells) const {
    return cells == lastCells_ ? lastThreads_ : threadsForCells(cells);
}

}  // namespace radon
