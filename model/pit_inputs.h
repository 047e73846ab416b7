#pragma once

#include <array>

namespace radon {

inline constexpr int kMaxSuctionPoints = 3;

// The inputs of the suction-pit model. Index 0 of the arrays is suction point 1.
struct PitInputs {
    float slabLength = 0;                                    // ft, along the x axis
    float slabWidth = 0;                                     // ft, along the y axis
    float permeability = 0;                                  // cm2
    float pitRadius = 0;                                     // cm
    float suctionCount = 0;                                  // 1 to 3
    std::array<float, kMaxSuctionPoints> suctionX{};         // ft from the slab edge
    std::array<float, kMaxSuctionPoints> suctionY{};         // ft from the slab edge
    std::array<float, kMaxSuctionPoints> appliedPressure{};  // Pa below atmospheric
};

// The built-in inputs offered on the existing-data screen: one 400 Pa pit in the middle of a
// 50 ft square slab; points 2 and 3 stay zero.
inline PitInputs defaultPitInputs() {
    PitInputs inputs;
    inputs.slabLength = 50;
    inputs.slabWidth = 50;
    inputs.permeability = 6E-07f;
    inputs.pitRadius = 46;
    inputs.suctionCount = 1;
    inputs.suctionX[0] = 25;
    inputs.suctionY[0] = 25;
    inputs.appliedPressure[0] = 400;
    return inputs;
}

// How many points take part in an analysis: point 1 always, point 2 from a count of 2, point 3
// only for a count of exactly 3 (the count is held as a number, so 2.5 or 4 name two points).
inline int activeSuctionPoints(const PitInputs& inputs) {
    int points = 1;
    if (inputs.suctionCount >= 2) ++points;
    if (inputs.suctionCount == 3) ++points;
    return points;
}

}  // namespace radon
