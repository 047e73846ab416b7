#pragma once

#include "model/input_range.h"

namespace radon {

// The values the pit model takes for each input: the pit entry screen's fields accept nothing
// else, and a batch run holds its inputs to the same ranges.
struct PitInputRange {
    const char* name;  // as named in messages
    const char* unit;  // "" for a count
    bool perPoint;     // an input of each suction point
    InputRange range;
};

inline constexpr PitInputRange kSlabLengthInput{"slab length", "ft", false, {0, 75, false, true}};
inline constexpr PitInputRange kSlabWidthInput{"slab width", "ft", false, {0, 75, false, true}};
// Soil lets gas through or it does not: a permeability of 0 or below would give a run without
// meaning (no flow, or flows of the wrong sign), so only positive values are taken.
inline constexpr PitInputRange kPermeabilityInput{"permeability", "cm2", false, {0, 3, false, true}};
inline constexpr PitInputRange kPitRadiusInput{"pit radius", "cm", false, {30, 50, true, true}};
inline constexpr PitInputRange kSuctionCountInput{"number of suction points", "", false, {1, 3, true, true}};
inline constexpr PitInputRange kSuctionXInput{"X position", "ft", true, {0, 70, true, true}};
inline constexpr PitInputRange kSuctionYInput{"Y position", "ft", true, {0, 70, true, true}};
inline constexpr PitInputRange kAppliedPressureInput{"applied pressure", "Pa", true, {0, 2000, true, true}};

}  // namespace radon
