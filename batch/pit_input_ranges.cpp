/*
 * Words an input's allowed range and the complaint about a value outside it; the complaint embeds
 * the range text, so both give the same bounds and unit.
 */
#include "batch/pit_input_ranges.h"

#include "model/plain_number.h"

namespace radon {

namespace {

std::string boundText(double bound) {
    return plainNumber(static_cast<float>(bound));
}

}  // namespace

std::string pitRangeText(const PitInputRange& input) {
    const InputRange& range = input.range;
    // The unit brings its own leading space, so an input with an empty unit ends right after the
    // number.
    const std::string unit = *input.unit != '\0' ? std::string(" ") + input.unit : "";
    if (range.lowIncluded && range.highIncluded)
        return boundText(range.low) + " to " + boundText(range.high) + unit;
    return std::string(range.lowIncluded ? "from " : "above ") + boundText(range.low) +
           (range.highIncluded ? " and up to " : " and below ") + boundText(range.high) + unit;
}

std::string pitRangeProblem(const PitInputRange& input, int point, const std::string& valueText) {
    // The point counts from 0, so 1 reads "point 2"; it is ignored unless the input is per point.
    const std::string text = input.perPoint ? "point " + std::to_string(point + 1) + " " : "";
    return text + input.name + " " + valueText + " is outside the range of the entry screen (" +
           pitRangeText(input) + ")";
}

}  // namespace radon
