#include "model/mat_inputs.h"

#include <gtest/gtest.h>

namespace radon {
namespace {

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
    float position1, length1, distance1;
    float position2, length2, distance2;
    bool broken;
};

TEST(MatInputsRules, Table) {
    const RuleCase cases[] = {
        {"the defaults", 1, 1, 25, 20, 0, 0, 0, false},
        {"axial mat of 44 ft on 50 ft", 1, 1, 44, 20, 0, 0, 0, false},
        {"axial mat just over 44 ft", 1, 1, 44.01f, 20, 0, 0, 0, true},
        {"transversal mat of 44 ft", 1, -1, 44, 20, 0, 0, 0, false},
        {"transversal mat of 45 ft", 1, -1, 45, 20, 0, 0, 0, true},
        {"distance of exactly 2 ft", 1, 1, 25, 2, 0, 0, 0, false},
        {"distance of 1.9 ft", 1, 1, 25, 1.9f, 0, 0, 0, true},
        {"no length", 1, 1, 0, 20, 0, 0, 0, true},
        {"one mat ignores the second", 1, 1, 25, 20, 1, 0, 0, false},
        {"two axial mats of 44 and 45 ft", 2, 1, 44, 20, 1, 45, 30, false},
        {"second axial mat of 46 ft", 2, 1, 44, 20, 1, 46, 30, true},
        {"second transversal mat of 45 ft", 2, 1, 25, 20, -1, 45, 30, false},
        {"second transversal mat of 45.5 ft", 2, 1, 25, 20, -1, 45.5f, 30, true},
        {"first of two mats 45 ft", 2, 1, 45, 20, 1, 25, 30, true},
        {"second mat without length", 2, 1, 25, 20, 1, 0, 30, true},
        {"second mat 1 ft from the edge", 2, 1, 25, 20, 1, 25, 1, true},
        {"position 3 meets only the length and distance rules", 1, 3, 400, 20, 0, 0, 0, false},
        {"position 3 without length", 1, 3, 0, 20, 0, 0, 0, true},
        {"position 3 close to the edge", 1, 3, 25, 1, 0, 0, 0, true},
        {"a count of 3 meets no rule", 3, 1, 0, 0, 1, 0, 0, false},
    };
    for (const RuleCase& c : cases) {
        MatInputs in = defaultMatInputs();
        in.matCount = c.count;
        in.matPosition = {c.position1, c.position2};
        in.matLength = {c.length1, c.length2};
        in.matDistance = {c.distance1, c.distance2};
        EXPECT_EQ(matInputsBreakRules(in), c.broken) << c.what;
    }
}

}  // namespace
}  // namespace radon
