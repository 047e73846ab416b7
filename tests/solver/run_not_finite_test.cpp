// A run whose flow balance is no longer a finite number could never meet its stop rule (or would
// meet it with an infinite inflow): the run stops and says so.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "solver/relaxation.h"
#include "solver/relaxation_run.h"
#include "tests/solver/sweep_cases.h"

namespace radon {
namespace {

using testing::SweepCase;

constexpr float kLargest = std::numeric_limits<float>::max();

SweepCase pitBlock() {
    SweepCase c;
    c.depth = 8;
    c.width = 15;
    c.length = 15;
    c.fixedCells = {{8, 8}};
    return c;
}

float flowOutOfPit(const PressureField& p, float faceFactor, float faceArea) {
    const float s = p.at(1, 8, 8);
    const double sum =
        static_cast<double>(faceFlow(s, p.at(2, 8, 8), faceFactor, faceArea)) +
        faceFlow(s, p.at(1, 9, 8), faceFactor, faceArea) + faceFlow(s, p.at(1, 7, 8), faceFactor, faceArea) +
        faceFlow(s, p.at(1, 8, 9), faceFactor, faceArea) + faceFlow(s, p.at(1, 8, 7), faceFactor, faceArea);
    return static_cast<float>(sum);
}

// Runs the block and gives back the balance the run stopped on, or nothing when it did not stop so.
std::optional<FlowSummary> notFiniteBalance(PressureField& field, const SweepCase& c,
                                            const RelaxationRun& run) {
    try {
        runRelaxation(field, c.mask(), run);
    } catch (const FlowBalanceNotFinite& stopped) {
        return stopped.balance;
    }
    return std::nullopt;
}

TEST(RunNotFinite, FlowsBeyondSinglePrecisionStopTheRun) {
    const SweepCase c = pitBlock();
    RelaxationRun run;
    run.faceFactor = 1E30f;
    run.faceArea = 1E10f;
    run.flowOut = [&run](const PressureField& p) { return flowOutOfPit(p, run.faceFactor, run.faceArea); };
    PressureField field = c.initialField();
    const std::optional<FlowSummary> stopped = notFiniteBalance(field, c, run);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->flowOut, -std::numeric_limits<float>::infinity());
}

TEST(RunNotFinite, AFlowThatIsNotANumberStopsTheRun) {
    const SweepCase c = pitBlock();
    RelaxationRun run;
    run.faceFactor = 0.0000646f;
    run.faceArea = 1131.0f;
    run.flowOut = [&run](const PressureField& p) { return flowOutOfPit(p, run.faceFactor, run.faceArea); };
    PressureField field = c.initialField();
    field.at(1, 8, 8) = std::nanf("");
    const std::optional<FlowSummary> stopped = notFiniteBalance(field, c, run);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(std::isnan(stopped->flowOut) || std::isnan(stopped->flowIn));
}

// The inflow grows to infinity only after many sweeps, while the run looks at the balance now and
// then: an outflow of the largest finite number would let only an infinite inflow stop the run,
// which must not pass for a result.
TEST(RunNotFinite, AnInflowThatTurnsInfiniteLateInTheRunStopsItToo) {
    const SweepCase c = pitBlock();
    RelaxationRun run;
    run.faceFactor = 1E19f;  // a face's flow is infinite from 3.4 Pa on, which the cells next to
    run.faceArea = 1E19f;    // the sides reach only after some sweeps
    run.flowOut = [](const PressureField&) { return -kLargest; };
    run.passSeen = [] { return false; };
    PressureField field = c.initialField();
    RelaxationTimes times;
    std::optional<FlowSummary> stopped;
    try {
        runRelaxation(field, c.mask(), run, nullptr, &times);
    } catch (const FlowBalanceNotFinite& balance) {
        stopped = balance.balance;
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->flowIn, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(stopped->flowOut, -kLargest);
    EXPECT_GT(times.balances, 1) << "the first balance was infinite already: the case shows nothing";
}

}  // namespace
}  // namespace radon
