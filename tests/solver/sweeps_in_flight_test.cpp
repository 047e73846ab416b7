#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "solver/relaxation.h"
#include "tests/solver/sweep_cases.h"

namespace radon {
namespace {

using testing::sameBits;
using testing::SweepCase;

std::string describe(const SweepCase& c, int threads) {
    std::string text = std::to_string(c.depth) + " x " + std::to_string(c.width) + " x " +
                       std::to_string(c.length) + ", " + std::to_string(threads) + " threads, fixed:";
    for (const auto& [w, l] : c.fixedCells) text += " (" + std::to_string(w) + "," + std::to_string(l) + ")";
    return text;
}

// Pits and mats on blocks of odd and even sizes; every third one long enough along the length
// for dozens of threads to get a block of columns each.
SweepCase randomCase(std::mt19937& random, int round) {
    SweepCase c = round % 2 == 0 ? testing::randomPitCase(random) : testing::randomMatCase(random);
    if (round % 3 == 1) {
        const int longer = std::uniform_int_distribution<int>(40, 91)(random);
        for (auto& cell : c.fixedCells) cell.second = cell.second * longer / c.length;
        c.length = longer;
    }
    return c;
}

// The plain loop's field after each of `sweeps` sweeps.
std::vector<PressureField> plainFields(PressureField field, const TopLayerMask& mask, int sweeps) {
    std::vector<PressureField> fields;
    for (int s = 0; s < sweeps; ++s) {
        relaxSweepReference(field, mask);
        fields.push_back(field);
    }
    return fields;
}

// Threads, and the kernel that runs (each falls back to the next where the processor lacks it).
class SweepsInFlight : public ::testing::TestWithParam<std::tuple<int, SweepKernel>> {
  protected:
    void SetUp() override { useSweepKernel(std::get<1>(GetParam())); }
    void TearDown() override { useSweepKernel(SweepKernel::Fastest); }
};

// Calls of many sweeps one after the other, of lengths 1, 2, 3 ... so that the field is compared
// after every sweep count: from a run's start and from arbitrary values.
TEST_P(SweepsInFlight, SameBitsAsThePlainLoopAfterCallsOfEveryLength) {
    const int threads = std::get<0>(GetParam());
    std::mt19937 random(4101 + threads);
    for (int round = 0; round < 18; ++round) {
        const SweepCase c = randomCase(random, round);
        const TopLayerMask mask = c.mask();
        PressureField start = c.initialField();
        if (round % 4 == 3) testing::fillRandomly(start, random);
        const std::vector<PressureField> plain = plainFields(start, mask, 36);
        PressureField fast = start;
        int swept = 0;
        for (int length = 1; swept + length <= 36; ++length) {
            std::vector<int> calls;
            const int done = relaxSweepsThreads(
                fast, mask, length,
                [&calls](int s) {
                    calls.push_back(s);
                    return true;
                },
                nullptr, threads);
            ASSERT_EQ(done, length) << describe(c, threads);
            ASSERT_EQ(calls.size(), static_cast<std::size_t>(length)) << describe(c, threads);
            for (int s = 1; s <= length; ++s) ASSERT_EQ(calls[static_cast<std::size_t>(s - 1)], s);
            swept += length;
            ASSERT_TRUE(sameBits(fast, plain[static_cast<std::size_t>(swept - 1)]))
                << describe(c, threads) << ", after sweep " << swept << " (a call of " << length << ")";
        }
    }
}

// afterSweep ends the call after sweep k, for every k of a call of many sweeps: wherever the
// sweeps in flight are when it says so, the field is that of sweep k.
TEST_P(SweepsInFlight, AnEndAfterAnySweepLeavesTheFieldOfThatSweep) {
    const int threads = std::get<0>(GetParam());
    std::mt19937 random(7919 + threads);
    for (int round = 0; round < 6; ++round) {
        const SweepCase c = randomCase(random, round);
        const TopLayerMask mask = c.mask();
        const int sweeps = 24;
        const std::vector<PressureField> plain = plainFields(c.initialField(), mask, sweeps);
        for (int stop = 1; stop <= sweeps; ++stop) {
            PressureField fast = c.initialField();
            int calls = 0;
            const int done = relaxSweepsThreads(
                fast, mask, sweeps,
                [&calls, stop](int s) {
                    ++calls;
                    return s < stop;
                },
                nullptr, threads);
            ASSERT_EQ(done, stop) << describe(c, threads);
            ASSERT_EQ(calls, stop) << describe(c, threads);
            ASSERT_TRUE(sameBits(fast, plain[static_cast<std::size_t>(stop - 1)]))
                << describe(c, threads) << ", ended after sweep " << stop;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, SweepsInFlight,
                         ::testing::Combine(::testing::Values(1, 2, 7, 40), testing::kSweepKernels),
                         testing::threadsAndKernelName);

TEST(SweepsInFlightChosen, TheThreadsItChoosesGiveTheSameBits) {
    std::mt19937 random(31);
    const SweepCase c{9, 61, 75, {{30, 37}, {2, 2}, {59, 73}}, -300};
    const TopLayerMask mask = c.mask();
    PressureField plain = c.initialField();
    testing::fillRandomly(plain, random);
    PressureField fast = plain;
    for (int length : {1, 9, 3, 20, 8}) {
        for (int s = 0; s < length; ++s) relaxSweepReference(plain, mask);
        ASSERT_EQ(relaxSweeps(fast, mask, length), length);
        ASSERT_TRUE(sameBits(plain, fast)) << "a call of " << length;
    }
}

TEST(SweepsInFlightChosen, NoSweepsLeaveTheFieldAlone) {
    const SweepCase c{5, 9, 11, {{4, 4}}, -400};
    PressureField field = c.initialField();
    const PressureField before = field;
    EXPECT_EQ(relaxSweepsThreads(field, c.mask(), 0, nullptr, nullptr, 3), 0);
    EXPECT_TRUE(sameBits(field, before));
}

// A flag raised while sweeps are in flight, by afterSweep or by another thread, ends the call.
TEST(SweepsInFlightCancel, AFlagRaisedDuringTheCallEndsIt) {
    const SweepCase c{12, 40, 45, {{20, 22}}, -400};
    for (int threads : {1, 2, 7}) {
        PressureField field = c.initialField();
        std::atomic<bool> cancel{false};
        const int done = relaxSweepsThreads(
            field, c.mask(), 1000,
            [&cancel](int s) {
                if (s == 5) cancel = true;
                return true;
            },
            &cancel, threads);
        EXPECT_EQ(done, -1) << threads;
    }
    const SweepCase large{60, 121, 121, {{60, 60}}, -400};
    for (int threads : {1, 2, 7}) {
        PressureField field = large.initialField();
        std::atomic<bool> cancel{false};
        std::atomic<int> done{0};
        std::thread run(
            [&] { done = relaxSweepsThreads(field, large.mask(), 1000000, nullptr, &cancel, threads); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto raised = std::chrono::steady_clock::now();
        cancel = true;
        run.join();
        EXPECT_EQ(done.load(), -1) << threads;
        EXPECT_LT(std::chrono::steady_clock::now() - raised, std::chrono::milliseconds(500)) << threads;
    }
}

// What afterSweep throws ends the call and comes out of it; the threads are free again after it.
TEST(SweepsInFlightCancel, AnExceptionFromAfterSweepComesOutOfTheCall) {
    const SweepCase c{8, 20, 41, {{10, 20}}, -400};
    for (int threads : {1, 2, 7}) {
        PressureField field = c.initialField();
        EXPECT_THROW(relaxSweepsThreads(
                         field, c.mask(), 50,
                         [](int s) {
                             if (s == 3) throw std::runtime_error("stop");
                             return true;
                         },
                         nullptr, threads),
                     std::runtime_error)
            << threads;
        PressureField again = c.initialField();
        PressureField plain = c.initialField();
        for (int s = 0; s < 4; ++s) relaxSweepReference(plain, c.mask());
        EXPECT_EQ(relaxSweepsThreads(again, c.mask(), 4, nullptr, nullptr, threads), 4) << threads;
        EXPECT_TRUE(sameBits(again, plain)) << threads;
    }
}

}  // namespace
}  // namespace radon
