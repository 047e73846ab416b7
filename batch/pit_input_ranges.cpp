#include "pit_input_ranges.h"

#include <string_view>

#include "plain_number.h"

namespace radon {

namespace {

std::string boundText(double bound) {
    return plainNumber(static_cast<float>(bound));
}

}  // namespace

bool isInPitRange(const PitInputRange& range, double value) {
    const bool aboveLow = range.lowIncluded ? value >= range.low : value > range.low;
    return aboveLow && value <= range.high;
}

std::string pitRangeProblem(const PitInputRange& range, const std::string& valueText,
                            const std::string& prefix) {
    std::string text = prefix + range.field + " " + valueText;
    if (std::string_view(range.unit).size() > 0) text += std::string(" ") + range.unit;
    text += " is outside the range of the entry screen (" + boundText(range.low) +
            (range.lowIncluded ? " <= " : " < ") + "v <= " + boundText(range.high) + ")";
    return text;
}

}  // namespace radon
