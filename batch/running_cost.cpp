/*
 * Works out a fan's power at a flow, its yearly energy and price, and the heat in exhausted room
 * air, by arithmetic without shared state.
 */
#include "batch/running_cost.h"

namespace radon {

double fanPowerAt(const std::vector<FanPowerPoint>& curve, double flowCm3s) {
    if (curve.empty()) return 0;
    if (flowCm3s <= curve.front().flowCm3s) return curve.front().powerW;
    if (flowCm3s >= curve.back().flowCm3s) return curve.back().powerW;
    std::size_t upper = 1;
    while (curve[upper].flowCm3s < flowCm3s) ++upper;
    const FanPowerPoint& a = curve[upper - 1];
    const FanPowerPoint& b = curve[upper];
    // The lower point's flow is below the one asked and the upper's is not, so the divisor is
    // above zero. Between 100 cm3/s at 20 W and 200 at 40 W, 150 gives 30 W.
    const double t = (flowCm3s - a.flowCm3s) / (b.flowCm3s - a.flowCm3s);
    return a.powerW + t * (b.powerW - a.powerW);
}

RunningCost runningCost(double powerW, double pricePerKWh) {
    RunningCost cost;
    cost.powerW = powerW;
    cost.energyKWhPerYear = powerW * kHoursPerYear / 1000;
    cost.costPerYear = cost.energyKWhPerYear * pricePerKWh;
    return cost;
}

double exhaustedHeatKWh(double roomAirCm3s, double degreeDaysKelvin) {
    constexpr double kSecondsPerDay = 86400;
    constexpr double kJoulesPerKWh = 3.6e6;
    const double cubicMetresPerSecond = roomAirCm3s * 1e-6;
    return kAirHeatPerCubicMetreKelvin * cubicMetresPerSecond * degreeDaysKelvin * kSecondsPerDay /
           kJoulesPerKWh;
}

}  // namespace radon
