#pragma once

#include <string>
#include <vector>

#include "batch/building_map.h"
#include "picture/rgb_image.h"

namespace radon {

// A rectangle of cells of the layer under the slab (1-based, both ends included): a pit's cell or
// a mat's cells.
struct CellRectangle {
    int rowFirst, rowLast;        // across the slab width (pit y, mat j)
    int columnFirst, columnLast;  // along the slab length (pit x, mat k)
};

// A place on the slab in feet from the slab edge, as the inputs give it.
struct SlabPlace {
    double xFt = 0;  // along the slab length
    double yFt = 0;  // across the slab width
};

// What the map shows: the pressures of the layer under the slab of one run and where its suction
// is. Cell index i along an axis covers i - 1 + edgeCells to i + edgeCells cell sizes from the
// plot's corner: on the models' grids edgeCells is 1 (the rule by which they place pits and mats),
// on the fine grid 0, its cells filling the box.
struct PressureMapData {
    std::string title;
    std::string subtitle;              // the run's flow and efficiency, under the title
    std::string suctionName = "pits";  // what the white marks outline, for the key
    float cellSize = 0;                // cm
    int rows = 0;                      // cells across the slab width
    int columns = 0;                   // cells along the slab length
    std::vector<float> pressure;       // Pa, row by row: (row - 1) * columns + column - 1
    int edgeCells = 1;                 // where cell 1 begins, in cells from the plot's corner
    // The ground beyond the slab before its edge (cells along the columns and the rows): the plot
    // starts at the box's corner, and its distances are still read from the slab's edge.
    int marginColumns = 0, marginRows = 0;
    std::vector<CellRectangle> suction;  // marked on the map
    // The slab's size and the pits' places as the inputs give them (ft): the cells reach a little
    // short of the slab's far edges, and a pit stands where it was put, not at its cell's corner.
    double slabLengthFt = 0;
    double slabWidthFt = 0;
    std::vector<SlabPlace> pits;  // one per pit, in order; none for mats
    BuildingMarks building;       // a fine run's building, drawn over the cells

    float at(int row, int column) const {
        return pressure[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) +
                        static_cast<std::size_t>(column - 1)];
    }
};

// Where everything goes on the picture, in pixels. Row 1 of the cells is at the bottom of the plot.
// On the models' grids the plot starts at the slab edge (0 ft, its left and bottom sides): cell 1
// begins one cell size from it, so the strip of one cell size along those sides is no cell of the
// model. On the fine grid the plot starts where cell 1 does, at the box's corner.
struct PressureMapLayout {
    int cellPixels = 0;
    int plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    int legendLeft = 0, legendTop = 0, legendWidth = 0, legendHeight = 0;
    int keyTop = 0;  // the lines under the axes that explain the outline and the marks
    int width = 0, height = 0;

    int edgeCells = 1;  // as the map's data
    int marginColumns = 0, marginRows = 0;

    int cellLeft(int column) const { return plotLeft + (column - 1 + edgeCells) * cellPixels; }
    int cellTop(int row, int rows) const { return plotTop + (rows - row) * cellPixels; }
    int plotBottom() const { return plotTop + plotHeight; }
    // The slab's edge (0 ft) on the picture, and the pixels of a foot.
    int slabLeft() const { return plotLeft + marginColumns * cellPixels; }
    int slabBottom() const { return plotBottom() - marginRows * cellPixels; }
};

PressureMapLayout pressureMapLayout(const PressureMapData& data);
// The layout of a map on the models' grid (cell 1 one cell from the slab edge, no margin).
PressureMapLayout pressureMapLayout(int rows, int columns);

// The pressure at the far end of the colour scale: the most negative one under the slab (the most
// positive one for an overpressure).
float pressureScaleEnd(const PressureMapData& data);

// The colour of a pressure on the scale from 0 Pa (pale yellow) to the scale end (deep purple).
// The scale follows the logarithm of 1 + |p|, so that the few pascals at the edge of the field are
// told apart as well as the hundreds at the suction.
Rgb pressureColour(float pressure, float scaleEnd);

// The contour is drawn at this pressure along the cell edges that part cells at or below it
// from cells above it: the outline of the area the efficiency counts.
inline constexpr float kMapContourPressure = -4.0f;
inline constexpr Rgb kMapContourColour{0, 0, 0};
inline constexpr Rgb kMapSuctionMarkColour{255, 255, 255};

RgbImage renderPressureMap(const PressureMapData& data);

// The title and subtitle of a run's map: what the case is, its flow drawn (the physical flow, from
// the model's own figure of the flow out) and its efficiency.
std::string mapTitle(const std::string& model, const std::string& caseName);
std::string mapSubtitle(float modelFlowOut, float efficiency);

}  // namespace radon
