#pragma once

#include "model/input_range.h"

namespace radon {

// The values the mat data-entry screen takes for each input. The batch tool holds its runs to the
// slab and mat-width ranges unless it is asked for a larger run.

// The slab is at least 10 ft so that even the widest mat leaves a grid of two layers and
// interior cells; 150 ft keeps the largest grid within a few million cells.
inline constexpr InputRange kMatSlabRange{10, 150, true, true};
// Soil lets gas through: 0 or less means no flow and a run that never ends. The lower bound
// stays far above the smallest single-precision number.
inline constexpr InputRange kMatPermeabilityRange{1E-15, 1E-03, true, true};
// A suction of 0 Pa draws no flow and the run would never stop.
inline constexpr InputRange kMatPressureRange{1, 2000, true, true};
// The mat width is also the cell size: below 20 cm the grid and the run grow without bound;
// above 60 cm a 10 ft slab no longer has interior cells.
inline constexpr InputRange kMatWidthRange{20, 60, true, true};
// A mat needs a length; the longest leaves 5 ft of the largest slab. How much of the slab side it
// may take is checked against the slab at confirmation.
inline constexpr InputRange kMatLengthRange{1, 145, true, true};
// The mat program's rule asks for 2 ft from the edge; the cells of the mat inside the slab are
// checked at confirmation.
inline constexpr InputRange kMatDistanceRange{2, 150, true, true};

}  // namespace radon
