#pragma once

#include <string>

namespace radon {

// The range the pit edit/entry screen accepts for a field: low < v (or low <= v) and v <= high.
// The interactive program cannot be given values outside them, so a batch run refuses them too.
// (The field editor of the entry screen keeps the same table by screen position; once it offers
// a check by field, that check should replace this one.)
struct PitInputRange {
    const char* field;  // as named in messages
    const char* unit;
    double low;
    bool lowIncluded;
    double high;
};

inline constexpr PitInputRange kSlabLengthRange{"slab length", "ft", 0, false, 75};
inline constexpr PitInputRange kSlabWidthRange{"slab width", "ft", 0, false, 75};
inline constexpr PitInputRange kPermeabilityRange{"permeability", "cm2", -0.00005, false, 3};
inline constexpr PitInputRange kPitRadiusRange{"pit radius", "cm", 30, true, 50};
inline constexpr PitInputRange kSuctionCountRange{"number of suction points", "", 1, true, 3};
inline constexpr PitInputRange kSuctionXRange{"X position", "ft", 0, true, 70};
inline constexpr PitInputRange kSuctionYRange{"Y position", "ft", 0, true, 70};
inline constexpr PitInputRange kAppliedPressureRange{"applied pressure", "Pa", 0, true, 2000};

bool isInPitRange(const PitInputRange& range, double value);

// "slab length 80 ft is outside the range of the entry screen (0 < v <= 75)"; valueText is the
// value as given.
std::string pitRangeProblem(const PitInputRange& range, const std::string& valueText,
                            const std::string& prefix = "");

}  // namespace radon
