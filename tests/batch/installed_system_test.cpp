// The fan, the pipes and the slab solved together.
#include "batch/installed_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "batch/flow_units.h"

namespace radon {
namespace {

// The small inline fan of the README, in Pa and cm3/s.
FanCurve inlineFan() {
    FanCurve fan;
    const double inwc[] = {2.6, 2.5, 2.0, 1.5, 1.0, 0.5, 0};
    const double cfm[] = {0, 14, 52, 87, 120, 146, 172};
    for (int i = 0; i < 7; ++i)
        fan.points.push_back({inchesOfWaterToPascals(inwc[i]), cfmToCubicCmPerSecond(cfm[i])});
    return fan;
}

PipeRun threeInchPipe(double lengthFt, int elbows) {
    PipeRun pipe;
    pipe.lengthFt = lengthFt;
    pipe.insideDiameterIn = *schedule40InsideDiameterIn(3);
    pipe.elbows90 = elbows;
    return pipe;
}

TEST(InstalledSystem, WithoutPipeLossesItIsTheFansCrossingWithTheSlabsLine) {
    // A slab that draws 30 cm3/s per Pa (a permeable soil): no pipe losses, so the crossing is the
    // one the fan's line gives.
    const double k = 30;
    const InstalledPoint point =
        solveInstalledSystem({{{k}}}, inlineFan(), {threeInchPipe(0, 0), {threeInchPipe(0, 0)}});
    ASSERT_TRUE(point.solved) << point.why;
    const FanOperatingPoint line = fanOperatingPoint(inlineFan(), k);
    ASSERT_TRUE(line.meets);
    EXPECT_NEAR(point.suctionPa[0], line.suctionPa, 1e-6);
    EXPECT_NEAR(point.fanFlowCm3s, line.flowCm3s, 1e-4);
    EXPECT_EQ(point.riserLossPa, 0);
    EXPECT_TRUE(point.withinFanRange);
}

// Every equation of the installed system holds at the point: the fan's pressure at the whole flow,
// less the riser's loss and the branch's, is the pit's suction, and the slab draws the flows of
// those suctions.
void expectSettled(const InstalledPoint& point, const SlabResponse& slab, const FanCurve& fan,
                   const PipeNetwork& pipes) {
    ASSERT_TRUE(point.solved) << point.why;
    const std::size_t n = point.suctionPa.size();
    double whole = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double drawn = 0;
        for (std::size_t j = 0; j < n; ++j) drawn += slab.flowPerPa[i][j] * point.suctionPa[j];
        EXPECT_NEAR(point.flowCm3s[i], drawn, 1e-6 * std::fabs(drawn));
        whole += drawn;
    }
    EXPECT_NEAR(point.fanSuctionPa, fanPressureAt(fan, whole), 1e-6);
    const double manifold = point.fanSuctionPa - pipeLoss(pipes.riser, whole).totalPa();
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(point.suctionPa[i], manifold - pipeLoss(pipes.branches[i], point.flowCm3s[i]).totalPa(),
                    1e-6)
            << "pit " << i + 1;
}

TEST(InstalledSystem, TwoPitsOnAManifoldAgreeWithASolveByBisection) {
    // Two alike pits whose suctions draw on each other (the off-diagonal flow is negative: a pit
    // held at atmospheric pressure gives air to its neighbour's vacuum).
    const SlabResponse slab{{{40, -6}, {-6, 40}}};
    const PipeNetwork pipes{threeInchPipe(12, 2), {threeInchPipe(20, 3), threeInchPipe(20, 3)}};
    const FanCurve fan = inlineFan();
    const InstalledPoint point = solveInstalledSystem(slab, fan, pipes);
    expectSettled(point, slab, fan, pipes);
    // Alike branches take one suction s, each pit drawing (40 - 6) s; bisect on s for the balance.
    const auto imbalance = [&](double s) {
        const double each = 34 * s;
        return fanPressureAt(fan, 2 * each) - pipeLoss(pipes.riser, 2 * each).totalPa() -
               pipeLoss(pipes.branches[0], each).totalPa() - s;
    };
    double low = 0, high = fan.points.front().pressurePa;
    for (int i = 0; i < 200; ++i) (imbalance((low + high) / 2) > 0 ? low : high) = (low + high) / 2;
    EXPECT_NEAR(point.suctionPa[0], low, 1e-7);
    EXPECT_NEAR(point.suctionPa[1], low, 1e-7);
    // The pipes take a real share of the fan's pressure at these flows.
    EXPECT_GT(point.fanSuctionPa - point.suctionPa[0], 10);
}

TEST(InstalledSystem, ALongerBranchLeavesItsPitLessSuction) {
    const SlabResponse slab{{{40, -6, -2}, {-6, 40, -6}, {-2, -6, 40}}};
    const PipeNetwork pipes{threeInchPipe(12, 2),
                            {threeInchPipe(10, 1), threeInchPipe(40, 4), threeInchPipe(80, 6)}};
    const FanCurve fan = inlineFan();
    const InstalledPoint point = solveInstalledSystem(slab, fan, pipes);
    expectSettled(point, slab, fan, pipes);
    EXPECT_GT(point.suctionPa[0], point.suctionPa[1]);
    EXPECT_GT(point.suctionPa[1], point.suctionPa[2]);
    EXPECT_LT(point.iterations, 20);
}

TEST(InstalledSystem, APointBeyondTheFansCurveIsSaidToBe) {
    // The curve listed only down to 0.5 in. w.c. at 146 cfm, and a slab so open that it takes more
    // than that at 0.5 in.: the crossing lies beyond the curve's last point, on its continuation.
    FanCurve fan = inlineFan();
    fan.points.pop_back();
    const InstalledPoint open =
        solveInstalledSystem({{{1e6}}}, fan, {threeInchPipe(0, 0), {threeInchPipe(0, 0)}});
    ASSERT_TRUE(open.solved) << open.why;
    EXPECT_FALSE(open.withinFanRange);
    const InstalledPoint none = solveInstalledSystem({}, fan, {});
    EXPECT_FALSE(none.solved);
    EXPECT_EQ(none.why, "give a fan curve, and a branch pipe for every pit");
}

}  // namespace
}  // namespace radon
