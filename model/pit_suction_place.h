#pragma once

#include <string>

#include "model/pit_grid.h"

namespace radon {

// Where a suction point refused as too close to the edge lies, and which cells a suction point may
// use, in the words every refusal of it uses: "point 1 lies in cell row 1, column 14 of 29 x 29
// cells" and "a suction cell needs rows 2 to 27 and columns 2 to 27". `allowed` is empty on a grid
// too small to hold any suction cell; both are empty when no point is too close.
struct SuctionPlaceText {
    std::string where;
    std::string allowed;
};

// The first active point of the grid on or next to its edge.
SuctionPlaceText suctionPlaceText(const PitGrid& grid);

}  // namespace radon
