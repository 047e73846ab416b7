#pragma once

#include <optional>
#include <string_view>

namespace radon {

// Reads a decimal number as the data files and numeric answers write it: an optional sign, digits
// with an optional point and fraction, an optional exponent introduced by "E". Nothing else may
// follow. The value is rounded to single precision once, from the exact decimal.
std::optional<float> parseNumber(std::string_view text);

// The same decimals (the same form, "E" or "D" exponents) read as a double, rounded once from the
// exact decimal: the reader of every number of the batch tool's tables, so that what passes the
// check of the form is what is read. Nothing for any other text (nan, inf, hex, empty) or for a
// value beyond double.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace radon
