#pragma once

#include <array>

namespace radon {

inline constexpr int kMaxSuctionPoints = 3;

// The inputs of the suction-pit model. Index 0 of the arrays is suction point 1.
struct PitInputs {
    float slabLength = 0;    // ft, along the x axis
    float slabWidth = 0;     // ft, along the y axis
    float permeability = 0;  // cm2
    float pitRadius = 0;     // cm
    float suctionCount = 0;  // 1 to 3
    std::array<float, kMaxSuctionPoints> suctionX{};         // ft from the slab edge
    std::array<float, kMaxSuctionPoints> suctionY{};         // ft from the slab edge
    std::array<float, kMaxSuctionPoints> appliedPressure{};  // Pa below atmospheric
};

}  // namespace radon
