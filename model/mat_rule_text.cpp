#include "model/mat_rule_text.h"

#include "model/plain_number.h"

namespace radon {

namespace {

std::string matName(int mat) {
    return "DRAINMAT (" + std::to_string(mat + 1) + ")";
}

// The first rule the mat breaks, or "". The margin is 6 ft for the first mat, 5 ft for the second.
std::string brokenRule(const MatInputs& in, int mat, float margin) {
    const float position = in.matPosition[mat];
    const float length = in.matLength[mat];
    const std::string name = matName(mat);
    if (length == 0) return name + " has no length";
    const auto tooLong = [&](const char* kind, const char* side, float slab) {
        const float longest = slab - margin;
        return name + " is " + plainNumber(length) + " ft long: " + kind + " mat may be at most the slab " +
               side + " less " + plainNumber(margin) + " ft, " + plainNumber(longest) + " ft";
    };
    if (position == kAxial && length > in.slabLength - margin)
        return tooLong("an axial", "length", in.slabLength);
    if (position == kTransversal && length > in.slabWidth - margin)
        return tooLong("a transversal", "width", in.slabWidth);
    if (in.matDistance[mat] < 2)
        return name + " lies " + plainNumber(in.matDistance[mat]) +
               " ft from the slab edge: at least 2 ft is needed";
    return "";
}

}  // namespace

std::string brokenMatRuleText(const MatInputs& inputs) {
    std::string rule;
    if (inputs.matCount == 1 || inputs.matCount == 2) rule = brokenRule(inputs, 0, 6);
    if (rule.empty() && inputs.matCount == 2) rule = brokenRule(inputs, 1, 5);
    return rule;
}

}  // namespace radon
