/*
 * Words the message for a pit input value outside its entry range, quoting the bounds of that
 * range.
 */
#include "batch/pit_input_ranges.h"

#include "model/plain_number.h"

namespace radon {

namespace {

std::string boundText(double bound) {
    return plainNumber(static_cast<float>(bound));
}

}  // namespace

std::string pitRangeProblem(const PitInputRange& input, int point, const std::string& valueText) {
    const InputRange& range = input.range;
    std::string text = input.perPoint ? "point " + std::to_string(point + 1) + " " : "";
    text += std::string(input.name) + " " + valueText;
    if (*input.unit != '\0') text += std::string(" ") + input.unit;
    // An included bound prints as <= and an excluded one as <, so the message shows which end
    // values still pass.
    return text + " is outside the range of the entry screen (" + boundText(range.low) +
           (range.lowIncluded ? " <= " : " < ") + "v" + (range.highIncluded ? " <= " : " < ") +
           boundText(range.high) + ")";
}

}  // namespace radon
