#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "solver/relaxation_pool.h"

namespace radon {
namespace {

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
