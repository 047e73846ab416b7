// A thread's own limit on the threads of its sweeps: runs side by side keep to one thread each.
#include <gtest/gtest.h>

#include <thread>

#include "solver/relaxation.h"
#include "solver/relaxation_threads.h"

namespace radon {
namespace {

constexpr std::size_t kLargeBlock = 100000000;

TEST(ThreadLimit, HoldsTheSweepsOfItsThreadOnly) {
    const int unlimited = threadsForCells(kLargeBlock);
    EXPECT_EQ(unlimited, relaxationThreads());
    std::thread limited([] {
        limitThreadsOfThisThread(1);
        EXPECT_EQ(threadLimitOfThisThread(), 1);
        EXPECT_EQ(threadsForCells(kLargeBlock), 1);
        ThreadChoice choice;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(choice.threadsFor(kLargeBlock), 1);
            choice.sweptIn(1e-3);
        }
        // Lifted again, the thread's blocks may use every thread.
        limitThreadsOfThisThread(0);
        EXPECT_EQ(threadsForCells(kLargeBlock), relaxationThreads());
    });
    limited.join();
    EXPECT_EQ(threadLimitOfThisThread(), 0) << "the limit is of the thread that set it";
    EXPECT_EQ(threadsForCells(kLargeBlock), unlimited);
}

TEST(ThreadLimit, SweepOnALimitedThreadGivesTheSameField) {
    PressureField alone(10, 80, 80), limited(10, 80, 80);  // large enough for 8 threads
    for (PressureField* field : {&alone, &limited}) field->at(1, 40, 40) = -400;
    TopLayerMask mask(80, 80);
    mask.fix(40, 40);
    for (int i = 0; i < 20; ++i) relaxSweep(alone, mask);
    std::thread worker([&] {
        limitThreadsOfThisThread(1);
        for (int i = 0; i < 20; ++i) relaxSweep(limited, mask);
    });
    worker.join();
    EXPECT_EQ(limited.values(), alone.values());
}

}  // namespace
}  // namespace radon
