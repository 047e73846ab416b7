/*
 * Checks the cell layout of PressureField and that the fast sweeps give the same bits as
 * relaxSweepReference. The comparing tests start from two equal fields, sweep one with the plain
 * loop and the other with the fast one, then compare them whole. Since a sweep uses values it has
 * just written, results depend on the order of cells, and no thread count or kernel may alter
 * them. The kernel is a setting outside the tests' own objects, so the parameterized suite puts it
 * back after each test.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <tuple>

#include "solver/relaxation.h"
#include "tests/solver/sweep_cases.h"

namespace radon {
namespace {

using testing::randomMatCase;
using testing::randomPitCase;
using testing::sameBits;
using testing::SweepCase;

std::string describe(const SweepCase& c) {
    std::string text = std::to_string(c.depth) + " x " + std::to_string(c.width) + " x " +
                       std::to_string(c.length) + ", fixed:";
    for (const auto& [w, l] : c.fixedCells) text += " (" + std::to_string(w) + "," + std::to_string(l) + ")";
    return text;
}

TEST(FieldLayout, EveryCellHasItsOwnSlot) {
    for (const auto& [d, w, l] : {std::tuple{1, 1, 1}, {2, 3, 3}, {7, 4, 9}, {14, 29, 29}, {5, 3, 11}}) {
        PressureField field(d, w, l);
        std::set<std::size_t> slots;
        for (int k = 1; k <= l; ++k)
            for (int j = 1; j <= w; ++j)
                for (int i = 1; i <= d; ++i) {
                    const std::size_t slot = field.index(i, j, k);
                    ASSERT_LT(slot, field.values().size());
                    // The set drops duplicates, so its size reaches cellCount() only if no two
                    // cells share a slot. Slots need not be contiguous: the array may be larger
                    // than the number of cells.
                    slots.insert(slot);
                }
        EXPECT_EQ(slots.size(), field.cellCount()) << d << " x " << w << " x " << l;
    }
}

TEST(FieldLayout, AtReachesTheCellItNames) {
    PressureField field(3, 4, 5);
    field.at(2, 3, 4) = -7.5f;
    const PressureField& view = field;
    EXPECT_EQ(view.at(2, 3, 4), -7.5f);
    // Width and depth swapped, then the next cell along the length: both must still hold the
    // initial 0, which a mixed-up index would break.
    EXPECT_EQ(view.at(3, 2, 4), 0.0f);
    EXPECT_EQ(view.at(2, 3, 5), 0.0f);
}

// The first sweep of the pit defaults, worked out by hand: only the suction cell is fixed.
TEST(FastSweep, FirstSweepOfThePitDefaults) {
    SweepCase c{14, 29, 29, {{14, 14}}, -400};
    for (int threads : {1, 2, 7}) {
        PressureField field = c.initialField();
        ASSERT_TRUE(relaxSweepThreads(field, c.mask(), nullptr, threads));
        // A top cell takes the mean of five neighbours, a lower one of six. Length 13 comes before
        // 14, so (1, 14, 13) sees only the suction: -400 / 5 = -80. The next cell in width already
        // sees that new value, -80 / 5 = -16, and the one below gets -80 / 6. (1, 13, 13) was
        // visited before its neighbour changed, so it stays 0.
        EXPECT_EQ(field.at(1, 14, 13), -80.0f) << threads;
        EXPECT_EQ(field.at(1, 15, 13), -16.0f) << threads;
        EXPECT_EQ(field.at(2, 14, 13), static_cast<float>(-80.0 / 6.0)) << threads;
        EXPECT_EQ(field.at(1, 13, 13), 0.0f) << threads;
        EXPECT_EQ(field.at(1, 14, 14), -400.0f) << threads;
    }
}

// Threads, and the kernel that runs (each falls back to the next where the processor lacks it).
class SweepSideBySide : public ::testing::TestWithParam<std::tuple<int, SweepKernel>> {
  protected:
    // The kernel chosen in the body outlasts the test; without this, later tests would run on it
    // too. TearDown also runs after a failed ASSERT.
    void TearDown() override { useSweepKernel(SweepKernel::Fastest); }
};

// Every cell after every sweep, from a run's start and from arbitrary values.
TEST_P(SweepSideBySide, SameBitsAsThePlainLoopAfterEverySweep) {
    const auto [threads, kernel] = GetParam();
    useSweepKernel(kernel);
    // The seed depends on the thread count only, so all kernels get the same cases for a given
    // count.
    std::mt19937 random(20260 + threads);
    for (int round = 0; round < 60; ++round) {
        const SweepCase c = round % 2 == 0 ? randomPitCase(random) : randomMatCase(random);
        const TopLayerMask mask = c.mask();
        PressureField plain = c.initialField();
        // Every third round starts from arbitrary values. Rounds 2, 8, 14 are pits and 5, 11, 17
        // mats, so both kinds get them.
        if (round % 3 == 2) testing::fillRandomly(plain, random);
        PressureField fast = plain;
        for (int sweep = 1; sweep <= 40; ++sweep) {
            ASSERT_TRUE(relaxSweepReference(plain, mask));
            ASSERT_TRUE(relaxSweepThreads(fast, mask, nullptr, threads));
            // Comparing after each sweep makes the message name the first sweep that differs,
            // before the difference spreads through the block.
            ASSERT_TRUE(sameBits(plain, fast)) << describe(c) << ", sweep " << sweep << ", " << threads
                                               << " threads, kernel " << static_cast<int>(kernel);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, SweepSideBySide,
                         ::testing::Combine(::testing::Values(1, 2, 7, 40), testing::kSweepKernels),
                         testing::threadsAndKernelName);

TEST(FastSweep, ChoosesItsThreadsWithoutChangingTheValues) {
    std::mt19937 random(7);
    SweepCase c{9, 61, 75, {{30, 37}, {2, 2}, {59, 73}}, -300};
    PressureField plain = c.initialField();
    testing::fillRandomly(plain, random);
    PressureField fast = plain;
    const TopLayerMask mask = c.mask();
    for (int sweep = 0; sweep < 5; ++sweep) {
        relaxSweepReference(plain, mask);
        // No thread count is passed here: relaxSweep picks its own, and the result must not show
        // which.
        ASSERT_TRUE(relaxSweep(fast, mask));
    }
    EXPECT_TRUE(sameBits(plain, fast));
}

// Blocks too thin to have inner cells stay as they are; the smallest with one inner cell too.
TEST(FastSweep, TinyBlocksMatchThePlainLoop) {
    std::mt19937 random(3);
    // The first block has no layer above its bottom, the second no width between its sides, the
    // third no length between its ends. The last has a single column inside, yet is swept with 3
    // threads asked for.
    for (const auto& [d, w, l] : {std::tuple{1, 5, 5}, {2, 2, 6}, {4, 6, 2}, {3, 3, 3}}) {
        SweepCase c{d, w, l, {}, 0};
        PressureField plain(d, w, l);
        testing::fillRandomly(plain, random);
        PressureField fast = plain;
        relaxSweepReference(plain, c.mask());
        EXPECT_TRUE(relaxSweepThreads(fast, c.mask(), nullptr, 3));
        EXPECT_TRUE(sameBits(plain, fast)) << d << " x " << w << " x " << l;
    }
}

TEST(FastSweep, RefusesAMaskOfAnotherSize) {
    PressureField field(4, 6, 7);
    // The mask has width and length swapped. Both sizes make 42 cells, so a check of the cell
    // count alone would let it through.
    EXPECT_THROW(relaxSweep(field, TopLayerMask(7, 6)), std::invalid_argument);
}

}  // namespace
}  // namespace radon
