/*
 * Paints a building over the cells of a map already laid out in an image. drawBuildingMarks puts
 * the plot's origin and scale into a Plot, which turns cell coordinates into pixels, and
 * drawSegment uses it for the lines. Later marks cover earlier ones, so the order of the loops
 * decides what stays visible.
 */
#include "batch/building_map.h"

#include <algorithm>
#include <cmath>

namespace radon {

namespace {

constexpr Rgb kWall = kMapWallColour;
constexpr Rgb kFooting{90, 90, 90};
constexpr Rgb kLeak{255, 140, 0};
constexpr Rgb kNoModel{224, 224, 224};

struct Plot {
    int cellPixels, cellsLeft, cellsBottom;
    double x(double cells) const { return cellsLeft + cells * cellPixels; }
    // Cells count upwards from the bottom edge while pixel rows count downwards, hence the minus:
    // with cellsBottom 200 and 4 pixels a cell, y(10) is 160.
    double y(double cells) const { return cellsBottom - cells * cellPixels; }
};

// A line as squares of `thickness` pixels every half pixel along it.
void drawSegment(RgbImage& image, const Plot& plot, const MapSegment& s, int thickness, Rgb colour) {
    const double x0 = plot.x(s.x0), y0 = plot.y(s.y0), x1 = plot.x(s.x1), y1 = plot.y(s.y1);
    const int steps = std::max(1, static_cast<int>(std::ceil(2 * std::hypot(x1 - x0, y1 - y0))));
    for (int i = 0; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        const int px = static_cast<int>(std::lround(x0 + f * (x1 - x0))) - thickness / 2;
        const int py = static_cast<int>(std::lround(y0 + f * (y1 - y0))) - thickness / 2;
        image.fill(px, py, thickness, thickness, colour);
    }
}

}  // namespace

void drawBuildingMarks(RgbImage& image, const BuildingMarks& marks, int rows, int columns, int cellPixels,
                       int cellsLeft, int cellsBottom) {
    const Plot plot{cellPixels, cellsLeft, cellsBottom};
    // If not empty, it needs rows * columns entries.
    if (!marks.outside.empty())
        for (int row = 1; row <= rows; ++row)
            for (int column = 1; column <= columns; ++column)
                if (marks.outside[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) +
                                  static_cast<std::size_t>(column - 1)])
                    image.fill(cellsLeft + (column - 1) * cellPixels, cellsBottom - row * cellPixels,
                               cellPixels, cellPixels, kNoModel);
    const int thick = cellPixels >= 4 ? 3 : 2, thin = cellPixels >= 4 ? 2 : 1;
    for (const MapSegment& s : marks.footings) drawSegment(image, plot, s, thin, kFooting);
    for (const MapSegment& s : marks.walls) drawSegment(image, plot, s, thick, kWall);
    // Thinner than the walls, so a wall still shows beside a leak drawn over it.
    for (const MapSegment& s : marks.gaps) drawSegment(image, plot, s, thin, kLeak);
    for (const MapSegment& s : marks.cracks) drawSegment(image, plot, s, thin, kLeak);
    for (const auto& [x, y] : marks.openings) {
        const int size = std::max(3, cellPixels);
        image.fill(static_cast<int>(std::lround(plot.x(x))) - size / 2,
                   static_cast<int>(std::lround(plot.y(y))) - size / 2, size, size, kLeak);
    }
}

}  // namespace radon
