/*
 * Supplies the built-in inputs and tests a set of inputs against the mat rules. brokenMatRule
 * takes the mats in order and stops at the first rule that ruleBrokenBy reports;
 * matInputsBreakRules only asks whether there was one.
 */
#include "model/mat_inputs.h"

#include "model/units.h"

namespace radon {

namespace {

// The first rule mat m (1 or 2) breaks.
std::optional<MatRule> ruleBrokenBy(const MatInputs& in, int mat) {
    const std::size_t m = static_cast<std::size_t>(mat - 1);
    const float position = in.matPosition[m];
    const float length = in.matLength[m];
    const float margin = matMargin(mat);
    if (length == 0) return MatRule::HasLength;
    // A length equal to the limit passes: on a 50 ft slab mat 1 may be 44 ft long, while 45 ft
    // breaks the rule.
    if (position == kAxial && length > in.slabLength - margin) return MatRule::LeavesMargin;
    if (position == kTransversal && length > in.slabWidth - margin) return MatRule::LeavesMargin;
    if (in.matDistance[m] < 2) return MatRule::ClearOfEdge;
    return std::nullopt;
}

}  // namespace

MatInputs defaultMatInputs(const MatInputs& current) {
    MatInputs in = current;
    in.slabLength = 50;
    in.slabWidth = 50;
    in.permeability = 6E-07f;
    in.pressure = 400;
    in.matCount = 1;
    in.matWidth = 48;
    in.matPosition[0] = kAxial;
    in.matLength[0] = 25;
    in.matDistance[0] = 20;
    return in;
}

std::optional<BrokenMatRule> brokenMatRule(const MatInputs& inputs) {
    // A count that is neither 1 nor 2 gives 0, so no mat is tested and no rule is reported.
    const int mats = inputs.matCount == 1 ? 1 : inputs.matCount == 2 ? 2 : 0;
    for (int mat = 1; mat <= mats; ++mat) {
        if (const std::optional<MatRule> rule = ruleBrokenBy(inputs, mat)) return BrokenMatRule{mat, *rule};
    }
    return std::nullopt;
}

bool matInputsBreakRules(const MatInputs& inputs) {
    return brokenMatRule(inputs).has_value();
}

}  // namespace radon
