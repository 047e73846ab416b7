#pragma once

#include <utility>
#include <vector>

#include "picture/rgb_image.h"

namespace radon {

// A line on the map, in cells from the corner of the map's cells: x along the columns, y along the
// rows (row 1 at the bottom).
struct MapSegment {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The building on a fine run's map: the footprint's outline (its walls), the footings inside, the
// perimeter gap and the cracks, the openings, and the cells outside the model.
struct BuildingMarks {
    std::vector<MapSegment> walls, footings, gaps, cracks;
    std::vector<std::pair<double, double>> openings;
    std::vector<bool> outside;  // per cell, row by row as the map's pressures

    bool empty() const { return walls.empty() && outside.empty(); }
};

inline constexpr Rgb kMapWallColour{0, 0, 0};

// Draws the marks over the cells of a plot whose cells' corner (the left of column 1, the bottom of
// row 1) is at (`cellsLeft`, `cellsBottom`), `cellPixels` a cell.
void drawBuildingMarks(RgbImage& image, const BuildingMarks& marks, int rows, int columns, int cellPixels,
                       int cellsLeft, int cellsBottom);

}  // namespace radon
