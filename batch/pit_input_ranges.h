#pragma once

#include <string>

#include "model/pit_input_ranges.h"

namespace radon {

// "point 2 X position 71 ft is outside the range of the entry screen (0 to 70 ft)"; point (0
// for point 1) is named for an input of each point; valueText is the value as given, with its
// unit ("71 ft", "22 m (72.17848 ft)").
std::string pitRangeProblem(const PitInputRange& input, int point, const std::string& valueText);

// The range in words, with the input's unit: "0 to 2000 Pa", "above 0 and up to 75 ft".
std::string pitRangeText(const PitInputRange& input);

}  // namespace radon
