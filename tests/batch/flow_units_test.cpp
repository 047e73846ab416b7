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
    };
    for (const Conversion& c : conversions) {
        EXPECT_NEAR(c.convert(c.from), c.to, 1e-7 * std::max(1.0, std::abs(c.to))) << c.what << " " << c.from;
    }
}

}  // namespace
}  // namespace radon
