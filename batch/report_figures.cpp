/*
 * Draws the figures of the reports as SVG text: the pressure map with its labelled dots, and
 * charts of pressure along lines across the slab. pressureProfiles chooses the lines by the kind
 * of suction and samples the map along them; profileChartSvg then draws one chart for the
 * ProfileLine it is given. Rows and columns count from 1, and cell n covers n to n + 1 cell sizes
 * from the slab edge, so its middle lies at n + 0.5. Nothing is kept between calls.
 */
#include "batch/report_figures.h"

#include <algorithm>
#include <cmath>

#include "batch/report_page.h"
#include "model/plain_number.h"
#include "model/units.h"

namespace radon {

namespace {

std::string px(double value) {
    return figureText(std::round(value * 10) / 10, 7);
}

double feetPerCell(const PressureMapData& map) {
    return map.cellSize / kCmPerFootExact;
}

// A round step (1, 2 or 5 times a power of ten) that cuts the span into about `parts`.
double roundStep(double span, int parts) {
    // The negated test also catches NaN. For a span of 37 in 8 parts raw is 4.625 and power 1; 1
    // and 2 are too small, so the step is 5. Taking the first step not below raw keeps the number
    // of intervals from exceeding about `parts`.
    if (!(span > 0)) return 1;
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw) return factor * power;
    return 10 * power;
}

// The row or column through the middle of a mat, across the whole slab.
ProfileLine matProfile(const PressureMapData& map, const CellRectangle& mat, int number) {
    ProfileLine line;
    const double cellFt = feetPerCell(map);
    // The longer side sets the direction, and a square mat counts as axial. The line runs through
    // the middle row or column; rows 4 to 7 give row 5, as the division drops the half.
    const bool axial = mat.columnLast - mat.columnFirst >= mat.rowLast - mat.rowFirst;
    line.title = "Along mat " + std::to_string(number) + (axial ? " (axial)" : " (transversal)");
    if (axial) {
        const int row = (mat.rowFirst + mat.rowLast) / 2;
        line.axisTitle = "x along the slab length (ft), from the slab edge";
        for (int column = 1; column <= map.columns; ++column)
            line.points.push_back({(column + 0.5) * cellFt, map.at(row, column)});
        // The marks are the mat's outer edges, not cell middles: columns 3 to 10 with cells of 0.5
        // ft give 1.5 and 5.5 ft.
        line.marks.push_back({mat.columnFirst * cellFt, "mat " + std::to_string(number) + " from"});
        line.marks.push_back({(mat.columnLast + 1) * cellFt, "to"});
    } else {
        const int column = (mat.columnFirst + mat.columnLast) / 2;
        line.axisTitle = "y across the slab width (ft), from the slab edge";
        for (int row = 1; row <= map.rows; ++row)
            line.points.push_back({(row + 0.5) * cellFt, map.at(row, column)});
        line.marks.push_back({mat.rowFirst * cellFt, "mat " + std::to_string(number) + " from"});
        line.marks.push_back({(mat.rowLast + 1) * cellFt, "to"});
    }
    return line;
}

ProfileLine singlePitProfile(const PressureMapData& map, const CellRectangle& pit) {
    ProfileLine line;
    const double cellFt = feetPerCell(map);
    line.title = "Along the slab length through the pit";
    line.axisTitle = "x along the slab length (ft), from the slab edge";
    for (int column = 1; column <= map.columns; ++column)
        line.points.push_back({(column + 0.5) * cellFt, map.at(pit.rowFirst, column)});
    line.marks.push_back({(pit.columnFirst + 0.5) * cellFt, "pit 1"});
    return line;
}

// The straight line through the middles of the cells of pits 1 and 2, from where it enters the
// cells to where it leaves them, sampled every quarter cell.
ProfileLine twoPitProfile(const PressureMapData& map) {
    ProfileLine line;
    const double cellFt = feetPerCell(map);
    line.title = "Along the line through pits 1 and 2";
    line.axisTitle = "distance along the line (ft), from where it enters the cells";
    const CellRectangle& a = map.suction[0];
    const CellRectangle& b = map.suction[1];
    const double ax = a.columnFirst + 0.5, ay = a.rowFirst + 0.5;
    // Measured in cells. It must not be zero, as the next line divides by it; pressureProfiles
    // sends pits in the same cell to singlePitProfile instead.
    const double length = std::hypot(b.columnFirst - a.columnFirst, b.rowFirst - a.rowFirst);
    const double ux = (b.columnFirst - a.columnFirst) / length, uy = (b.rowFirst - a.rowFirst) / length;
    // The cells cover 1 to n + 1 cell sizes along each axis.
    double low = -1e9, high = 1e9;
    // Narrows low and high to the part of the line between two edges. With pit 1 in column 5 and
    // pit 2 in column 9 of the same row, on 20 columns, ax is 5.5 and t runs from -4.5 to 15.5;
    // the row direction has step 0 and sets no limit.
    const auto clip = [&](double start, double step, double from, double to) {
        if (step == 0) return;
        const double t1 = (from - start) / step, t2 = (to - start) / step;
        low = std::max(low, std::min(t1, t2));
        high = std::min(high, std::max(t1, t2));
    };
    clip(ax, ux, 1, map.columns + 1);
    clip(ay, uy, 1, map.rows + 1);
    for (double t = low; t < high; t += 0.25) {
        // At the edges rounding could put the floor one cell outside the map, so the indices are
        // held to it.
        const int column = std::clamp(static_cast<int>(std::floor(ax + t * ux)), 1, map.columns);
        const int row = std::clamp(static_cast<int>(std::floor(ay + t * uy)), 1, map.rows);
        line.points.push_back({(t - low) * cellFt, map.at(row, column)});
    }
    for (std::size_t i = 0; i < map.suction.size(); ++i) {
        // Offset from pit 1 in cells; px here hides the function of that name. The dot product
        // with the unit vector gives the distance along the line, the cross product below the
        // distance from it, which has to be under half a cell for a third pit.
        const double px = map.suction[i].columnFirst + 0.5 - ax, py = map.suction[i].rowFirst + 0.5 - ay;
        const double along = px * ux + py * uy;
        // A third pit is marked only where it lies on the line.
        if (i < 2 || std::fabs(px * uy - py * ux) < 0.5)
            line.marks.push_back({(along - low) * cellFt, "pit " + std::to_string(i + 1)});
    }
    return line;
}

}  // namespace

std::string mapFigureSvg(const PressureMapData& map, const std::vector<MapMarker>& markers) {
    const RgbImage picture = renderPressureMap(map);
    const PressureMapLayout layout = pressureMapLayout(map.rows, map.columns);
    // With cells of 15.24 cm drawn 6 pixels wide a foot takes 12 pixels.
    const double pixelsPerFoot = kCmPerFootExact / map.cellSize * layout.cellPixels;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"map\" viewBox=\"0 0 " +
                      std::to_string(picture.width()) + " " + std::to_string(picture.height()) +
                      "\" role=\"img\" aria-label=\"" + htmlEscape(map.title) + "\">";
    svg += "<image width=\"" + std::to_string(picture.width()) + "\" height=\"" +
           std::to_string(picture.height()) + "\" href=\"" + pngDataUri(picture) + "\"/>";
    for (const MapMarker& marker : markers) {
        const double x = layout.plotLeft + marker.xFt * pixelsPerFoot;
        // SVG counts y downwards while the slab width runs upwards, hence the subtraction from the
        // bottom.
        const double y = layout.plotBottom() - marker.yFt * pixelsPerFoot;
        svg += "<g class=\"hole\"><circle cx=\"" + px(x) + "\" cy=\"" + px(y) +
               "\" r=\"5\" fill=\"#00a0c8\" stroke=\"#fff\" stroke-width=\"1.5\"/>";
        // The white outline is painted before the black fill, so the label stays readable on the
        // dark parts of the map.
        svg +=
            "<text x=\"" + px(x + 8) + "\" y=\"" + px(y - 6) +
            "\" font-size=\"12\" font-family=\"sans-serif\" fill=\"#000\" stroke=\"#fff\" stroke-width=\"3\" "
            "paint-order=\"stroke\">" +
            htmlEscape(marker.label) + "</text></g>";
    }
    return svg + "</svg>";
}

std::vector<ProfileLine> pressureProfiles(const PressureMapData& map, bool pits) {
    std::vector<ProfileLine> lines;
    if (map.suction.empty() || map.rows < 1 || map.columns < 1) return lines;
    if (!pits) {
        for (std::size_t m = 0; m < map.suction.size(); ++m)
            lines.push_back(matProfile(map, map.suction[m], static_cast<int>(m) + 1));
        return lines;
    }
    // The size test comes first because suction[1] exists only with two pits or more. Two pits in
    // one cell define no direction.
    const bool onePlace =
        map.suction.size() == 1 || (map.suction[0].columnFirst == map.suction[1].columnFirst &&
                                    map.suction[0].rowFirst == map.suction[1].rowFirst);
    lines.push_back(onePlace ? singlePitProfile(map, map.suction[0]) : twoPitProfile(map));
    return lines;
}

std::string profileChartSvg(const ProfileLine& line) {
    constexpr double width = 680, height = 300;
    constexpr double left = 64, right = 16, top = 28, bottom = 48;
    const double plotWidth = width - left - right, plotHeight = height - top - bottom;
    // These starting values keep the scales from collapsing on few or weak points, and a lowest of
    // -5 or below keeps the -4 Pa line within the plot.
    double farthest = 1, lowest = -5;
    for (const auto& [distance, pressure] : line.points) {
        farthest = std::max(farthest, distance);
        lowest = std::min(lowest, static_cast<double>(pressure));
    }
    const double xStep = roundStep(farthest, 8);
    const double xEnd = std::ceil(farthest / xStep) * xStep;
    // The scale of the map: the logarithm of 1 + |p|, from 0 Pa down to the run's lowest pressure,
    // so that -4 Pa stands clear of 0 Pa whatever the suction.
    const double scaleEnd = std::log1p(-lowest);
    const auto xOf = [&](double feet) { return left + feet / xEnd * plotWidth; };
    // Positive pressures are drawn at 0. With a lowest pressure of -250 Pa, -4 Pa lies about 65
    // units below the top of the 224 high plot; a linear scale would put it at less than 4.
    const auto yOf = [&](double pa) { return top + std::log1p(std::max(0.0, -pa)) / scaleEnd * plotHeight; };
    std::vector<double> ticks{0};
    // Ticks at 1, 2 and 4 times powers of ten stop short of 80 % of the lowest pressure, which
    // leaves room for its own label: -300 Pa gives -1 to -200 and then -300.
    for (double magnitude = 1; magnitude < -lowest; magnitude *= 10)
        for (double factor : {1.0, 2.0, 4.0})
            if (magnitude * factor < -lowest * 0.8) ticks.push_back(-magnitude * factor);
    ticks.push_back(std::round(lowest));

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"profile\" viewBox=\"0 0 " +
                      px(width) + " " + px(height) +
                      "\" font-family=\"sans-serif\" font-size=\"12\" role=\"img\" aria-label=\"" +
                      htmlEscape(line.title) + "\">";
    svg += "<rect x=\"" + px(left) + "\" y=\"" + px(top) + "\" width=\"" + px(plotWidth) + "\" height=\"" +
           px(plotHeight) + "\" fill=\"#fff\" stroke=\"#000\"/>";
    // Half a step of slack lets the line at xEnd be drawn although repeated addition may overshoot
    // it slightly.
    for (double feet = 0; feet <= xEnd + xStep / 2; feet += xStep) {
        const std::string x = px(xOf(feet));
        svg += "<line x1=\"" + x + "\" y1=\"" + px(top) + "\" x2=\"" + x + "\" y2=\"" +
               px(top + plotHeight + 5) + "\" stroke=\"#ddd\"/><text x=\"" + x + "\" y=\"" +
               px(top + plotHeight + 18) + "\" text-anchor=\"middle\">" + figureText(feet, 6) + "</text>";
    }
    for (double pa : ticks) {
        const std::string y = px(yOf(pa));
        svg += "<line x1=\"" + px(left - 5) + "\" y1=\"" + y + "\" x2=\"" + px(left + plotWidth) +
               "\" y2=\"" + y + "\" stroke=\"#ddd\"/><text x=\"" + px(left - 8) + "\" y=\"" +
               px(yOf(pa) + 4) + "\" text-anchor=\"end\">" + figureText(pa, 6) + "</text>";
    }
    for (const auto& [distance, label] : line.marks) {
        const std::string x = px(xOf(distance));
        svg += "<line x1=\"" + x + "\" y1=\"" + px(top) + "\" x2=\"" + x + "\" y2=\"" + px(top + plotHeight) +
               "\" stroke=\"#555\" stroke-dasharray=\"2 3\"/><text x=\"" + x + "\" y=\"" + px(top - 6) +
               "\" text-anchor=\"middle\">" + htmlEscape(label) + "</text>";
    }
    const std::string contour = px(yOf(kMapContourPressure));
    svg += "<line class=\"contour\" x1=\"" + px(left) + "\" y1=\"" + contour + "\" x2=\"" +
           px(left + plotWidth) + "\" y2=\"" + contour +
           "\" stroke=\"#c00\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>";
    svg += "<text x=\"" + px(left + plotWidth - 4) + "\" y=\"" + px(yOf(kMapContourPressure) - 4) +
           "\" text-anchor=\"end\" fill=\"#c00\">-4 Pa</text>";
    std::string points;
    for (const auto& [distance, pressure] : line.points)
        points += px(xOf(distance)) + "," + px(yOf(pressure)) + " ";
    // Drawn after the grid, the marks and the contour, so the curve lies on top of them.
    svg += "<polyline class=\"pressure\" fill=\"none\" stroke=\"#7a1f8f\" stroke-width=\"2\" points=\"" +
           points + "\"/>";
    svg += "<text x=\"" + px(left + plotWidth / 2) + "\" y=\"" + px(height - 8) +
           "\" text-anchor=\"middle\">" + htmlEscape(line.axisTitle) + "</text>";
    svg += "<text transform=\"translate(14 " + px(top + plotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">pressure (Pa)</text>";
    return svg + "</svg>";
}

}  // namespace radon
