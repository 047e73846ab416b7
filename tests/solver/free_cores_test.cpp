#include "solver/free_cores.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "solver/relaxation_threads.h"

namespace radon {
namespace {

// A /proc/stat of a machine with four cores, as Linux writes it (in ticks of 1/100 s).
constexpr const char* kStat =
    "cpu  1000 20 300 5000 40 5 6 7 0 0\n"
    "cpu0 250 5 75 1250 10 1 2 2 0 0\n"
    "cpu1 250 5 75 1250 10 1 2 2 0 0\n"
    "cpu2 250 5 75 1250 10 1 1 2 0 0\n"
    "cpu3 250 5 75 1250 10 2 1 1 0 0\n"
    "intr 12345 0 0\n"
    "ctxt 999\n"
    "procs_running 3\n"
    "procs_blocked 0\n";

TEST(FreeCores, ReadsTheMachinesTimesFromProcStat) {
    const std::optional<CpuTimes> times = parseProcStat(kStat, 100);
    ASSERT_TRUE(times);
    EXPECT_EQ(times->cores, 4);
    EXPECT_EQ(times->running, 3);
    EXPECT_DOUBLE_EQ(times->busy, (1000 + 20 + 300 + 5 + 6 + 7) / 100.0);  // steal counts as busy
    EXPECT_DOUBLE_EQ(times->idle, (5000 + 40) / 100.0);

    EXPECT_FALSE(parseProcStat("", 100));
    EXPECT_FALSE(parseProcStat("cpu0 1 2 3 4 5 6 7 8\n", 100)) << "no line for the whole machine";
    EXPECT_FALSE(parseProcStat("cpu  1 2 3\ncpu0 1 2 3\n", 100)) << "a cut line";
    EXPECT_FALSE(parseProcStat(kStat, 0));
    const std::optional<CpuTimes> untold = parseProcStat("cpu  1 2 3 4 5 6 7 8\ncpu0 1 2 3 4 5 6 7 8\n", 100);
    ASSERT_TRUE(untold);
    EXPECT_EQ(untold->running, 0);
}

// Two readings 0.1 s apart on a machine of `cores` cores: `busy` and `idle` cores' worth of
// ticks between them, `own` of them this program's.
int freeThreads(int cores, double busy, double idle, double own) {
    const CpuTimes earlier{cores, 0, 100, 200, 5, 1000};
    const CpuTimes later{cores, 0, 100 + busy * 0.1, 200 + idle * 0.1, 5 + own * 0.1, 1000.1};
    return threadsFreeBetween(earlier, later);
}

TEST(FreeCores, CountsTheCoresOtherProgramsLeaveFree) {
    struct Case {
        const char* machine;
        double busy, idle, own;
        int free;
    };
    const Case cases[] = {
        {"quiet, one thread of ours", 1, 15, 1, 16},
        {"quiet, all cores ours", 16, 0, 16, 16},
        {"quiet, ours busy but the ticks a little off", 15.2, 1.3, 15.9, 16},
        {"7 busy elsewhere, one thread of ours", 8, 8, 1, 9},
        {"7 busy elsewhere, 8 threads of ours", 15, 1, 8, 9},
        {"every core busy elsewhere, one thread of ours", 16, 0, 0.5, 1},
        {"every core busy elsewhere, we got 7.5 of 16 threads", 16, 0, 7.5, 7},
        {"every core busy elsewhere, we got 1.8 of 2", 16, 0, 1.8, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(freeThreads(16, c.busy, c.idle, c.own), c.free) << c.machine;

    const CpuTimes same{16, 0, 100, 200, 5, 1000};
    EXPECT_EQ(threadsFreeBetween(same, same), 1) << "no time between the readings";
}

TEST(FreeCores, JudgesFromTheThreadsRunningAfterAPause) {
    const CpuTimes quiet{16, 1, 0, 0, 0, 0};  // only the reading thread runs
    EXPECT_EQ(threadsFreeAt(quiet, 0), 16);
    const CpuTimes ownSpinning{16, 15, 0, 0, 0, 0};
    EXPECT_EQ(threadsFreeAt(ownSpinning, 14), 16) << "our own workers are not others'";
    const CpuTimes busy{16, 17, 0, 0, 0, 0};
    EXPECT_EQ(threadsFreeAt(busy, 0), 1);
    const CpuTimes half{16, 9, 0, 0, 0, 0};
    EXPECT_EQ(threadsFreeAt(half, 0), 8);
    const CpuTimes untold{16, 0, 0, 0, 0, 0};
    EXPECT_EQ(threadsFreeAt(untold, 0), 0);
}

TEST(FreeCores, TheProgramsCountIsAtLeastOneAndAtMostAsked) {
    for (int most : {1, 2, 7, 1000}) {
        const int threads = FreeCores::shared().threads(most, 0);
        EXPECT_GE(threads, 1);
        EXPECT_LE(threads, most);
    }
}

constexpr std::size_t kLargeBlock = 50'000'000;

// The choice keeps to the threads free, however fast more would be, and tries more once they are.
TEST(FreeCores, TheThreadChoiceKeepsToTheFreeThreads) {
    const int most = threadsForCells(kLargeBlock);
    if (most < 3) GTEST_SKIP() << "too few cores to leave some free";
    int free = 1;
    ThreadChoice choice([&free](int asked) { return std::min(free, asked); });
    // Calls of 64 sweeps, each timed as if more threads were always faster: the share of the
    // sweeps run on each count.
    std::map<int, double> share;
    const auto run = [&](int calls) {
        share.clear();
        int total = 0;
        for (int i = 0; i < calls; ++i) {
            const int threads = choice.threadsFor(kLargeBlock, 64);
            const int sweeps = choice.sweepsToRun(64);
            share[threads] += sweeps;
            total += sweeps;
            choice.sweptIn(sweeps * 1.0 / threads, sweeps);
        }
        for (auto& [threads, sweeps] : share) sweeps /= total;
    };
    run(200);
    EXPECT_EQ(share, (std::map<int, double>{{1, 1.0}})) << "every other core busy";
    free = 2;
    run(200);
    EXPECT_EQ(share.rbegin()->first, 2);
    EXPECT_GE(share[2], 0.9);
    free = most;
    run(300);
    EXPECT_EQ(choice.fastestThreads(), most);
    EXPECT_GE(share[most], 0.9);
    free = 1;
    run(50);
    EXPECT_EQ(share, (std::map<int, double>{{1, 1.0}})) << "the cores taken again";
}

}  // namespace
}  // namespace radon
