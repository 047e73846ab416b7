#include "xsgraph/cross_section_graph.h"

#include <cmath>

#include "console/console.h"
#include "console/graphics_surface.h"
#include "records/top_layer.h"
#include "xsgraph/question_screen.h"

namespace radon {

namespace {

// The pressure scale is fixed, whatever the data.
constexpr float kLowestPressure = -8000;
constexpr float kHighestPressure = 0;

constexpr int kCellLabelColumns[] = {8, 21, 34, 47, 60, 73};
constexpr int kPressureLabelRows[] = {4, 8, 12, 16, 20, 24};

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void drawTitles(GraphicsSurface& surface, bool axial) {
    surface.moveTo(2, 31);
    surface.write("PRESSURE EXTENSION");
    if (axial) {
        surface.moveTo(3, 30);
        surface.write("AXIAL CROSS-SECTION");
    } else {
        surface.moveTo(3, 28);
        surface.write("TRANSVERSAL CROSS-SECTION");
    }
    surface.moveTo(26, 32);
    surface.write("NUMBER OF CELLS ");
    const std::string axisTitle = "PRESSURE (Pascal)";
    for (std::size_t i = 0; i < axisTitle.size(); ++i) {
        surface.moveTo(5 + static_cast<int>(i), 1);
        surface.write(axisTitle.substr(i, 1));
    }
}

void drawGrid(GraphicsSurface& surface) {
    for (int x = 171; x <= 480; x += 103) surface.drawLine(x, 50, x, 400, kBlack);
    for (int y = 115; y <= 375; y += 65) surface.drawLine(68, y, 581, y, kBlack);
}

// Labels wider than their two positions grow to the left, so they stay under their grid line.
void drawCellLabels(GraphicsSurface& surface, float xMin, float xMax) {
    const float step = (xMax - xMin) / 5;
    float value = xMin;
    for (int column : kCellLabelColumns) {
        const std::string text = std::to_string(static_cast<long long>(std::nearbyint(value)));
        surface.moveTo(25, column + 2 - static_cast<int>(std::max<std::size_t>(text.size(), 2)));
        surface.writeLine(rightAligned(text, 2));
        value = value + step;
    }
}

void drawPressureLabels(GraphicsSurface& surface) {
    const float step = (kHighestPressure - kLowestPressure) / 5;
    for (int i = 0; i < 6; ++i) {
        const double value = std::trunc(kHighestPressure - static_cast<double>(i) * step);
        surface.moveTo(kPressureLabelRows[i], 3);
        surface.writeLine(rightAligned(std::to_string(static_cast<long long>(value)), 6));
    }
}

void drawCurve(GraphicsSurface& surface, const TopLayer& layer, const Slice& slice) {
    const int count = slice.axial ? layer.width : layer.length;
    const auto pressureAt = [&](int cell) {
        return slice.axial ? layer.at(cell, slice.position) : layer.at(slice.position, cell);
    };
    for (int cell = 1; cell <= count; ++cell) surface.setPixel(cell, pressureAt(cell), kMagenta);
    for (int cell = 1; cell < count; ++cell) {
        surface.drawLine(cell, pressureAt(cell), cell + 1, pressureAt(cell + 1), kMagenta);
    }
}

}  // namespace

std::string crossSectionName(const Slice& slice) {
    return slice.axial ? "cross-section-axial-k" + std::to_string(slice.position)
                       : "cross-section-transversal-j" + std::to_string(slice.position);
}

std::string showCrossSection(Console& console, GraphicsSurface& surface, const TopLayer& layer,
                             const Slice& slice) {
    console.clearScreen();
    surface.setPictureName(crossSectionName(slice));
    surface.enterGraphics();
    const float xMin = 1;
    const float xMax = slice.axial ? layer.nWidth : layer.nLength;

    surface.fillBox(68, 57, 581, 375, kLightGrey);
    drawTitles(surface, slice.axial);
    drawGrid(surface);
    drawCellLabels(surface, xMin, xMax);
    drawPressureLabels(surface);

    surface.setViewport(68, 57, 581, 374);
    surface.setWindow(xMin, kLowestPressure, xMax, kHighestPressure);
    drawCurve(surface, layer, slice);

    surface.moveTo(28, 5);
    const std::string answer =
        surface.lineInput("another cross section/slice position ? (y/n) :", InputForm::Plain);
    surface.leaveGraphics();
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    return answer;
}

}  // namespace radon
