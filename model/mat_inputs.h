#pragma once

#include <array>
#include <optional>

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

// The rules every analysis checks first, for mat 1 and, with a count of 2, for mat 2: each mat
// has a length, leaves its margin (matMargin: 6 ft for mat 1, 5 ft for mat 2) of the slab side it
// runs along, and lies at least 2 ft from the edge. A position other than axial or transversal
// meets no margin rule.
enum class MatRule {
    HasLength,
    LeavesMargin,
    ClearOfEdge,
};

struct BrokenMatRule {
    int mat = 0;  // 1 or 2
    MatRule rule = MatRule::HasLength;
    bool operator==(const BrokenMatRule&) const = default;
};

// The first rule broken, mat 1 before mat 2 and each mat's rules in the order above; nothing when
// the inputs keep them all. matRuleText (model/mat_rule_text.h) words it.
std::optional<BrokenMatRule> brokenMatRule(const MatInputs& inputs);

// True when a rule is broken.
bool matInputsBreakRules(const MatInputs& inputs);

}  // namespace radon
