#pragma once

#include <cstdint>
#include <string>

namespace radon {

// The text of a number: a blank or "-", then at most 7 significant digits, in fixed-point form
// while 7 digits suffice, otherwise with an exponent ("1.5E-07").
std::string numText(float value);
std::string numText(std::int16_t value);

}  // namespace radon
