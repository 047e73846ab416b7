// The units a fan is chosen in, against values worked out by hand.
#include "batch/flow_units.h"

#include <gtest/gtest.h>

namespace radon {
namespace {

struct Conversion {
    const char* what;
    double (*convert)(double);
    double from;
    double to;
};

TEST(FlowUnits, ConversionsAgreeWithHandWorkedValues) {
    const Conversion conversions[] = {
        // 1 in. w.c. = 249.0889 Pa; 2.5 in. = 622.72225 Pa; 400 Pa = 400 / 249.0889 = 1.605852... in.
        {"in. w.c. to Pa", inchesOfWaterToPascals, 1, 249.0889},
        {"in. w.c. to Pa", inchesOfWaterToPascals, 2.5, 622.72225},
        {"Pa to in. w.c.", pascalsToInchesOfWater, 249.0889, 1},
        {"Pa to in. w.c.", pascalsToInchesOfWater, 400, 1.6058524},
        // 1 cfm = 28316.846592 cm3 / 60 s = 471.947443 cm3/s; 10 cfm = 4719.47443 cm3/s.
        {"cfm to cm3/s", cfmToCubicCmPerSecond, 1, 471.947443},
        {"cfm to cm3/s", cfmToCubicCmPerSecond, 10, 4719.47443},
        {"cm3/s to cfm", cubicCmPerSecondToCfm, 471.947443, 1},
        {"cm3/s to cfm", cubicCmPerSecondToCfm, -943.894886, -2},
        // 1 L/s = 1000 cm3/s.
        {"L/s to cm3/s", litresPerSecondToCubicCmPerSecond, 1.5, 1500},
        {"cm3/s to L/s", cubicCmPerSecondToLitresPerSecond, -209.24492, -0.20924492},
        // 1 ft2 = 0.3048 m x 0.3048 m = 0.09290304 m2; a 50 ft square slab is 232.2576 m2.
        {"ft2 to m2", squareFeetToSquareMetres, 1, 0.09290304},
        {"ft2 to m2", squareFeetToSquareMetres, 2500, 232.2576},
        // 1 ft = 0.3048 m: 4.9 m = 16.076115... ft; 1 in. = 2.54 cm: 18 in. = 45.72 cm.
        {"m to ft", metresToFeet, 4.9, 16.07611549},
        {"ft to m", feetToMetres, 64, 19.5072},
        {"in. to cm", inchesToCentimetres, 18, 45.72},
        // 1 m3/h = 1,000,000 cm3 / 3600 s = 277.777... cm3/s; 36 m3/h = 10 L/s.
        {"m3/h to cm3/s", cubicMetresPerHourToCubicCmPerSecond, 36, 10000},
        {"m3/h to cm3/s", cubicMetresPerHourToCubicCmPerSecond, 1, 277.7777778},
    };
    for (const Conversion& c : conversions) {
        EXPECT_NEAR(c.convert(c.from), c.to, 1e-7 * std::max(1.0, std::abs(c.to))) << c.what << " " << c.from;
    }
}

// Ten times the models' figure, exactly: the products below are the exact decimals of ten times
// the single-precision values (-209.2339f is -209.2339019775390625; 0.1f is
// 0.100000001490116119384765625; the largest float is 340282346638528859811704183484516925440).
TEST(FlowUnits, PhysicalFlowIsTenTimesTheModelsFigureExactly) {
    const std::pair<float, double> figures[] = {
        {-209.2339f, -2092.339019775390625},
        {0.1f, 1.00000001490116119384765625},
        {-1167.2556f, -11672.55615234375},
        {3.4028234663852886e38f, 3.4028234663852885981170418348451692544e39},
        {1.4e-45f, 1.4012984643248170709e-44},  // the least denormal, 2^-149, times 10
        {0, 0},
    };
    for (const auto& [model, physical] : figures) {
        EXPECT_EQ(physicalFlowCm3s(model), physical) << model;
        EXPECT_EQ(static_cast<float>(physicalFlowCm3s(model) / kPhysicalFlowPerModelFlow), model);
    }
    const PhysicalFlows flows = physicalFlowsOf(FlowSummary{-209.24492f, -209.2339f, 427, 58.57339f});
    EXPECT_EQ(flows.flowInCm3s, -2092.449188232421875);
    EXPECT_EQ(flows.flowOutCm3s, -2092.339019775390625);
    // The README's default pit: 2092.339 cm3/s is 4.4334 cfm and 2.0923 L/s.
    EXPECT_NEAR(cubicCmPerSecondToCfm(-flows.flowOutCm3s), 4.4334, 1e-4);
    EXPECT_NEAR(cubicCmPerSecondToLitresPerSecond(-flows.flowOutCm3s), 2.0923, 1e-4);
}

}  // namespace
}  // namespace radon
