#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace radon::web {

enum class RunState { Waiting, Running, Done, Stopped };

const char* runStateName(RunState state);  // "waiting", "running", "done", "stopped"

// One run handed to the queue: its work gets the run's cancel flag, which Stop (or the page going
// away) raises; the model sees it between cells and the run ends early.
class QueuedRun {
  public:
    using Work = std::function<void(const std::atomic<bool>& cancel)>;
    QueuedRun(long long id, Work work) : id_(id), work_(std::move(work)) {}

    long long id() const { return id_; }
    RunState state() const;
    double seconds() const;  // running or run so far; 0 while waiting
    void stop() { cancel_.store(true); }
    bool stopRequested() const { return cancel_.load(); }
    // True once the run has ended (done or stopped), waiting at most the time given.
    bool waitFor(std::chrono::milliseconds time) const;

  private:
    friend class RunQueue;
    using Clock = std::chrono::steady_clock;
    const long long id_;
    Work work_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    RunState state_ = RunState::Waiting;
    Clock::time_point started_{}, finished_{};
};

// Runs at most runsAtOnce at a time (one per core in the server), in the order they came; at most
// mostWaiting wait for their turn, so that a page cannot pile up work without end.
class RunQueue {
  public:
    RunQueue(int runsAtOnce, int mostWaiting);
    ~RunQueue();  // stops every run and waits for those running
    RunQueue(const RunQueue&) = delete;
    RunQueue& operator=(const RunQueue&) = delete;

    // The run, or nothing when mostWaiting runs wait already or the queue is closed.
    std::shared_ptr<QueuedRun> submit(QueuedRun::Work work);
    std::shared_ptr<QueuedRun> find(long long id) const;
    int waitingBefore(long long id) const;  // runs ahead of a waiting one
    // Stops every run and takes no more (the server is ending).
    void close();
    bool closed() const;

    int runsAtOnce() const { return runsAtOnce_; }
    int mostRunningSeen() const { return mostRunning_.load(); }

  private:
    void work();

    const int runsAtOnce_;
    const std::size_t mostWaiting_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<QueuedRun>> waiting_;
    std::map<long long, std::shared_ptr<QueuedRun>> known_;  // the latest runs, for progress
    long long nextId_ = 1;
    bool closing_ = false;
    int running_ = 0;
    std::atomic<int> mostRunning_{0};
    std::vector<std::thread> workers_;
};

}  // namespace radon::web
