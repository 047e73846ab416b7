/*
 * Checks that a raised cancel flag makes the relaxation sweeps return false, first with the flag
 * up before the sweep starts, then with another thread raising it during repeated sweeps. The
 * second test also bounds the time between raising the flag and the end of the run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "solver/relaxation.h"
#include "tests/solver/sweep_cases.h"

namespace radon {
namespace {

TEST(SweepCancel, ARaisedFlagStopsTheSweepBeforeItChangesAnything) {
    const testing::SweepCase c{12, 40, 45, {{20, 22}}, -400};
    const std::atomic<bool> cancel{true};
    for (int threads : {1, 2, 7}) {
        PressureField field = c.initialField();
        // A bitwise copy to compare with, so that even a changed sign of zero would show.
        const PressureField before = field;
        EXPECT_FALSE(relaxSweepThreads(field, c.mask(), &cancel, threads)) << threads;
        EXPECT_TRUE(testing::sameBits(field, before)) << threads;
    }
    PressureField field = c.initialField();
    EXPECT_FALSE(relaxSweep(field, c.mask(), &cancel));
    EXPECT_FALSE(relaxSweepReference(field, c.mask(), &cancel));
}

// Ctrl+C during a run on a large block: the sweep under way gives up within a fraction of a second.
TEST(SweepCancel, AFlagRaisedDuringARunStopsItPromptly) {
    const testing::SweepCase c{60, 121, 121, {{60, 60}}, -400};
    const TopLayerMask mask = c.mask();
    for (int threads : {1, 2, 7}) {
        PressureField field = c.initialField();
        std::atomic<bool> cancel{false};
        std::atomic<bool> stopped{false};
        // Not atomic: the run thread alone uses it until join(), after which reading it here is no
        // race.
        bool lastSweepCompleted = true;
        std::thread run([&] {
            for (int sweep = 0; sweep < 1000000 && lastSweepCompleted; ++sweep)
                lastSweepCompleted = relaxSweepThreads(field, mask, &cancel, threads);
            stopped = true;
        });
        // Gives the run time to get into its sweeps before the flag goes up.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto raised = std::chrono::steady_clock::now();
        cancel = true;
        while (!stopped && std::chrono::steady_clock::now() - raised < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Taken before join(), so it measures up to the moment the loop saw the end, or gave up
        // after 5 seconds.
        const auto waited = std::chrono::steady_clock::now() - raised;
        run.join();
        EXPECT_FALSE(lastSweepCompleted) << threads;
        EXPECT_LT(waited, std::chrono::milliseconds(500)) << threads << " threads";
    }
}

}  // namespace
}  // namespace radon
