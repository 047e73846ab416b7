#include "batch/pressure_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "batch/flow_units.h"
#include "batch/report_page.h"
#include "model/plain_number.h"
#include "model/units.h"
#include "picture/bitmap_font.h"

namespace radon {

namespace {

constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kOutsideGrid{224, 224, 224};  // the strip along the slab edge that no cell covers

// The plot is at most about this many pixels across, in whole pixels per cell.
constexpr int kPlotPixels = 560;
constexpr int kMaxCellPixels = 24;
constexpr int kLeftMargin = 64;
constexpr int kTopMargin = 72;      // two lines of title, then the y axis title
constexpr int kBottomMargin = 104;  // tick labels, the x axis title and two lines of key
constexpr int kLegendGap = 32;
constexpr int kLegendBarWidth = 24;
constexpr int kLegendLabelRoom = 88;  // gap, labels of up to 8 characters and the right margin
constexpr int kMinLegendHeight = 200;
constexpr int kMinTickPixels = 48;
constexpr int kMinWidth = 608;  // room for the subtitle and the key of a small slab
constexpr int kMinLabelPixels = 18;
constexpr int kTextLeft = 8;  // the titles and the key start here
constexpr char kYAxisTitle[] = "y across the slab width (ft), from the slab edge";

// A colour at a scale position, not at a pressure. The stops of kScale must rise strictly from 0
// to 1: pressureColour takes the first stop that reaches the position and divides by the gap to
// the one before.
struct ColourStop {
    double at;
    Rgb colour;
};

// Pale yellow through orange and red to deep purple: dark enough at the end for the white suction
// marks, never black, so that the black contour stands out everywhere.
constexpr std::array<ColourStop, 5> kScale{{
    {0.00, {252, 253, 191}},
    {0.25, {254, 176, 120}},
    {0.50, {241, 96, 93}},
    {0.75, {183, 55, 121}},
    {1.00, {59, 15, 112}},
}};

// Blends one channel in int and double arithmetic, so a falling channel gives a negative
// difference instead of wrapping round.
std::uint8_t mix(std::uint8_t from, std::uint8_t to, double share) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * share));
}

// Where a pressure lies on the scale, 0 at 0 Pa and 1 at the scale end.
double scalePosition(float pressure, float scaleEnd) {
    // With a scale end of 0 the divisor below would be log1p(0) = 0.
    if (scaleEnd == 0) return 0;
    // With a scale end of -99 Pa, -9 Pa lies at ln 10 / ln 100 = 0.5, halfway along the scale.
    const double position = std::log1p(std::fabs(static_cast<double>(pressure))) /
                            std::log1p(std::fabs(static_cast<double>(scaleEnd)));
    // A pressure of the other sign than the scale end lies before 0 Pa.
    if ((pressure < 0) != (scaleEnd < 0)) return 0;
    return std::clamp(position, 0.0, 1.0);
}

// The inverse of scalePosition: expm1 undoes log1p and the sign comes from the scale end. Position
// 0.5 with an end of -99 Pa gives back -9 Pa.
double pressureAt(double position, float scaleEnd) {
    const double magnitude = std::expm1(position * std::log1p(std::fabs(static_cast<double>(scaleEnd))));
    return scaleEnd < 0 ? -magnitude : magnitude;
}

// The bars lie within the given rectangle, so a frame around an area needs a rectangle one pixel
// larger on each side.
void outline(RgbImage& image, int left, int top, int width, int height, int thickness, Rgb colour) {
    image.fill(left, top, width, thickness, colour);
    image.fill(left, top + height - thickness, width, thickness, colour);
    image.fill(left, top, thickness, height, colour);
    image.fill(left + width - thickness, top, thickness, height, colour);
}

int textWidth(const std::string& text) {
    return static_cast<int>(text.size()) * kGlyphWidth;
}

void drawCells(RgbImage& image, const PressureMapData& data, const PressureMapLayout& layout,
               float scaleEnd) {
    const int s = layout.cellPixels;
    const int strip = data.edgeCells * s;
    if (strip > 0) {
        image.fill(layout.plotLeft, layout.plotTop, strip, layout.plotHeight, kOutsideGrid);
        image.fill(layout.plotLeft, layout.plotBottom() - strip, layout.plotWidth, strip, kOutsideGrid);
    }
    for (int row = 1; row <= data.rows; ++row)
        for (int column = 1; column <= data.columns; ++column)
            image.fill(layout.cellLeft(column), layout.cellTop(row, data.rows), s, s,
                       pressureColour(data.at(row, column), scaleEnd));
}

bool insideContour(float pressure) {
    return pressure <= kMapContourPressure;
}

// Along every cell edge that parts a cell at or below the contour pressure from one above it.
void drawContour(RgbImage& image, const PressureMapData& data, const PressureMapLayout& layout) {
    const int s = layout.cellPixels;
    // A 2-pixel line straddles the edge with one pixel on each side. A 1-pixel line has an offset
    // of 1 / 2 = 0 and falls in the right or the lower cell.
    const int thickness = s >= 4 ? 2 : 1;
    for (int row = 1; row <= data.rows; ++row) {
        for (int column = 1; column <= data.columns; ++column) {
            const bool inside = insideContour(data.at(row, column));
            const int left = layout.cellLeft(column);
            const int top = layout.cellTop(row, data.rows);
            // Looking only at the right and the upper neighbour tests each shared edge once. The
            // outer border of the grid gets no line, even where the area inside the contour
            // reaches it.
            if (column < data.columns && inside != insideContour(data.at(row, column + 1)))
                image.fill(left + s - thickness / 2, top, thickness, s, kMapContourColour);
            if (row < data.rows && inside != insideContour(data.at(row + 1, column)))
                image.fill(left, top - thickness / 2, s, thickness, kMapContourColour);
        }
    }
}

void drawSuctionMarks(RgbImage& image, const PressureMapData& data, const PressureMapLayout& layout) {
    const int s = layout.cellPixels;
    // Cells of 24 pixels give an inset of 4 and a thickness of 2; under 6 pixels the inset is 0
    // and the mark follows the cell edges.
    const int inset = s / 6;
    const int thickness = std::max(1, s / 10);
    for (const CellRectangle& cells : data.suction) {
        const int left = layout.cellLeft(cells.columnFirst) + inset;
        // Higher rows lie higher on the picture, so the last row gives the top of the mark.
        const int top = layout.cellTop(cells.rowLast, data.rows) + inset;
        const int width = (cells.columnLast - cells.columnFirst + 1) * s - 2 * inset;
        const int height = (cells.rowLast - cells.rowFirst + 1) * s - 2 * inset;
        outline(image, left, top, width, height, thickness, kMapSuctionMarkColour);
        // A dark inner line keeps the mark visible on the pale end of the scale.
        if (width > 2 * thickness + 2 && height > 2 * thickness + 2)
            outline(image, left + thickness, top + thickness, width - 2 * thickness, height - 2 * thickness,
                    1, kInk);
    }
}

// A pressure on the colour bar in few characters ("-603", "-4", "-0.5"), so that the labels keep
// to the room beside the bar.
std::string legendText(float pressure) {
    const double value = pressure;
    char text[32];
    if (std::fabs(value) >= 100) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.3g", value);
    }
    return text;
}

// The smallest round step in feet whose ticks stand far enough apart.
double tickStepFeet(const PressureMapData& data, const PressureMapLayout& layout) {
    // At 10 cm and 1 pixel a cell a foot is about 3.05 pixels: 10 ft would be 30 pixels, too
    // close, so the step is 20 ft with 61.
    const double pixelsPerFoot = kCmPerFootExact / data.cellSize * layout.cellPixels;
    for (double step : {1.0, 2.0, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 500.0, 1000.0})
        if (step * pixelsPerFoot >= kMinTickPixels) return step;
    return 1000.0;
}

// The ticks read feet from the slab's edge (0 ft), wherever the plot starts: with a margin of ground
// the plot starts before the edge, and the ticks there are negative.
void drawAxes(RgbImage& image, const PressureMapData& data, const PressureMapLayout& layout) {
    const double cellsPerFoot = kCmPerFootExact / data.cellSize;
    const double step = tickStepFeet(data, layout);
    const int s = layout.cellPixels;
    const int plotBottom = layout.plotBottom();
    const auto firstTick = [&](int margin) {
        return margin > 0 ? -std::floor(margin / cellsPerFoot / step) * step : 0.0;
    };
    for (double feet = firstTick(data.marginColumns);
         feet * cellsPerFoot + data.marginColumns <= data.columns + data.edgeCells; feet += step) {
        const int x = layout.slabLeft() + static_cast<int>(std::lround(feet * cellsPerFoot * s));
        image.fill(x, plotBottom + 1, 1, 6, kInk);
        const std::string label = plainNumber(static_cast<float>(feet));
        image.text(x - textWidth(label) / 2, plotBottom + 8, label, kInk);
    }
    for (double feet = firstTick(data.marginRows);
         feet * cellsPerFoot + data.marginRows <= data.rows + data.edgeCells; feet += step) {
        const int y = layout.slabBottom() - static_cast<int>(std::lround(feet * cellsPerFoot * s));
        image.fill(layout.plotLeft - 7, y, 6, 1, kInk);
        const std::string label = plainNumber(static_cast<float>(feet));
        image.text(layout.plotLeft - 10 - textWidth(label), y - kGlyphHeight / 2, label, kInk);
    }
    const std::string xTitle = "x along the slab length (ft), from the slab edge";
    image.text(layout.plotLeft + (layout.plotWidth - textWidth(xTitle)) / 2, plotBottom + 30, xTitle, kInk);
    image.text(kTextLeft, layout.plotTop - 22, kYAxisTitle, kInk);
}

// What the black line, the white marks and the grey strip mean.
void drawKey(RgbImage& image, const PressureMapData& data, const PressureMapLayout& layout) {
    const int left = 8;
    int top = layout.keyTop;
    image.fill(left, top + kGlyphHeight / 2 - 1, 24, 2, kMapContourColour);
    image.text(left + 32, top, "-4 Pa: inside the black line the slab is at or below -4 Pa", kInk);
    top += kGlyphHeight + 4;
    outline(image, left + 6, top + 2, 12, 12, 2, kMapSuctionMarkColour);
    outline(image, left + 5, top + 1, 14, 14, 1, kInk);
    const bool outsideCells = std::find(data.building.outside.begin(), data.building.outside.end(), true) !=
                              data.building.outside.end();
    const std::string grey = data.edgeCells > 0 ? "; grey: the edge strip no cell covers"
                             : outsideCells     ? "; grey: cells outside the model"
                                                : "";
    image.text(left + 32, top, "white: the " + data.suctionName + grey, kInk);
    if (data.building.empty()) return;
    top += kGlyphHeight + 4;
    image.fill(left, top + kGlyphHeight / 2 - 1, 24, 3, kMapWallColour);
    image.text(left + 32, top, "walls black, footings dark grey; orange: gap, cracks, openings", kInk);
}

void drawLegend(RgbImage& image, const PressureMapLayout& layout, float scaleEnd) {
    const int height = layout.legendHeight;
    for (int r = 0; r < height; ++r) {
        const double position = height > 1 ? static_cast<double>(r) / (height - 1) : 0;
        image.fill(layout.legendLeft, layout.legendTop + r, layout.legendWidth, 1,
                   pressureColour(static_cast<float>(pressureAt(position, scaleEnd)), scaleEnd));
    }
    outline(image, layout.legendLeft - 1, layout.legendTop - 1, layout.legendWidth + 2, height + 2, 1, kInk);
    image.text(layout.legendLeft, layout.legendTop - 22, "Pa", kInk);

    const auto rowOf = [&](float pressure) {
        return layout.legendTop +
               static_cast<int>(std::lround(scalePosition(pressure, scaleEnd) * (height - 1)));
    };
    // The scale end, 0 Pa and the contour first; then round values where there is room.
    std::vector<float> labels{scaleEnd, 0};
    const bool contourOnScale = scaleEnd < kMapContourPressure;
    if (contourOnScale) labels.push_back(kMapContourPressure);
    const float sign = scaleEnd < 0 ? -1.0f : 1.0f;
    for (float magnitude = 1; magnitude < std::fabs(scaleEnd); magnitude *= 10)
        for (float factor : {1.0f, 2.0f, 4.0f})
            if (magnitude * factor < std::fabs(scaleEnd)) labels.push_back(sign * magnitude * factor);
    std::vector<int> placed;
    const int labelLeft = layout.legendLeft + layout.legendWidth + 8;
    for (float pressure : labels) {
        const int row = rowOf(pressure);
        const bool crowded = std::any_of(placed.begin(), placed.end(),
                                         [&](int other) { return std::abs(other - row) < kMinLabelPixels; });
        if (crowded) continue;
        placed.push_back(row);
        image.fill(layout.legendLeft + layout.legendWidth, row, 5, 1, kInk);
        image.text(labelLeft, row - kGlyphHeight / 2, legendText(pressure), kInk);
    }
    if (contourOnScale)
        image.fill(layout.legendLeft, rowOf(kMapContourPressure) - 1, layout.legendWidth, 2, kInk);
}

}  // namespace

PressureMapLayout pressureMapLayout(int rows, int columns) {
    PressureMapData data;
    data.rows = rows;
    data.columns = columns;
    return pressureMapLayout(data);
}

PressureMapLayout pressureMapLayout(const PressureMapData& data) {
    const int rows = data.rows, columns = data.columns;
    PressureMapLayout layout;
    layout.edgeCells = data.edgeCells;
    layout.marginColumns = data.marginColumns;
    layout.marginRows = data.marginRows;
    const int cells = std::max({rows, columns, 1});
    layout.cellPixels = std::clamp(kPlotPixels / cells, 1, kMaxCellPixels);
    layout.plotLeft = kLeftMargin;
    layout.plotTop = kTopMargin;
    layout.plotWidth = (columns + data.edgeCells) * layout.cellPixels;
    layout.plotHeight = (rows + data.edgeCells) * layout.cellPixels;
    // The colour bar stands clear of the y axis title above the plot of a short slab, and the key
    // goes under the bar of a narrow one: no text runs into the bar or its labels.
    layout.legendLeft = std::max(layout.plotLeft + layout.plotWidth + kLegendGap,
                                 kTextLeft + textWidth(kYAxisTitle) + kLegendGap);
    layout.legendTop = layout.plotTop;
    layout.legendWidth = kLegendBarWidth;
    layout.legendHeight = std::max(layout.plotHeight, kMinLegendHeight);
    layout.width = std::max(layout.legendLeft + kLegendBarWidth + kLegendLabelRoom, kMinWidth);
    layout.keyTop = std::max(layout.plotTop + layout.plotHeight + 56,
                             layout.legendTop + layout.legendHeight + kGlyphHeight / 2);
    const int keyLines = data.building.empty() ? 3 : 4;  // the building's marks take a line of their own
    layout.height =
        std::max(layout.plotTop + layout.legendHeight + kBottomMargin + (keyLines - 3) * kGlyphHeight,
                 layout.keyTop + keyLines * kGlyphHeight);
    return layout;
}

float pressureScaleEnd(const PressureMapData& data) {
    // For an empty vector minmax_element returns end iterators, which must not be dereferenced.
    if (data.pressure.empty()) return 0;
    const auto [low, high] = std::minmax_element(data.pressure.begin(), data.pressure.end());
    // One negative cell is enough to choose suction: a field from -3 to 50 Pa ends at -3, and its
    // positive cells get the 0 Pa colour.
    if (*low < 0) return *low;
    return *high;
}

Rgb pressureColour(float pressure, float scaleEnd) {
    const double position = scalePosition(pressure, scaleEnd);
    for (std::size_t i = 1; i < kScale.size(); ++i) {
        if (position <= kScale[i].at) {
            const ColourStop& from = kScale[i - 1];
            const ColourStop& to = kScale[i];
            // Position 0.6 lies between the stops 0.50 and 0.75, a share of 0.4, so red is 241 -
            // 58 * 0.4 = 217.8, rounded to 218.
            const double share = (position - from.at) / (to.at - from.at);
            return {mix(from.colour.red, to.colour.red, share),
                    mix(from.colour.green, to.colour.green, share),
                    mix(from.colour.blue, to.colour.blue, share)};
        }
    }
    // Positions are clamped to 1, the last stop, so a number returns inside the loop; this serves
    // a position that is NaN.
    return kScale.back().colour;
}

RgbImage renderPressureMap(const PressureMapData& data) {
    const PressureMapLayout layout = pressureMapLayout(data);
    RgbImage image(layout.width, layout.height, kBackground);
    const float scaleEnd = pressureScaleEnd(data);
    image.text(8, 8, data.title, kInk);
    image.text(8, 8 + kGlyphHeight + 2, data.subtitle, kInk);
    drawCells(image, data, layout, scaleEnd);
    if (!data.building.empty())
        drawBuildingMarks(image, data.building, data.rows, data.columns, layout.cellPixels,
                          layout.cellLeft(1), layout.cellTop(1, data.rows) + layout.cellPixels);
    drawContour(image, data, layout);
    drawSuctionMarks(image, data, layout);
    outline(image, layout.plotLeft - 1, layout.plotTop - 1, layout.plotWidth + 2, layout.plotHeight + 2, 1,
            kInk);
    drawAxes(image, data, layout);
    drawLegend(image, layout, scaleEnd);
    drawKey(image, data, layout);
    return image;
}

std::string mapTitle(const std::string& model, const std::string& caseName) {
    return model + " model, " + caseName + ": pressure under the slab";
}

// The map goes to the client: flows to three significant digits, the efficiency to 0.1 %.
std::string mapSubtitle(float modelFlowOut, float efficiency) {
    const double drawn = -physicalFlowCm3s(modelFlowOut);
    return "flow drawn " + significantText(cubicCmPerSecondToCfm(drawn), 3) + " cfm (" +
           significantText(cubicCmPerSecondToLitresPerSecond(drawn), 3) + " L/s, " +
           significantText(drawn, 3) + " cm3/s), efficiency " + fixedText(efficiency, 1) + " %";
}

}  // namespace radon
