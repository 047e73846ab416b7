/*
 * Checks that a whole run, not just single sweeps, ends alike on the fast sweep and on the plain
 * loop. runToStop sweeps a fresh field, measures the flows after every sweep and returns the
 * figures of the last one. The plain run sets the expected RunEnd, which the runs on 1, 2 and 7
 * threads must equal.
 */
#include <gtest/gtest.h>

#include <functional>

#include "solver/relaxation.h"
#include "tests/solver/sweep_cases.h"

namespace radon {
namespace {

using testing::SweepCase;

// The flow out of the fixed cells (five faces each, as a suction pit has) and the stop rule of
// the pit model: the run ends once the inflow has caught up with it.
float flowOutOfFixedCells(const PressureField& p, const SweepCase& c, float faceFactor, float faceArea) {
    double total = 0;
    for (const auto& [w, l] : c.fixedCells) {
        const float s = p.at(1, w, l);
        // The cast makes the whole sum double, rounded to float once at the end. Fixed cells must
        // lie off the outer rows, since w - 1, w + 1, l - 1 and l + 1 are all read.
        total += static_cast<double>(faceFlow(s, p.at(2, w, l), faceFactor, faceArea)) +
                 faceFlow(s, p.at(1, w + 1, l), faceFactor, faceArea) +
                 faceFlow(s, p.at(1, w - 1, l), faceFactor, faceArea) +
                 faceFlow(s, p.at(1, w, l + 1), faceFactor, faceArea) +
                 faceFlow(s, p.at(1, w, l - 1), faceFactor, faceArea);
    }
    return static_cast<float>(total);
}

struct RunEnd {
    int sweeps = 0;
    float flowIn = 0, flowOut = 0;
    int cellsAtOrBelow = 0;
    // Compares the floats exactly, with no tolerance, so the smallest drift in a flow fails the
    // test.
    bool operator==(const RunEnd&) const = default;
};

RunEnd runToStop(const SweepCase& c, const std::function<bool(PressureField&, const TopLayerMask&)>& sweep) {
    constexpr float kFaceFactor = 0.0000646f, kFaceArea = 1131.0f;
    PressureField field = c.initialField();
    const TopLayerMask mask = c.mask();
    RunEnd end;
    // The cap ends a run that never meets the stop rule; such a run returns with sweeps at 20000.
    while (end.sweeps < 20000) {
        ++end.sweeps;
        sweep(field, mask);
        end.flowIn = boundaryInflow(field, kFaceFactor, kFaceArea);
        end.flowOut = flowOutOfFixedCells(field, c, kFaceFactor, kFaceArea);
        end.cellsAtOrBelow = countTopCellsAtOrBelow(field, -4.0f);
        // Under suction both flows are negative, so the inflow has caught up once it falls below
        // the outflow. The test comes after the sweep, so at least one sweep is always done.
        if (end.flowIn < end.flowOut) break;
    }
    return end;
}

TEST(FullRun, FastSweepStopsAtTheSameSweepWithTheSameFlows) {
    const SweepCase cases[] = {
        {14, 29, 29, {{14, 14}}, -400},                  // the pit defaults
        {9, 19, 25, {{2, 2}, {17, 23}}, -250},           // pits at both corners of the allowed range
        {7, 21, 15, {{5, 4}, {10, 11}, {16, 6}}, -400},  // three pits
    };
    for (const SweepCase& c : cases) {
        const RunEnd plain =
            runToStop(c, [](PressureField& f, const TopLayerMask& m) { return relaxSweepReference(f, m); });
        // Without this, a plain run cut off by the cap could match a fast run cut off there too,
        // and the stop rule would go untested.
        ASSERT_LT(plain.sweeps, 20000) << "the plain run must end by its stop rule";
        for (int threads : {1, 2, 7}) {
            const RunEnd fast = runToStop(c, [threads](PressureField& f, const TopLayerMask& m) {
                return relaxSweepThreads(f, m, nullptr, threads);
            });
            EXPECT_EQ(fast, plain) << c.depth << " x " << c.width << " x " << c.length << ", " << threads
                                   << " threads: " << fast.sweeps << " sweeps against " << plain.sweeps;
        }
    }
}

}  // namespace
}  // namespace radon
