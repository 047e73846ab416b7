/*
 * Runs submitted work on a fixed set of worker threads, first come, first served. submit puts a
 * run into the waiting list and into the map that find searches; a worker takes it off the list,
 * runs it with its cancel flag, marks it ended and wakes those in waitFor. The queue's mutex
 * guards the lists and counts, a run's own mutex its state and times; where both are held, the
 * queue's is taken first.
 */
#include "web/run_queue.h"

#include <algorithm>

namespace radon::web {

namespace {

// Ended runs kept for their progress answers.
constexpr std::size_t kRunsRemembered = 256;

}  // namespace

const char* runStateName(RunState state) {
    switch (state) {
        case RunState::Waiting:
            return "waiting";
        case RunState::Running:
            return "running";
        case RunState::Done:
            return "done";
        case RunState::Stopped:
            return "stopped";
    }
    return "stopped";
}

RunState QueuedRun::state() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

double QueuedRun::seconds() const {
    const std::lock_guard lock(mutex_);
    // A run stopped before it started has no start time; without the second test its time would be
    // counted from the clock's epoch.
    if (state_ == RunState::Waiting || started_ == Clock::time_point{}) return 0;
    const Clock::time_point end = state_ == RunState::Running ? Clock::now() : finished_;
    return std::chrono::duration<double>(end - started_).count();
}

bool QueuedRun::waitFor(std::chrono::milliseconds time) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting too, so a run that ended earlier returns at once.
    return ended_.wait_for(lock, time,
                           [this] { return state_ == RunState::Done || state_ == RunState::Stopped; });
}

RunQueue::RunQueue(int runsAtOnce, int mostWaiting)
    : runsAtOnce_(std::max(1, runsAtOnce)), mostWaiting_(static_cast<std::size_t>(std::max(0, mostWaiting))) {
    for (int i = 0; i < runsAtOnce_; ++i) workers_.emplace_back([this] { work(); });
}

RunQueue::~RunQueue() {
    close();
    for (std::thread& worker : workers_) worker.join();
}

std::shared_ptr<QueuedRun> RunQueue::submit(QueuedRun::Work work) {
    std::shared_ptr<QueuedRun> run;
    {
        const std::lock_guard lock(mutex_);
        // Tested under the lock that close holds, so no run can slip in after close has flagged
        // the known ones.
        if (closing_ || waiting_.size() >= mostWaiting_) return nullptr;
        run = std::make_shared<QueuedRun>(nextId_++, std::move(work));
        waiting_.push_back(run);
        known_[run->id()] = run;
        // Forget the oldest ended runs.
        for (auto it = known_.begin(); known_.size() > kRunsRemembered && it != known_.end();) {
            // Ids grow, so the map goes from oldest to newest. Unfinished runs are passed over
            // even if that leaves more than 256, because close reaches them through this map.
            const RunState state = it->second->state();
            it = state == RunState::Done || state == RunState::Stopped ? known_.erase(it) : std::next(it);
        }
    }
    wake_.notify_one();
    return run;
}

std::shared_ptr<QueuedRun> RunQueue::find(long long id) const {
    const std::lock_guard lock(mutex_);
    const auto found = known_.find(id);
    return found == known_.end() ? nullptr : found->second;
}

int RunQueue::waitingBefore(long long id) const {
    const std::lock_guard lock(mutex_);
    int before = 0;
    for (const auto& run : waiting_) {
        if (run->id() == id) return before;
        ++before;
    }
    return 0;
}

void RunQueue::close() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        for (auto& [id, run] : known_) run->stop();
    }
    // The workers end the waiting runs (stopped, they never start), then themselves.
    wake_.notify_all();
}

bool RunQueue::closed() const {
    const std::lock_guard lock(mutex_);
    return closing_;
}

void RunQueue::work() {
    for (;;) {
        std::shared_ptr<QueuedRun> run;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
            // When closing, a worker leaves only once the list is empty, so the runs still waiting
            // are marked ended and their waiters wake.
            if (waiting_.empty()) return;
            run = waiting_.front();
            waiting_.pop_front();
            ++running_;
            int seen = mostRunning_.load();
            // A failed exchange reloads seen, so the loop ends once another worker has stored a
            // count at least as high.
            while (running_ > seen && !mostRunning_.compare_exchange_weak(seen, running_)) {
            }
        }
        // A run stopped while it waited never starts.
        if (!run->stopRequested()) {
            {
                const std::lock_guard lock(run->mutex_);
                run->state_ = RunState::Running;
                run->started_ = QueuedRun::Clock::now();
            }
            run->work_(run->cancel_);
        }
        {
            const std::lock_guard lock(run->mutex_);
            run->finished_ = QueuedRun::Clock::now();
            run->state_ = run->stopRequested() ? RunState::Stopped : RunState::Done;
            // Frees what the work captured; the run itself may be remembered much longer.
            run->work_ = nullptr;
        }
        run->ended_.notify_all();
        {
            const std::lock_guard lock(mutex_);
            --running_;
        }
    }
}

}  // namespace radon::web
