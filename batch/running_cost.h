#pragma once

#include <vector>

namespace radon {

// What a system costs to run: the fan's power at its operating point, its energy over a year of
// running day and night and the price of that, and the heat the room air it exhausts carries out
// of the house over a heating season.

inline constexpr double kHoursPerYear = 8766;  // 365.25 days of 24 hours
// Air at 20 degrees C: 1.204 kg/m3 x 1005 J/(kg K).
inline constexpr double kAirHeatPerCubicMetreKelvin = 1.204 * 1005;

// A fan's power against its flow, from the power column of its curve (W at cm3/s), by rising flow.
struct FanPowerPoint {
    double flowCm3s = 0;
    double powerW = 0;
};

// The power at a flow, straight between the points given and held at the end points beyond them
// (a fan's power changes little at the ends of its curve). 0 for no points.
double fanPowerAt(const std::vector<FanPowerPoint>& curve, double flowCm3s);

struct RunningCost {
    double powerW = 0;
    double energyKWhPerYear = 0;
    double costPerYear = 0;  // in the currency of the price given
};
RunningCost runningCost(double powerW, double pricePerKWh);

// The heat (kWh) that conditioned air drawn out of the house at the flow (cm3/s) carries with it
// over a heating season of the given degree-days (kelvin days, the same as Celsius degree-days).
double exhaustedHeatKWh(double roomAirCm3s, double degreeDaysKelvin);

// Fahrenheit degree-days as kelvin degree-days (a Fahrenheit degree is 5/9 of a kelvin).
inline double kelvinDegreeDays(double fahrenheitDegreeDays) {
    return fahrenheitDegreeDays * 5.0 / 9.0;
}

}  // namespace radon
