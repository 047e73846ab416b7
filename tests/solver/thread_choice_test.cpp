#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "solver/relaxation.h"
#include "solver/relaxation_pool.h"
#include "solver/relaxation_threads.h"

namespace radon {
namespace {

constexpr std::size_t kLargeBlock = 50'000'000;

// Feeds the choice sweep times from `cost` and tells how often each count was chosen.
std::map<int, int> choices(ThreadChoice& choice, int sweeps, const std::function<double(int)>& cost) {
    std::map<int, int> chosen;
    for (int i = 0; i < sweeps; ++i) {
        const int threads = choice.threadsFor(kLargeBlock);
        ++chosen[threads];
        choice.sweptIn(cost(threads));
    }
    return chosen;
}

TEST(ThreadChoice, SettlesOnTheFastestCount) {
    const int most = threadsForCells(kLargeBlock);
    struct Case {
        const char* machine;
        std::function<double(int)> cost;
        int fastest;
    };
    const Case cases[] = {
        {"threads pay off", [](int t) { return 1.0 / t; }, most},
        {"cores busy elsewhere", [most](int t) { return t == 1 ? 1.0 : 1.0 + 0.1 * t / most; }, 1},
    };
    for (const Case& c : cases) {
        ThreadChoice choice;
        const std::map<int, int> chosen = choices(choice, 1000, c.cost);
        EXPECT_GE(chosen.at(c.fastest), 950) << c.machine;
        EXPECT_EQ(choice.fastestThreads(), c.fastest) << c.machine;
    }
}

TEST(ThreadChoice, FollowsAChangeOfLoadDuringARun) {
    const int most = threadsForCells(kLargeBlock);
    if (most == 1) GTEST_SKIP() << "one core: nothing to choose";
    ThreadChoice choice;
    choices(choice, 300, [](int t) { return 1.0 / t; });
    EXPECT_EQ(choice.fastestThreads(), most);
    // Other programs take the cores: now one thread is fastest.
    choices(choice, 1000, [](int t) { return t == 1 ? 1.0 : 5.0; });
    EXPECT_EQ(choice.fastestThreads(), 1);
}

TEST(ThreadChoice, SmallBlocksStayOnOneThread) {
    ThreadChoice choice;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(choice.threadsFor(5000), 1);
        choice.sweptIn(1e-5);
    }
}

// The flow balance after a sweep runs on as many threads as that sweep did.
TEST(ThreadChoice, WorkAfterASweepUsesItsThreads) {
    PressureField field(20, 60, 60);
    const TopLayerMask mask(60, 60);
    ThreadChoice& choice = ThreadChoice::ofThisThread();
    for (int threads : {1, 2, 3}) {
        relaxSweepThreads(field, mask, nullptr, threads);
        EXPECT_EQ(choice.threadsOfLastSweep(field.cellCount()), WorkerPool::shared().reserve(threads));
    }
    EXPECT_EQ(choice.threadsOfLastSweep(field.cellCount() + 1), threadsForCells(field.cellCount() + 1));
}

}  // namespace
}  // namespace radon
