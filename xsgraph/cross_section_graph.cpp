/*
 * Draws one slice of the top layer as a pressure curve, lets the user answer a question on the
 * picture and then restores the text screen. The background, titles, grid and labels are placed in
 * pixels and text positions. After that a viewport and a window are set, so that the curve can be
 * drawn directly in cells and pascals. The order matters: the grid would be misplaced if it were
 * drawn after the window is set.
 */
#include "xsgraph/cross_section_graph.h"

#include <cmath>

#include "console/console.h"
#include "console/graphics_screen.h"
#include "records/top_layer.h"
#include "xsgraph/question_screen.h"

namespace radon {

namespace {

// The pressure scale is fixed, whatever the data.
constexpr float kLowestPressure = -8000;
constexpr float kHighestPressure = 0;

// Start columns of labels two positions wide, 13 columns apart like the grid lines they belong to.
constexpr int kCellLabelColumns[] = {8, 21, 34, 47, 60, 73};
constexpr int kPressureLabelRows[] = {4, 8, 12, 16, 20, 24};

std::string rightAligned(const std::string& text, std::size_t width) {
    // The length is tested first because the unsigned subtraction would wrap for a longer text,
    // which is returned uncut.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void drawTitles(PictureCanvas& canvas, bool axial) {
    canvas.moveTo(2, 31);
    canvas.write("PRESSURE EXTENSION");
    if (axial) {
        canvas.moveTo(3, 30);
        canvas.write("AXIAL CROSS-SECTION");
    } else {
        canvas.moveTo(3, 28);
        canvas.write("TRANSVERSAL CROSS-SECTION");
    }
    canvas.moveTo(26, 32);
    canvas.write("NUMBER OF CELLS ");
    // Written one letter a row, so the 17 letters run down column 1 from row 5 to row 21.
    const std::string axisTitle = "PRESSURE (Pascal)";
    for (std::size_t i = 0; i < axisTitle.size(); ++i) {
        canvas.moveTo(5 + static_cast<int>(i), 1);
        canvas.write(axisTitle.substr(i, 1));
    }
}

void drawGrid(PictureCanvas& canvas) {
    for (int x = 171; x <= 480; x += 103) canvas.drawLine(x, 50, x, 400, kBlack);
    // The last line, at 375, lies on the bottom row of the grey box, one row below the viewport of
    // the curve.
    for (int y = 115; y <= 375; y += 65) canvas.drawLine(68, y, 581, y, kBlack);
}

// Labels wider than their two positions grow to the left, so they stay under their grid line.
void drawCellLabels(PictureCanvas& canvas, float xMin, float xMax) {
    const float step = (xMax - xMin) / 5;
    float value = xMin;
    for (int column : kCellLabelColumns) {
        const std::string text = std::to_string(static_cast<long long>(std::nearbyint(value)));
        canvas.moveTo(25, column + 2 - static_cast<int>(std::max<std::size_t>(text.size(), 2)));
        canvas.writeLine(rightAligned(text, 2));
        // The unrounded value is carried on. With 63 cells, adding 12.4 to the rounded 13 would
        // give 25 for the third label instead of 26.
        value = value + step;
    }
}

void drawPressureLabels(PictureCanvas& canvas) {
    const float step = (kHighestPressure - kLowestPressure) / 5;
    for (int i = 0; i < 6; ++i) {
        const double value = std::trunc(kHighestPressure - static_cast<double>(i) * step);
        canvas.moveTo(kPressureLabelRows[i], 3);
        canvas.writeLine(rightAligned(std::to_string(static_cast<long long>(value)), 6));
    }
}

void drawCurve(PictureCanvas& canvas, const TopLayer& layer, const Slice& slice) {
    // An axial slice runs across the width at a fixed k, a transversal one along the length at a
    // fixed j. The position must lie inside the grid, which askSlice sees to.
    const int count = slice.axial ? layer.width : layer.length;
    const auto pressureAt = [&](int cell) {
        return slice.axial ? layer.at(cell, slice.position) : layer.at(slice.position, cell);
    };
    // Marks each cell by itself, so a slice of a single cell, which has no line to draw, still
    // gets its point.
    for (int cell = 1; cell <= count; ++cell) canvas.setPixel(cell, pressureAt(cell), kMagenta);
    for (int cell = 1; cell < count; ++cell) {
        canvas.drawLine(cell, pressureAt(cell), cell + 1, pressureAt(cell + 1), kMagenta);
    }
}

}  // namespace

std::string crossSectionName(const Slice& slice) {
    return slice.axial ? "cross-section-axial-k" + std::to_string(slice.position)
                       : "cross-section-transversal-j" + std::to_string(slice.position);
}

std::string showCrossSection(Console& console, GraphicsScreen& screen, const TopLayer& layer,
                             const Slice& slice) {
    console.clearScreen();
    screen.enter(crossSectionName(slice));
    PictureCanvas& canvas = screen.canvas();
    const float xMin = 1;
    const float xMax = slice.axial ? layer.nWidth : layer.nLength;

    canvas.fillBox(68, 57, 581, 375, kLightGrey);
    drawTitles(canvas, slice.axial);
    drawGrid(canvas);
    drawCellLabels(canvas, xMin, xMax);
    drawPressureLabels(canvas);

    // Stops at row 374 to keep the curve off the lowest grid line. The window puts 0 Pa at the top
    // and -8000 Pa at the bottom, so -1600 Pa falls near row 57 + 63 = 120.
    canvas.setViewport(68, 57, 581, 374);
    canvas.setWindow(xMin, kLowestPressure, xMax, kHighestPressure);
    drawCurve(canvas, layer, slice);

    canvas.moveTo(28, 5);
    const std::string answer =
        screen.lineInput("another cross section/slice position ? (y/n) :", InputForm::Plain);
    const PictureSave save = screen.leave();
    // Set before the message and the clearing, as both use the current colours.
    console.setColour(kLightGrey, kBlue);
    tellIfPictureNotSaved(console, save);
    console.clearScreen();
    return answer;
}

}  // namespace radon
