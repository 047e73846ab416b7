#pragma once

#include <optional>
#include <string_view>

namespace radon {

// Reads a decimal number as the data files and numeric answers write it: an optional sign, digits
// with an optional point and fraction, an optional exponent introduced by "E". Nothing else may
// follow. The value is rounded to single precision once, from the exact decimal.
std::optional<float> parseNumber(std::string_view text);

}  // namespace radon
