#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

#include "solver/relaxation_pool.h"

namespace radon {
namespace {

// Only the main thread takes the signals the programs handle: on a worker their handlers would
// run beside the computation they are to stop. The calling thread keeps its own mask.
TEST(WorkerPool, WorkersBlockTheSignalsTheProgramsHandle) {
    constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM};
    constexpr int kThreads = 4;
    std::vector<sigset_t> masks(kThreads);
    std::vector<int> queried(kThreads, -1);
    sigset_t callerMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &callerMask), 0);
    WorkerPool& pool = WorkerPool::shared();
    ASSERT_EQ(pool.reserve(kThreads), kThreads) << "the system started too few threads";
    pool.run(kThreads, [&](int index) {
        const auto at = static_cast<std::size_t>(index);
        queried[at] = pthread_sigmask(SIG_BLOCK, nullptr, &masks[at]);
    });
    for (int index = 0; index < kThreads; ++index) {
        const auto at = static_cast<std::size_t>(index);
        ASSERT_EQ(queried[at], 0) << "thread " << index;
        for (int signal : kHandled) {
            EXPECT_EQ(sigismember(&masks[at], signal), index == 0 ? sigismember(&callerMask, signal) : 1)
                << "thread " << index << ", signal " << signal;
        }
    }
}

// Each index once per run, all of them at the same time (a task may wait for another), for runs
// of growing and shrinking size one after the other.
TEST(WorkerPool, RunsEveryIndexOnceAndTogether) {
    WorkerPool& pool = WorkerPool::shared();
    for (int count : {1, 3, 9, 2, 9, 5, 16, 1}) {
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
        std::atomic<int> arrived{0};
        pool.run(count, [&](int index) {
            ++calls[static_cast<std::size_t>(index)];
            ++arrived;
            while (arrived.load() < count) std::this_thread::yield();
        });
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(calls[static_cast<std::size_t>(i)].load(), 1) << count << ":" << i;
    }
}

TEST(WorkerPool, TheFirstIndexRunsOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id first;
    WorkerPool::shared().run(4, [&](int index) {
        if (index == 0) first = std::this_thread::get_id();
    });
    EXPECT_EQ(first, caller);
}

}  // namespace
}  // namespace radon
