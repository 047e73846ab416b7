#include "model/grid_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace radon {
namespace {

// Runs on cells of 4, 2 and 1 of a result that departs from 10 as c h^p.
std::vector<double> runsOf(double c, double p) {
    return {10 + c * std::pow(4, p), 10 + c * std::pow(2, p), 10 + c};
}

TEST(GridRefinement, ExtrapolatesWithTheObservedOrderAndStatesTheGridsShare) {
    struct Case {
        std::vector<double> runs;
        double value, order;
        bool observed;
        double share;
    };
    const Case cases[] = {
        // Second order from above and below: exact, and the share is 1.25 x the correction.
        {runsOf(3, 2), 10, 2, true, 1.25 * 3 / 10},
        {runsOf(-0.5, 2), 10, 2, true, 1.25 * 0.5 / 10},
        // First order: extrapolated with it.
        {runsOf(1, 1), 10, 1, true, 1.25 * 1 / 10},
        // Faster than second order is taken as second: the correction stays on the safe side.
        {runsOf(1, 3), 11 - 7.0 / 3, 3, true, 1.25 * (7.0 / 3) / (11 - 7.0 / 3)},
        // Two grids: second order assumed, a safety factor of 3.
        {{10 + 3 * 4.0, 10 + 3 * 1.0}, 10, 2, false, 3.0 * 3 / 10},
        // Grids that swing: no order observed, and the share is at least the swing.
        {{10, 12, 11}, 11 - 1.0 / 3, 2, false, 1.0 / (11 - 1.0 / 3)},
    };
    for (const Case& c : cases) {
        const Refined r = refineToZeroCell(c.runs);
        EXPECT_NEAR(r.value, c.value, 1e-12) << c.runs[0];
        EXPECT_NEAR(r.order, c.order, 1e-12) << c.runs[0];
        EXPECT_EQ(r.observed, c.observed) << c.runs[0];
        EXPECT_NEAR(r.gridShare, c.share, 1e-12) << c.runs[0];
    }
    EXPECT_EQ(refineToZeroCell({5}).value, 5);
    EXPECT_EQ(refineToZeroCell({5}).gridShare, 0);
}

}  // namespace
}  // namespace radon
