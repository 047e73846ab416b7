/*
 * Checks boundaryInflow and countTopCellsAtOrBelow against straightforward loops kept here as the
 * yardstick. Random blocks go through both, and the inflow must agree to the last bit, so the
 * order of the additions and each rounding to float are part of what is tested. A field of equal
 * pressures covers the zero case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "solver/relaxation.h"
#include "tests/solver/sweep_cases.h"

namespace radon {
namespace {

// The five face groups one after the other, each in its order, as the flow balance defines them.
float plainInflow(const PressureField& p, float faceFactor, float faceArea) {
    const int nd = p.depth(), nw = p.width(), nl = p.length();
    // Each term is worked out in double and rounded to float, and so is the running sum, so
    // another loop order or a skipped rounding can change the last bits. With inner -10, outer 0,
    // factor 0.0000646 and area 1131 it adds about -0.73: under suction the inflow is negative.
    auto add = [&](float& sum, float inner, float outer) {
        const float term = static_cast<float>((static_cast<double>(inner) - outer) * faceFactor);
        sum = static_cast<float>(static_cast<double>(term) * faceArea + sum);
    };
    float farEnd = 0, nearEnd = 0, farSide = 0, nearSide = 0, bottom = 0;
    // Depth stops at nd - 1 and width at 2 and nw - 1, so cells on the edges where two outer faces
    // meet enter no group. Layer 1 has no group for its upper side.
    for (int d = 1; d <= nd - 1; ++d)
        for (int w = 2; w <= nw - 1; ++w) add(farEnd, p.at(d, w, nl - 1), p.at(d, w, nl));
    for (int d = 1; d <= nd - 1; ++d)
        for (int w = 2; w <= nw - 1; ++w) add(nearEnd, p.at(d, w, 2), p.at(d, w, 1));
    for (int l = 2; l <= nl - 1; ++l)
        for (int d = 1; d <= nd - 1; ++d) add(farSide, p.at(d, nw - 1, l), p.at(d, nw, l));
    for (int l = 2; l <= nl - 1; ++l)
        for (int d = 1; d <= nd - 1; ++d) add(nearSide, p.at(d, 2, l), p.at(d, 1, l));
    for (int l = 2; l <= nl - 1; ++l)
        for (int w = 2; w <= nw - 1; ++w) add(bottom, p.at(nd - 1, w, l), p.at(nd, w, l));
    // The five float sums are joined in double from left to right; only the scaled total is
    // rounded again.
    const double total = static_cast<double>(farEnd) + nearEnd + farSide + nearSide + bottom;
    return static_cast<float>(total * 1.005f);
}

int plainCount(const PressureField& p, float threshold) {
    int count = 0;
    for (int w = 1; w <= p.width(); ++w)
        for (int l = 1; l <= p.length(); ++l)
            if (p.at(1, w, l) <= threshold) ++count;
    return count;
}

// Stricter than ==: 0.0 and -0.0 count as different, while a NaN equals a NaN of the same bits.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Any block shape (deep and narrow, flat and wide) and any values, the outer cells included.
TEST(FaceFlows, InflowAndCountAgreeWithTheGroupByGroupLoops) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> size(2, 40);
    for (int round = 0; round < 300; ++round) {
        // Depth may be as low as 2, which leaves one layer above the bottom. Width and length are
        // raised to at least 3 so that a cell lies between the two sides.
        PressureField field(size(random), std::max(3, size(random)), std::max(3, size(random)));
        testing::fillRandomly(field, random);
        const float faceFactor = round % 2 == 0 ? 0.0000646f : 0.0000694f;
        const float faceArea = round % 2 == 0 ? 1131.0f : 2304.0f;
        ASSERT_TRUE(
            sameBits(boundaryInflow(field, faceFactor, faceArea), plainInflow(field, faceFactor, faceArea)))
            << field.depth() << " x " << field.width() << " x " << field.length();
        for (float threshold : {-4.0f, 0.0f, 100.0f})
            ASSERT_EQ(countTopCellsAtOrBelow(field, threshold), plainCount(field, threshold));
    }
}

TEST(FaceFlows, AFieldAtRestHasNoInflow) {
    PressureField field(5, 7, 9);
    // Every difference between neighbours is 0 here, and 0 is not at or below -4, so both results
    // are zero.
    EXPECT_EQ(boundaryInflow(field, 0.0000646f, 1131.0f), 0.0f);
    EXPECT_EQ(countTopCellsAtOrBelow(field, -4.0f), 0);
}

}  // namespace
}  // namespace radon
