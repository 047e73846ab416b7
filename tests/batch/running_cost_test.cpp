// What a system costs to run, against values worked by hand.
#include "batch/running_cost.h"

#include <gtest/gtest.h>

#include "batch/flow_units.h"

namespace radon {
namespace {

TEST(RunningCost, AFanRunningDayAndNightForAYear) {
    // 50 W x 8766 h = 438.3 kWh; at 0.15 a kWh, 65.745 a year.
    const RunningCost cost = runningCost(50, 0.15);
    EXPECT_DOUBLE_EQ(cost.energyKWhPerYear, 438.3);
    EXPECT_NEAR(cost.costPerYear, 65.745, 1e-9);
}

TEST(RunningCost, PowerFollowsTheCurveAndHoldsAtItsEnds) {
    const std::vector<FanPowerPoint> curve{
        {0, 40}, {cfmToCubicCmPerSecond(100), 60}, {cfmToCubicCmPerSecond(150), 64}};
    EXPECT_DOUBLE_EQ(fanPowerAt(curve, cfmToCubicCmPerSecond(50)), 50);
    EXPECT_DOUBLE_EQ(fanPowerAt(curve, cfmToCubicCmPerSecond(125)), 62);
    EXPECT_DOUBLE_EQ(fanPowerAt(curve, cfmToCubicCmPerSecond(400)), 64);
    EXPECT_DOUBLE_EQ(fanPowerAt(curve, -1), 40);
    EXPECT_EQ(fanPowerAt({}, 10), 0);
}

TEST(RunningCost, ExhaustedHeatAgreesWithTheContractorsRuleOfThumb) {
    // 10 cfm of room air over 5000 Fahrenheit degree-days: the rule of thumb 1.08 x cfm x 24 h x
    // degree-days gives 1.08 x 10 x 24 x 5000 = 1,296,000 BTU = 379.8 kWh (3412.14 BTU a kWh).
    // In SI: 0.0047195 m3/s x 1210 J/(m3 K) x 2777.8 K days x 86400 s / 3.6e6 J = 380.7 kWh (the
    // rule's 1.08 is rounded).
    const double kwh = exhaustedHeatKWh(cfmToCubicCmPerSecond(10), kelvinDegreeDays(5000));
    EXPECT_NEAR(kwh, 380.7, 0.1);
    EXPECT_NEAR(kwh, 1296000 / 3412.14, 0.01 * 379.8);
    EXPECT_EQ(exhaustedHeatKWh(0, 3000), 0);
}

}  // namespace
}  // namespace radon
