#pragma once

namespace radon {

// The accepted values of an input, compared in double precision before rounding to single.
struct InputRange {
    double low = 1;  // the default range accepts nothing
    double high = 0;
    bool lowIncluded = true;
    bool highIncluded = true;

    constexpr bool contains(double value) const {
        const bool aboveLow = lowIncluded ? value >= low : value > low;
        const bool belowHigh = highIncluded ? value <= high : value < high;
        return aboveLow && belowHigh;
    }
};

}  // namespace radon
