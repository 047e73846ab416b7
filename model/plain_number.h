#pragma once

#include <string>

#include "model/num_text.h"

namespace radon {

// A number as the data files and screens write it (numText), without the blank that stands for
// the sign of a positive number.
inline std::string plainNumber(float value) {
    std::string text = numText(value);
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

}  // namespace radon
