// Whether a run's flows can be counted in single precision, and the runs at the edges of that scale.
#include "model/flow_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/mat_analysis.h"
#include "model/pit_analysis.h"

namespace radon {
namespace {

// For float, min() is the smallest positive normal number, about 1.1755E-38, and not the most
// negative one. Below it numbers lose digits.
constexpr float kSmallest = std::numeric_limits<float>::min();
constexpr float kLargest = std::numeric_limits<float>::max();

TEST(FlowScale, TheHeldPressureItsTermAndItsFaceFlowMustBeNormalAndTheSumsFinite) {
    const float below = std::nextafter(kSmallest, 0.0f);
    // The term is pressure times face factor, the flow that term times the area. For the default
    // mat 400 x 6.944444E-05 x 2304 gives 64. The term is tested on its own, since 1E-30 x 1E-9 =
    // 1E-39 is too small even though an area of 1E9 makes it 1E-30 again. For the upper limit, six
    // faces of 1E30 in 1E8 cells sum to 6E38, beyond about 3.4E38.
    const struct {
        const char* what;
        float pressure, faceFactor, faceArea;
        double cells;
        FlowScale scale;
    } cases[] = {
        {"the default mat run", -400, 6.944444E-05f, 2304, 14415, FlowScale::Countable},
        {"an overpressure counts as well", 400, 6.944444E-05f, 2304, 14415, FlowScale::Countable},
        {"the smallest normal pressure, term and flow", kSmallest, 1, 1, 1, FlowScale::Countable},
        {"a pressure just below the normal numbers", below, 1, 1, 1, FlowScale::TooSmall},
        {"the smallest number of all", 1.4E-45f, 1E30f, 1E30f, 1, FlowScale::TooSmall},
        {"a normal pressure whose term is not", 1E-30f, 1E-9f, 1E9f, 1, FlowScale::TooSmall},
        {"a normal term whose flow is not", 1E-30f, 1E-5f, 1E-5f, 1, FlowScale::TooSmall},
        {"no pressure", 0, 1, 1, 1, FlowScale::TooSmall},
        {"a sum of faces just within the largest number", kLargest / 6 / 1.005f / 2, 1, 1, 1,
         FlowScale::Countable},
        {"a sum of faces beyond it", kLargest / 6, 1, 1, 1, FlowScale::TooLarge},
        {"every cell's faces count", 1E30f, 1, 1, 1E8, FlowScale::TooLarge},
        {"a term beyond the largest number", 3.4028235E+38f, 10, 1E-30f, 1, FlowScale::TooLarge},
        {"the largest pressure", -3.4028235E+38f, 1, 1, 1, FlowScale::TooLarge},
        {"a pressure that is not a number", std::nanf(""), 1, 1, 1, FlowScale::TooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flowScale(c.pressure, c.faceFactor, c.faceArea, c.cells), c.scale) << c.what;
}

// Runs just inside either edge of the scale meet their stop rule after the sweeps of the defaults:
// the flows scale with the pressure, and nothing of the balance was lost to the edges.
TEST(FlowScale, RunsJustInsideTheEdgesStopAsTheDefaultsDo) {
    // The edge moves with the soil. At a permeability of 3 the pressure itself is the limit, 1.05
    // x 1.1755E-38 = 1.2343E-38; at 1E-12 the term is, and the suction needed is 6E5 times that at
    // 6E-07.
    const struct {
        const char* what;
        float pressure;
        float permeability;
    } cases[] = {
        {"the smallest suction that counts (1.05 x its edge)", 1.9094E-34f, 6E-07f},
        {"the smallest on the most permeable soil", 1.2343E-38f, 3},
        {"the smallest on a tight soil", 1.1456E-28f, 1E-12f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PitInputs pit = defaultPitInputs();
        pit.appliedPressure[0] = c.pressure;
        pit.permeability = c.permeability;
        // Left without a size, as the analysis sizes the field itself.
        PressureField field;
        const PitAnalysis analysis = analysePit(pit, field);
        ASSERT_EQ(analysis.end, PitAnalysisEnd::Solved) << static_cast<int>(analysis.grid.refusal);
        EXPECT_EQ(analysis.summary->counter, 427);
    }
    // For the first case the term sets the edge: 1.1755E-38 / 6.944444E-05 is about 1.6927E-34,
    // and 1.05 times that is 1.7773E-34.
    const struct {
        const char* what;
        float pressure;
        float permeability;
        float sweeps;
    } matCases[] = {
        {"the smallest suction that counts (1.05 x its edge)", 1.7773E-34f, 6E-07f, 231},
        {"the smallest on a tight soil", 1.0664E-28f, 1E-12f, 231},
        {"the largest that counts (its edge / 1.1)", 2.2E+34f, 6E-07f, 231},
    };
    for (const auto& c : matCases) {
        SCOPED_TRACE(c.what);
        MatInputs mat = defaultMatInputs();
        mat.pressure = c.pressure;
        mat.permeability = c.permeability;
        MatGridHeld grid(mat);
        PressureField field;
        // The limit of 1e9 cells is far above the 14415 of the default grid, so the size of the
        // grid refuses none of these runs.
        const MatAnalysis analysis = analyseMats(mat, grid, field, 1e9);
        ASSERT_EQ(analysis.end, MatAnalysisEnd::Solved) << static_cast<int>(analysis.refusal.problem);
        EXPECT_EQ(analysis.summary->counter, c.sweeps);
        // At the largest pressure the sum over all cells comes close to the largest float, so a
        // finite flow in is checked as well as the count of sweeps.
        EXPECT_TRUE(std::isfinite(analysis.summary->flowIn));
    }
}

}  // namespace
}  // namespace radon
