#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "solver/relaxation.h"

namespace radon {
namespace {

// Neighbour values for which the order of the sum shows in the result: two tiny values, then two
// that make the mean fall exactly halfway between two floats. Added first, the tiny ones survive
// and tip the mean up to 1 + 2^-23; added after the large ones, each is half a double's step and
// is lost, and the mean rounds to 1.
struct OrderProbe {
    int divisor;
    std::vector<float> terms;  // in the order the sum takes them
};

OrderProbe probe(int divisor, int count, int tinyAt) {
    OrderProbe p{divisor, std::vector<float>(static_cast<std::size_t>(count), 0.0f)};
    const std::size_t at = static_cast<std::size_t>(tinyAt);
    p.terms[at] = p.terms[at + 1] = std::ldexp(1.0f, -51);
    p.terms[at + 2] = static_cast<float>(divisor);
    p.terms[at + 3] = std::ldexp(static_cast<float>(divisor), -24);
    return p;
}

const float kTippedUp = 1.0f + std::ldexp(1.0f, -23);

// The cell (1, 2, 2) under the slab: below, width+1, width-1, length+1, length-1. The cells at
// width 1 and length 1 are on the sides and keep what they are given.
TEST(SumOrder, UnderTheSlab) {
    for (int tinyAt = 0; tinyAt + 4 <= 5; ++tinyAt) {
        const OrderProbe p = probe(5, 5, tinyAt);
        for (int threads : {0, 1, 2}) {
            PressureField field(5, 6, 7);
            field.at(2, 2, 2) = p.terms[0];
            field.at(1, 3, 2) = p.terms[1];
            field.at(1, 1, 2) = p.terms[2];
            field.at(1, 2, 3) = p.terms[3];
            field.at(1, 2, 1) = p.terms[4];
            const TopLayerMask mask(6, 7);
            threads == 0 ? relaxSweepReference(field, mask)
                         : relaxSweepThreads(field, mask, nullptr, threads);
            EXPECT_EQ(field.at(1, 2, 2), kTippedUp)
                << "tiny terms at " << tinyAt << ", " << threads << " threads";
        }
    }
}

// The cell (2, 2, 2): below, above, length+1, length-1, width-1, width+1. The cell above is held
// fixed so that it keeps its value through the sweep.
TEST(SumOrder, Deeper) {
    for (int tinyAt = 0; tinyAt + 4 <= 6; ++tinyAt) {
        const OrderProbe p = probe(6, 6, tinyAt);
        for (int threads : {0, 1, 2}) {
            PressureField field(5, 6, 7);
            field.at(3, 2, 2) = p.terms[0];
            field.at(1, 2, 2) = p.terms[1];
            field.at(2, 2, 3) = p.terms[2];
            field.at(2, 2, 1) = p.terms[3];
            field.at(2, 1, 2) = p.terms[4];
            field.at(2, 3, 2) = p.terms[5];
            TopLayerMask mask(6, 7);
            mask.fix(2, 2);
            threads == 0 ? relaxSweepReference(field, mask)
                         : relaxSweepThreads(field, mask, nullptr, threads);
            EXPECT_EQ(field.at(2, 2, 2), kTippedUp)
                << "tiny terms at " << tinyAt << ", " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace radon
