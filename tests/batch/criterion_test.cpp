// The share of the slab at or below a criterion of the user's.
#include "batch/criterion.h"

#include <gtest/gtest.h>

#include "batch/run_summary.h"
#include "tests/batch/batch_fixture.h"

namespace radon::testing {
namespace {

TEST(Criterion, AtMinusFourPascalsItIsTheRunsEfficiencyAndItGrowsWithTheCriterion) {
    for (const char* model : {"pit", "mat"}) {
        TempDir dir;
        RunSummary summary;
        PressureMapData map;
        BatchSession session;
        session.result = &summary;
        session.map = &map;
        const BatchResult run = runRadonModel({model, "--out", dir.path().string()}, session);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(efficiencyAtCriterion(map, kModelsCriterionPa), summary.flows.efficiency) << model;
        const float loose = efficiencyAtCriterion(map, -1), strict = efficiencyAtCriterion(map, -10);
        EXPECT_GT(loose, summary.flows.efficiency) << model;
        EXPECT_LT(strict, summary.flows.efficiency) << model;
        // No cell lies below the suction itself.
        EXPECT_EQ(efficiencyAtCriterion(map, -401), 0) << model;
    }
}

}  // namespace
}  // namespace radon::testing
