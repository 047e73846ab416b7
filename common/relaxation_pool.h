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

    // Calls task(0) .. task(count - 1) at the same time, task(0) on the calling thread, and returns
    // when all have returned. One run at a time; a call made during a run waits for it.
    void run(int count, const std::function<void(int)>& task);

    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

  private:
    WorkerPool();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Waits a moment without giving up the processor, then lets other threads run (when there are more
// threads than cores, the one waited for may need this one's core).
class Backoff {
  public:
    void pause();

  private:
    unsigned spins_ = 0;
};

}  // namespace radon
