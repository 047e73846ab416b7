#pragma once

#include <array>

namespace radon {

inline constexpr int kMaxMats = 2;

// Mat positions: an axial mat runs along the slab length, a transversal one across its width.
inline constexpr float kAxial = 1;
inline constexpr float kTransversal = -1;

// The twelve inputs of the drainage-mat model, in the order of MATSIM.TMP. Index 0 of the arrays
// is mat 1; the second mat's fields are kept even when there is only one mat.
struct MatInputs {
    float slabLength = 0;                       // ft, along k (the horizontal extent of the slab figure)
    float slabWidth = 0;                        // ft, along j (the vertical extent of the slab figure)
    float permeability = 0;                     // cm2
    float pressure = 0;                         // Pa of suction applied at the mats, a positive number
    float matCount = 0;                         // 1 or 2; any other count runs the two-mat model
    float matWidth = 0;                         // cm, both mats; it is also the cell size of the grid
    std::array<float, kMaxMats> matPosition{};  // kAxial (1) or kTransversal (-1)
    std::array<float, kMaxMats> matLength{};    // ft
    std::array<float, kMaxMats> matDistance{};  // ft from the slab edge
};

// The built-in inputs: one axial mat 25 ft long, 20 ft from the edge of a 50 ft square slab.
// The second mat's fields are taken over from the record given.
MatInputs defaultMatInputs(const MatInputs& current = {});

// The rules every analysis checks first: each mat has a length, leaves 6 ft (mat 1) or 5 ft
// (mat 2) of the slab it runs along, and lies at least 2 ft from the edge. True when a rule is
// broken.
bool matInputsBreakRules(const MatInputs& inputs);

}  // namespace radon
