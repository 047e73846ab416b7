#pragma once

namespace radon {

// The units a fan is chosen in, against the units the models work in (Pa, cm3/s, ft2).
inline constexpr double kPascalsPerInchOfWater = 249.0889;     // 1 in. w.c. (water at 4 degrees C)
inline constexpr double kCubicCmPerSecondPerCfm = 471.947443;  // 1 ft3/min = 28316.846592 cm3 / 60 s
inline constexpr double kCubicCmPerSecondPerLitrePerSecond = 1000;
inline constexpr double kSquareMetresPerSquareFoot = 0.09290304;  // (0.3048 m)^2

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
inline double squareFeetToSquareMetres(double squareFeet) {
    return squareFeet * kSquareMetresPerSquareFoot;
}

}  // namespace radon
