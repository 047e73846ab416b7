#pragma once

// The units and physical constants of both models, in one place.

namespace radon {

// Centimetres per foot. The models count their cells with the single-precision factor...
inline constexpr float kCmPerFoot = 30.48f;
// ...while ENTER's offered distances and the scales of the batch map use the exact one in double.
inline constexpr double kCmPerFootExact = 30.48;

// The viscosity of air, g/(cm s) (poise): mobility is the permeability over it.
inline constexpr float kAirViscosity = 0.00018f;

// The margin (ft) a drainage mat leaves of the slab side it runs along: 6 ft for mat 1, 5 ft for
// mat 2.
inline constexpr float kFirstMatMargin = 6;
inline constexpr float kSecondMatMargin = 5;

// The margin of mat 1 or mat 2.
inline constexpr float matMargin(int mat) {
    return mat == 1 ? kFirstMatMargin : kSecondMatMargin;
}

}  // namespace radon
