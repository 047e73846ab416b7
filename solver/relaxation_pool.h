#pragma once

#include <functional>
#include <memory>

namespace radon {

// Threads that stay waiting between sweeps, so that a sweep of a few microseconds does not pay for
// starting threads. They spin for a moment after each task (the next sweep usually follows within
// microseconds) and then sleep until they are given work again.
class WorkerPool {
  public:
    // The pool of the process, created on first use.
    static WorkerPool& shared();

    // How many threads a run may ask for, up to `count`: the calling thread and the workers the
    // system allowed to start.
    int reserve(int count);

    // Calls task(0) .. task(count - 1) at the same time, task(0) on the calling thread, and returns
    // when all have returned. One run at a time; a call made during a run waits for it.
    void run(int count, const std::function<void(int)>& task);

    // The workers not asleep now: at work, or spinning for the next task.
    int awakeWorkers() const;

    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

  private:
    WorkerPool();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// For waiting on another thread: pause() spins a moment at first, then gives up the core in short
// naps (when there are more threads than free cores, the one waited for may need it).
class Backoff {
  public:
    void pause();

  private:
    unsigned spins_ = 0;
};

}  // namespace radon
