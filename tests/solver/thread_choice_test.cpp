#include <gtest/gtest.h>

#include <bit>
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

// Calls of `callSweeps` sweeps each, as a run makes them: tells how many sweeps each count ran.
std::map<int, int> callChoices(ThreadChoice& choice, int calls, int callSweeps,
                               const std::function<double(int threads, int sweeps)>& cost) {
    std::map<int, int> swept;
    for (int i = 0; i < calls; ++i) {
        const int threads = choice.threadsFor(kLargeBlock, callSweeps);
        const int sweeps = choice.sweepsToRun(callSweeps);
        swept[threads] += sweeps;
        choice.sweptIn(cost(threads, sweeps), sweeps);
    }
    return swept;
}

// The largest count tried before the most threads (1, 2, 4, ...).
int countBelow(int most) {
    int below = 1;
    while (below * 2 < most) below *= 2;
    return below;
}

// Every call pays for waking its threads and filling the pipeline of sweeps in flight: over a few
// sweeps many threads look slow, over a whole call they are fastest. Once the cores are free again
// after a busy spell, the most threads must win back the calls they are fastest for.
TEST(ThreadChoice, TimesMoreThreadsOnWholeCalls) {
    const int most = threadsForCells(kLargeBlock);
    if (most < 3) GTEST_SKIP() << "no count between one thread and the most";
    const int fewer = countBelow(most);
    ThreadChoice choice;
    callChoices(choice, 300, 64, [most](int t, int n) { return n * (t == most ? 5.0 : 1.0 / t); });
    ASSERT_EQ(choice.fastestThreads(), fewer);
    const std::map<int, int> swept =
        callChoices(choice, 400, 64, [](int t, int n) { return 2.0 + n / static_cast<double>(t); });
    EXPECT_EQ(choice.fastestThreads(), most);
    EXPECT_GE(swept.at(most), 400 * 64 / 2);
}

// A count that is slow on its own (its blocks just too wide for one band) does not keep the
// choice from the faster counts above it.
TEST(ThreadChoice, ASlowCountBetweenFastOnesIsPassed) {
    const int most = threadsForCells(kLargeBlock);
    if (most < 3) GTEST_SKIP() << "no count between one thread and the most";
    const int slow = countBelow(most);
    ThreadChoice choice;
    // Each count is tried twice at first, from one thread up: the most threads are among them.
    const int firstTries = 2 * static_cast<int>(std::bit_width(static_cast<unsigned>(slow)) + 1);
    callChoices(choice, firstTries, 64, [slow](int t, int n) { return n * (t == slow ? 10.0 : 1.0 / t); });
    EXPECT_EQ(choice.fastestThreads(), most);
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
