#pragma once

#include "solver/flow_summary.h"

namespace radon {

// The units a fan is chosen in, against the units the models work in (Pa, cm3/s, ft2).
inline constexpr double kPascalsPerInchOfWater = 249.0889;     // 1 in. w.c. (water at 4 degrees C)
inline constexpr double kCubicCmPerSecondPerCfm = 471.947443;  // 1 ft3/min = 28316.846592 cm3 / 60 s
inline constexpr double kCubicCmPerSecondPerLitrePerSecond = 1000;
inline constexpr double kSquareMetresPerSquareFoot = 0.09290304;  // (0.3048 m)^2
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kCentimetresPerInch = 2.54;
inline constexpr double kCubicCmPerSecondPerCubicMetrePerHour = 1e6 / 3600;  // 277.78 cm3/s

// The models work a face's flow out as mobility x pressure difference x face area / cell size, the
// mobility in cm3 s/g and the pressures in Pa; a Pa is 10 g/(cm s2), so the figure they label
// "cm3/sec" (on the screens and in the files) is a tenth of the flow in cm3/s. The workbench
// reports and decides with the physical flow.
inline constexpr double kPhysicalFlowPerModelFlow = 10;

// The physical flow (cm3/s, the model's sign) of a figure as the models show it. Exact: a float
// times 10 needs at most 28 of the double's 53 bits.
inline double physicalFlowCm3s(float modelFigure) {
    return kPhysicalFlowPerModelFlow * static_cast<double>(modelFigure);
}

// The physical flows of a run, negative under suction as the models sign them: in through the
// open soil faces (the relaxation's with its factor 1.005) and out at the suction.
struct PhysicalFlows {
    double flowInCm3s = 0;
    double flowOutCm3s = 0;
};
inline PhysicalFlows physicalFlowsOf(const FlowSummary& modelFigures) {
    return {physicalFlowCm3s(modelFigures.flowIn), physicalFlowCm3s(modelFigures.flowOut)};
}

inline double pascalsToInchesOfWater(double pascals) {
    return pascals / kPascalsPerInchOfWater;
}
inline double inchesOfWaterToPascals(double inches) {
    return inches * kPascalsPerInchOfWater;
}
inline double cubicCmPerSecondToCfm(double flow) {
    return flow / kCubicCmPerSecondPerCfm;
}
inline double cfmToCubicCmPerSecond(double cfm) {
    return cfm * kCubicCmPerSecondPerCfm;
}
inline double cubicCmPerSecondToLitresPerSecond(double flow) {
    return flow / kCubicCmPerSecondPerLitrePerSecond;
}
inline double litresPerSecondToCubicCmPerSecond(double litres) {
    return litres * kCubicCmPerSecondPerLitrePerSecond;
}
inline double metresToFeet(double metres) {
    return metres / kMetresPerFoot;
}
inline double feetToMetres(double feet) {
    return feet * kMetresPerFoot;
}
inline double inchesToCentimetres(double inches) {
    return inches * kCentimetresPerInch;
}
inline double cubicMetresPerHourToCubicCmPerSecond(double cubicMetresPerHour) {
    return cubicMetresPerHour * kCubicCmPerSecondPerCubicMetrePerHour;
}
inline double squareFeetToSquareMetres(double squareFeet) {
    return squareFeet * kSquareMetresPerSquareFoot;
}

}  // namespace radon
