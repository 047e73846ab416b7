#pragma once

#include <string>

#include "model/pit_input_ranges.h"

namespace radon {

// "point 2 X position 71 ft is outside the range of the entry screen (0 <= v <= 70)"; point (0
// for point 1) is named for an input of each point; valueText is the value as given.
std::string pitRangeProblem(const PitInputRange& input, int point, const std::string& valueText);

}  // namespace radon
