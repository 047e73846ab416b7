/*
 * Checks the default mat inputs and the rules that a mat's length and distance must keep.
 * defaultMatInputs can start from a current record, and brokenMatRule names the first rule broken,
 * while matInputsBreakRules gives the same verdict as a yes or no. The rule table changes the mat
 * fields of the default record, so its lengths are measured against a 50 ft slab.
 */
#include "model/mat_inputs.h"

#include <gtest/gtest.h>

#include <optional>

namespace radon {
namespace {

// The current record differs from the defaults in each field compared here, so a field that was
// wrongly kept or wrongly reset shows up. Slab length and mat 1 are reset; index 1 of the arrays
// survives.
TEST(MatInputsDefaults, KeepTheSecondMatOfTheCurrentRecord) {
    MatInputs current;
    current.slabLength = 80;
    current.matPosition = {kTransversal, kTransversal};
    current.matLength = {10, 11};
    current.matDistance = {12, 13};
    const MatInputs in = defaultMatInputs(current);
    EXPECT_EQ(in.slabLength, 50);
    EXPECT_EQ(in.matPosition[0], kAxial);
    EXPECT_EQ(in.matLength[0], 25);
    EXPECT_EQ(in.matDistance[0], 20);
    EXPECT_EQ(in.matPosition[1], kTransversal);
    EXPECT_EQ(in.matLength[1], 11);
    EXPECT_EQ(in.matDistance[1], 13);
}

struct RuleCase {
    const char* what;
    float count;
    // Position 1 is axial and -1 transversal; lengths and distances are in feet.
    float position1, length1, distance1;
    float position2, length2, distance2;
    std::optional<BrokenMatRule> broken;  // the first rule broken
};

constexpr std::nullopt_t none = std::nullopt;
constexpr MatRule kLength = MatRule::HasLength;
constexpr MatRule kMargin = MatRule::LeavesMargin;
constexpr MatRule kEdge = MatRule::ClearOfEdge;

// The length limit differs by mat: mat 1 may reach 44 ft, leaving 3 ft at each end, but mat 2 may
// reach 45 ft, leaving 2.5 ft. A distance of exactly 2 ft passes. Rules run through mat 1 before
// mat 2, and mat 2 counts only when the count is 2.
TEST(MatInputsRules, Table) {
    const RuleCase cases[] = {
        {"the defaults", 1, 1, 25, 20, 0, 0, 0, none},
        {"axial mat of 44 ft on 50 ft", 1, 1, 44, 20, 0, 0, 0, none},
        {"axial mat just over 44 ft", 1, 1, 44.01f, 20, 0, 0, 0, {{1, kMargin}}},
        {"transversal mat of 44 ft", 1, -1, 44, 20, 0, 0, 0, none},
        {"transversal mat of 45 ft", 1, -1, 45, 20, 0, 0, 0, {{1, kMargin}}},
        {"distance of exactly 2 ft", 1, 1, 25, 2, 0, 0, 0, none},
        {"distance of 1.9 ft", 1, 1, 25, 1.9f, 0, 0, 0, {{1, kEdge}}},
        {"no length", 1, 1, 0, 20, 0, 0, 0, {{1, kLength}}},
        {"one mat ignores the second", 1, 1, 25, 20, 1, 0, 0, none},
        {"two axial mats of 44 and 45 ft", 2, 1, 44, 20, 1, 45, 30, none},
        {"second axial mat of 46 ft", 2, 1, 44, 20, 1, 46, 30, {{2, kMargin}}},
        {"second transversal mat of 45 ft", 2, 1, 25, 20, -1, 45, 30, none},
        {"second transversal mat of 45.5 ft", 2, 1, 25, 20, -1, 45.5f, 30, {{2, kMargin}}},
        {"first of two mats 45 ft", 2, 1, 45, 20, 1, 25, 30, {{1, kMargin}}},
        {"second mat without length", 2, 1, 25, 20, 1, 0, 30, {{2, kLength}}},
        {"second mat 1 ft from the edge", 2, 1, 25, 20, 1, 25, 1, {{2, kEdge}}},
        {"position 3 meets only the length and distance rules", 1, 3, 400, 20, 0, 0, 0, none},
        {"position 3 without length", 1, 3, 0, 20, 0, 0, 0, {{1, kLength}}},
        {"position 3 close to the edge", 1, 3, 25, 1, 0, 0, 0, {{1, kEdge}}},
        {"a count of 3 meets no rule", 3, 1, 0, 0, 1, 0, 0, none},
        {"no length and near the edge: the length comes first", 1, 1, 0, 1, 0, 0, 0, {{1, kLength}}},
        {"both mats broken: mat 1 comes first", 2, 1, 25, 1, 1, 0, 30, {{1, kEdge}}},
    };
    for (const RuleCase& c : cases) {
        MatInputs in = defaultMatInputs();
        // All mat fields are overwritten, so a case never inherits a default length or distance.
        in.matCount = c.count;
        in.matPosition = {c.position1, c.position2};
        in.matLength = {c.length1, c.length2};
        in.matDistance = {c.distance1, c.distance2};
        EXPECT_EQ(brokenMatRule(in), c.broken) << c.what;
        // The yes-or-no form must agree with the detailed one in every case.
        EXPECT_EQ(matInputsBreakRules(in), c.broken.has_value()) << c.what;
    }
}

}  // namespace
}  // namespace radon
