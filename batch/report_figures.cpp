/*
 * Builds the report's figures as SVG strings: the pressure map with its labels, pressure profiles
 * along lines on the slab, and the fan chart. For the profiles, pressureProfiles chooses lines
 * through the pits or mats, sampledLine reads the map's cells along each into a ProfileLine, and
 * marks and test holes are added to it. That ProfileLine is all profileChartSvg needs to draw.
 * Three measures meet here: cells numbered from 1 with any margin included, feet from the slab's
 * edge, and SVG units. cellStart and cellOf convert between the first two, while layouts and local
 * scales lead to the third. Nothing is kept between calls.
 */
#include "batch/report_figures.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "batch/report_page.h"
#include "model/plain_number.h"
#include "model/units.h"

namespace radon {

namespace {

// Coordinates are cut to a tenth of a unit, 123.456 to 123.5, which keeps the long point lists
// short with no visible shift.
std::string px(double value) {
    return figureText(std::round(value * 10) / 10, 7);
}

// Cell size is in centimetres, so this is the factor from a count of cells to feet for everything
// drawn.
double feetPerCell(const PressureMapData& map) {
    return map.cellSize / kCmPerFootExact;
}

// A round step (1, 2 or 5 times a power of ten) that cuts the span into about `parts`.
double roundStep(double span, int parts) {
    // Written as a negated test so that NaN is caught along with zero and negative spans, for
    // which the logarithm below has no use.
    if (!(span > 0)) return 1;
    // For a span of 50 in 8 parts, raw is 6.25 and power is 1; 1, 2 and 5 are too small, so the
    // step is 10. The step is never finer than asked, so the parts come out at `parts` or fewer.
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw) return factor * power;
    // Reached only if rounding in log10 or pow leaves ten times the power just short of raw.
    return 10 * power;
}

// A length stated by the map wins; zero or less means it has none, and the length is then counted
// from the cells.
double slabLengthFt(const PressureMapData& map) {
    return map.slabLengthFt > 0 ? map.slabLengthFt : (map.columns + map.edgeCells) * feetPerCell(map);
}

double slabWidthFt(const PressureMapData& map) {
    return map.slabWidthFt > 0 ? map.slabWidthFt : (map.rows + map.edgeCells) * feetPerCell(map);
}

// Where cell `cell` begins, in cells from the slab's edge (negative in a margin of ground).
int cellStart(const PressureMapData& map, int cell, int margin) {
    // Cells count from 1. With no edge cells and a margin of 10, cell 1 begins at -10 and cell 11
    // at 0, the slab's edge. Add 0.5 for a cell's middle and 1 for its end.
    return cell - 1 + map.edgeCells - margin;
}

// The cell of a distance from the slab edge, by the rule that places the pits (whole cells from the
// edge, or from the box's corner on the fine grid), held to the cells of the map.
int cellOf(double feet, const PressureMapData& map, int count, int margin) {
    // With a margin, distances can be negative, so the margin is added before rounding down: half
    // a cell outside the slab with a margin of 10 gives floor(9.5) = 9, which is cell 10. This
    // uses kCmPerFoot where feetPerCell uses kCmPerFootExact; swapping one for the other could
    // move a place on a cell boundary into the neighbouring cell.
    const double cells = margin == 0 ? std::trunc(std::fabs(feet) * kCmPerFoot / map.cellSize)
                                     : std::floor(feet * kCmPerFoot / map.cellSize + margin);
    // The inverse of cellStart: with one edge cell and no margin, 7.3 cells from the edge is cell
    // 7, which begins at 7. std::clamp needs count to be at least 1, which pressureProfiles checks
    // before any profile is made.
    return static_cast<int>(std::clamp(cells + 1 - map.edgeCells, 1.0, static_cast<double>(count)));
}

// The places of the pits in ft: as the inputs give them, or the middles of their cells.
std::vector<SlabPlace> pitPlaces(const PressureMapData& map) {
    // The given places are used only when there is one for each suction rectangle, since callers
    // pair the two by index. Otherwise the middle of each rectangle's first column and row stands
    // for the pit.
    if (map.pits.size() == map.suction.size()) return map.pits;
    std::vector<SlabPlace> places;
    const double cellFt = feetPerCell(map);
    for (const CellRectangle& pit : map.suction)
        places.push_back({(cellStart(map, pit.columnFirst, map.marginColumns) + 0.5) * cellFt,
                          (cellStart(map, pit.rowFirst, map.marginRows) + 0.5) * cellFt});
    return places;
}

// A straight line on the slab through `from` in the direction (dx, dy), measured along x when it
// leans to the length and along y when it leans to the width.
struct SlabLine {
    // The line has no ends, and its direction need not have unit length, but dx and dy must not
    // both be zero because offset and sampledLine divide by them.
    SlabPlace from;
    double dx = 1, dy = 0;
    // A tie at 45 degrees goes to the length. The larger component is chosen so that sampledLine,
    // which divides by it, never divides by zero.
    bool alongLength() const { return std::fabs(dx) >= std::fabs(dy); }
    // This is the point's own x or y, not a distance travelled along the line, so a slanting
    // profile shares its axis with the map.
    double along(const SlabPlace& p) const { return alongLength() ? p.xFt : p.yFt; }
    // The perpendicular distance: the cross product with the direction, over the direction's
    // length. For a line from (0, 0) towards (3, 4), the point (5, 0) gives |5 x 4 - 0 x 3| / 5 =
    // 4 ft.
    double offset(const SlabPlace& p) const {
        return std::fabs((p.xFt - from.xFt) * dy - (p.yFt - from.yFt) * dx) / std::hypot(dx, dy);
    }
};

// A hole within nearFt of the line is placed at its own x or y, not moved to the nearest point of
// the line. A hole close to several lines appears on each of their profiles.
void addHoles(ProfileLine& line, const SlabLine& slabLine, const std::vector<ProfileHole>& holes,
              double nearFt) {
    for (const ProfileHole& hole : holes)
        if (slabLine.offset({hole.xFt, hole.yFt}) <= nearFt)
            line.holes.push_back(
                {slabLine.along({hole.xFt, hole.yFt}), hole.name, hole.measuredPa, hole.modelPa});
}

// Where the line crosses the building's walls and footings, marked on it at their distances.
void addBuildingCrossings(ProfileLine& line, const PressureMapData& map, const SlabLine& slabLine) {
    // Segment ends are in cells from the corner of the whole map, so the margin is subtracted
    // before the change to feet, which puts them in the same measure as the line.
    const double cellFt = feetPerCell(map);
    const auto crossings = [&](const std::vector<MapSegment>& segments, const std::string& name) {
        for (const MapSegment& s : segments) {
            // The segment in ft from the slab's edge; the line is from + t (dx, dy).
            const double ax = (s.x0 - map.marginColumns) * cellFt, ay = (s.y0 - map.marginRows) * cellFt;
            const double bx = (s.x1 - map.marginColumns) * cellFt, by = (s.y1 - map.marginRows) * cellFt;
            const double ex = bx - ax, ey = by - ay;
            // The cross product of the two directions, zero when they are parallel.
            const double denominator = slabLine.dx * ey - slabLine.dy * ex;
            if (std::fabs(denominator) < 1e-12) continue;  // along the line: it never crosses it
            const double fx = ax - slabLine.from.xFt, fy = ay - slabLine.from.yFt;
            // How far along the segment the crossing lies, from 0 at its first end to 1 at its
            // second. With a line from (0, 10) along x and a wall from (20, 0) to (20, 30), the
            // denominator is 30 and u is 10 / 30, so the crossing is at (20, 10).
            const double u = (fx * slabLine.dy - fy * slabLine.dx) / denominator;
            // The profile line is endless but the segment is not, so a crossing counts only
            // between the segment's ends, both included.
            if (u < 0 || u > 1) continue;
            const SlabPlace at{ax + u * ex, ay + u * ey};
            line.marks.push_back({slabLine.along(at), name});
        }
    };
    crossings(map.building.walls, "wall");
    crossings(map.building.footings, "footing");
}

// The cells the line crosses, one per column (or row) at its middle.
ProfileLine sampledLine(const PressureMapData& map, const SlabLine& slabLine) {
    ProfileLine line;
    const double cellFt = feetPerCell(map);
    const bool length = slabLine.alongLength();
    line.axisTitle = length ? "x along the slab length (ft), from the slab edge"
                            : "y across the slab width (ft), from the slab edge";
    // Margins differ by direction: one shifts positions along the axis, the other the cells across
    // it. Mixing them up would go unnoticed on maps where the two are equal.
    const int margin = length ? map.marginColumns : map.marginRows;
    const int marginAcross = length ? map.marginRows : map.marginColumns;
    line.axisStartFt = -margin * cellFt;
    line.axisEndFt = (length ? slabLengthFt(map) : slabWidthFt(map)) + margin * cellFt;
    const int count = length ? map.columns : map.rows;
    const int across = length ? map.rows : map.columns;
    // The band of feet covered by the cells across the line. It has to be tested before cellOf,
    // which would clamp a point outside the band to the outermost cell and draw that cell's
    // pressure as if the line were still there.
    const double acrossFrom = cellStart(map, 1, marginAcross) * cellFt;
    const double acrossTo = (cellStart(map, across, marginAcross) + 1) * cellFt;
    for (int cell = 1; cell <= count; ++cell) {
        // The line's equation solved at the middle of each cell. For a line from (10, 20) with
        // direction (30, 15), the column whose middle is at 16 ft is read at y = 20 + 6 x 15 / 30
        // = 23 ft.
        const double at = (cellStart(map, cell, margin) + 0.5) * cellFt;
        const double other = length
                                 ? slabLine.from.yFt + (at - slabLine.from.xFt) * slabLine.dy / slabLine.dx
                                 : slabLine.from.xFt + (at - slabLine.from.yFt) * slabLine.dx / slabLine.dy;
        // Where the line has left the cells across it, it has left the slab.
        if (other < acrossFrom || other >= acrossTo) continue;
        const int crossing = cellOf(other, map, across, marginAcross);
        // map.at takes the row first, so the arguments swap when the walk goes along the rows
        // instead of the columns.
        line.points.push_back({at, length ? map.at(crossing, cell) : map.at(cell, crossing)});
    }
    if (!map.building.empty()) {
        line.pressureTitle = "pressure relative to the room (Pa)";
        addBuildingCrossings(line, map, slabLine);
    }
    return line;
}

// The row or column through the middle of a mat, across the whole slab.
ProfileLine matProfile(const PressureMapData& map, const CellRectangle& mat, int number,
                       const std::vector<ProfileHole>& holes) {
    const double cellFt = feetPerCell(map);
    // The longer side of the mat, counted in cells, sets the direction; a square mat is taken as
    // axial.
    const bool axial = mat.columnLast - mat.columnFirst >= mat.rowLast - mat.rowFirst;
    // Whole-number division takes the lower of two middle cells: rows 4 to 7 give row 5.
    const int middle = axial ? (mat.rowFirst + mat.rowLast) / 2 : (mat.columnFirst + mat.columnLast) / 2;
    const double middleFt =
        (cellStart(map, middle, axial ? map.marginRows : map.marginColumns) + 0.5) * cellFt;
    // The line starts at the slab's edge and runs exactly along x or y, so sampledLine reads a
    // single row or column throughout.
    const SlabLine slabLine = axial ? SlabLine{{0, middleFt}, 1, 0} : SlabLine{{middleFt, 0}, 0, 1};
    ProfileLine line = sampledLine(map, slabLine);
    line.title = "Along mat " + std::to_string(number) + (axial ? " (axial)" : " (transversal)");
    const int first = axial ? mat.columnFirst : mat.rowFirst;
    const int last = axial ? mat.columnLast : mat.rowLast;
    const int margin = axial ? map.marginColumns : map.marginRows;
    // The marks stand on the mat's outer edges, hence the extra cell at the far end. Without
    // margin or edge cells, a mat over columns 5 to 8 is marked at 4 and 8 cells.
    line.marks.push_back({cellStart(map, first, margin) * cellFt, "mat " + std::to_string(number) + " from"});
    line.marks.push_back({(cellStart(map, last, margin) + 1) * cellFt, "to"});
    addHoles(line, slabLine, holes, cellFt);
    return line;
}

// Takes indices from 0 and names them from 1: indices 0, 1 and 2 become "pits 1, 2 and 3".
std::string pitNames(const std::vector<int>& pits) {
    if (pits.size() == 1) return "pit " + std::to_string(pits[0] + 1);
    std::string names = "pits ";
    for (std::size_t i = 0; i < pits.size(); ++i)
        names += (i == 0 ? "" : i + 1 == pits.size() ? " and " : ", ") + std::to_string(pits[i] + 1);
    return names;
}

// Covers the pits with few lines: each pit not yet on a line adds one, through itself and another
// pit where possible. Pits at (15, 20) and (38, 20) thus share one profile, because the first
// pit's line already passes through the second.
std::vector<ProfileLine> pitProfiles(const PressureMapData& map, const std::vector<ProfileHole>& holes) {
    const std::vector<SlabPlace> places = pitPlaces(map);
    const double cellFt = feetPerCell(map);
    // Pits less than half a cell apart count as one place. They could not give a line a dependable
    // direction, and identical places would give it none.
    const auto apart = [&](const SlabPlace& a, const SlabPlace& b) {
        return std::hypot(a.xFt - b.xFt, a.yFt - b.yFt) >= cellFt / 2;
    };
    std::vector<SlabLine> slabLines;
    const auto onALine = [&](const SlabPlace& p) {
        return std::any_of(slabLines.begin(), slabLines.end(),
                           [&](const SlabLine& l) { return l.offset(p) <= cellFt / 2; });
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (onALine(places[i])) continue;
        // The nearest pit before it at another place; the line along the length when there is none.
        std::optional<std::size_t> nearest;
        for (std::size_t j = 0; j < i; ++j)
            if (apart(places[i], places[j]) &&
                (!nearest ||
                 std::hypot(places[i].xFt - places[j].xFt, places[i].yFt - places[j].yFt) <
                     std::hypot(places[i].xFt - places[*nearest].xFt, places[i].yFt - places[*nearest].yFt)))
                nearest = j;
        // The first pit has none before it, so it looks ahead to the next one; this is what lets
        // two pits share a line.
        if (!nearest && i + 1 < places.size() && apart(places[i], places[i + 1])) nearest = i + 1;
        if (nearest)
            slabLines.push_back({places[*nearest], places[i].xFt - places[*nearest].xFt,
                                 places[i].yFt - places[*nearest].yFt});
        else
            slabLines.push_back({places[i], 1, 0});
    }
    std::vector<ProfileLine> lines;
    for (const SlabLine& slabLine : slabLines) {
        ProfileLine line = sampledLine(map, slabLine);
        std::vector<int> marked;
        // Every pit is tested again, not just the two that set the line, so a pit lying on several
        // lines is marked on each.
        for (std::size_t i = 0; i < places.size(); ++i)
            if (slabLine.offset(places[i]) <= cellFt / 2) {
                marked.push_back(static_cast<int>(i));
                line.marks.push_back({slabLine.along(places[i]), "P" + std::to_string(i + 1)});
            }
        // An exact comparison with zero: pits even slightly out of line get the title without a
        // direction.
        const bool straight = slabLine.dx == 0 || slabLine.dy == 0;
        // A line drawn towards another pit has at least two pits on it, so a single marked pit
        // means the default line along the length, and the title can say so.
        line.title = marked.size() == 1 ? "Along the slab length through " + pitNames(marked)
                                        : "Along the line through " + pitNames(marked) +
                                              (!straight                ? ""
                                               : slabLine.alongLength() ? " (along the slab length)"
                                                                        : " (across the slab width)");
        addHoles(line, slabLine, holes, cellFt);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::string mapFigureSvg(const PressureMapData& map, const std::vector<MapMarker>& markers) {
    const RgbImage picture = renderPressureMap(map);
    const PressureMapLayout layout = pressureMapLayout(map);
    // Cells per foot times pixels per cell: half-foot cells drawn 6 pixels wide give 12 pixels per
    // foot.
    const double pixelsPerFoot = kCmPerFootExact / map.cellSize * layout.cellPixels;
    // The viewBox is the picture's size in pixels, so positions from the layout can be used for
    // the labels unchanged, at whatever size the page shows the figure.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"map\" viewBox=\"0 0 " +
                      std::to_string(picture.width()) + " " + std::to_string(picture.height()) +
                      "\" role=\"img\" aria-label=\"" + htmlEscape(map.title) + "\">";
    svg += "<image width=\"" + std::to_string(picture.width()) + "\" height=\"" +
           std::to_string(picture.height()) + "\" href=\"" + pngDataUri(picture) + "\"/>";
    // Each pit named by its number beside it, as the tables and the profiles name it.
    if (map.suctionName.rfind("pit", 0) == 0) {
        for (std::size_t i = 0; i < map.suction.size(); ++i) {
            const CellRectangle& cell = map.suction[i];
            // The label sits just right of the pit's last column, clear of the cells it names.
            const double x = layout.cellLeft(cell.columnLast + 1) + 3;
            const double y = layout.cellTop(cell.rowLast, map.rows) - 3;
            svg += "<text class=\"pit-label\" x=\"" + px(x) + "\" y=\"" + px(y) +
                   "\" font-size=\"13\" font-weight=\"bold\" font-family=\"sans-serif\" fill=\"#000\" "
                   "stroke=\"#fff\" stroke-width=\"3\" paint-order=\"stroke\">P" +
                   std::to_string(i + 1) + "</text>";
        }
    }
    for (const MapMarker& marker : markers) {
        // Feet along the width count upward from the slab's bottom edge while SVG's y grows
        // downward, hence the subtraction. Markers are measured from the slab, not from the margin
        // around it.
        const double x = layout.slabLeft() + marker.xFt * pixelsPerFoot;
        const double y = layout.slabBottom() - marker.yFt * pixelsPerFoot;
        svg += "<g class=\"hole\"><circle cx=\"" + px(x) + "\" cy=\"" + px(y) +
               "\" r=\"5\" fill=\"#00a0c8\" stroke=\"#fff\" stroke-width=\"1.5\"/>";
        // The white stroke is painted under the black letters, which keeps the label readable on
        // any colour of the map.
        svg +=
            "<text x=\"" + px(x + 8) + "\" y=\"" + px(y - 6) +
            "\" font-size=\"12\" font-family=\"sans-serif\" fill=\"#000\" stroke=\"#fff\" stroke-width=\"3\" "
            "paint-order=\"stroke\">" +
            htmlEscape(marker.label) + "</text></g>";
    }
    return svg + "</svg>";
}

std::vector<ProfileLine> pressureProfiles(const PressureMapData& map, bool pits,
                                          const std::vector<ProfileHole>& holes) {
    std::vector<ProfileLine> lines;
    // No suction, no cells or an unusable cell size gives an empty list. The helpers rely on this,
    // since they divide by the cell size and clamp to the cell counts unchecked.
    if (map.suction.empty() || map.rows < 1 || map.columns < 1 || !(map.cellSize > 0)) return lines;
    if (pits) return pitProfiles(map, holes);
    for (std::size_t m = 0; m < map.suction.size(); ++m)
        lines.push_back(matProfile(map, map.suction[m], static_cast<int>(m) + 1, holes));
    return lines;
}

std::string profileChartSvg(const ProfileLine& line) {
    constexpr double width = 680, height = 300;
    constexpr double left = 64, right = 16, top = 28, bottom = 48;
    const double plotWidth = width - left - right, plotHeight = height - top - bottom;
    // The starting values are floors for the scales: the axis is never empty, and the plot reaches
    // at least -5 Pa so that the contour line at -4 Pa fits even under weak suction.
    double farthest = 1, lowest = -5;
    for (const auto& [distance, pressure] : line.points) {
        farthest = std::max(farthest, distance);
        lowest = std::min(lowest, static_cast<double>(pressure));
    }
    // Holes hold vacuums as positive numbers while the map's pressures are negative, so the sign
    // is turned here and wherever a hole is drawn.
    for (const ProfileLine::Hole& hole : line.holes)
        lowest = std::min({lowest, -hole.measuredPa, -hole.modelPa});
    // The axis is the slab's, from edge to edge, as the map's is.
    const double xEnd = line.axisEndFt > 0 ? line.axisEndFt : farthest;
    const double xStart = std::min(line.axisStartFt, 0.0);
    const double xStep = roundStep(xEnd - xStart, 8);
    // The scale of the map: the logarithm of 1 + |p|, from 0 Pa down to the run's lowest pressure,
    // so that -4 Pa stands clear of 0 Pa whatever the suction.
    const double scaleEnd = std::log1p(-lowest);
    const auto xOf = [&](double feet) {
        // Marks and holes beyond the axis are drawn at its end, not outside the frame.
        return left + (std::clamp(feet, xStart, xEnd) - xStart) / (xEnd - xStart) * plotWidth;
    };
    // Pressures above zero are drawn on the 0 Pa line, since the scale has no room over it.
    const auto yOf = [&](double pa) { return top + std::log1p(std::max(0.0, -pa)) / scaleEnd * plotHeight; };
    // Ticks go 1, 2, 4, 10, 20, 40 and so on, then the lowest pressure itself. Those beyond 0.8 of
    // the lowest are left out so the last two labels do not overlap: for -400 Pa, the tick before
    // it is -200.
    std::vector<double> ticks{0};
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
    std::vector<double> xTicks;
    // From the slab's edge both ways: the margin's ticks negative, its start marked.
    for (double feet = -xStep; feet > xStart + 0.4 * xStep; feet -= xStep)
        xTicks.insert(xTicks.begin(), feet);
    if (xStart < 0) xTicks.insert(xTicks.begin(), xStart);
    // Round ticks stop 0.4 of a step short of the end, whose own value is always printed. A 43 ft
    // slab with a step of 10 gets 0, 10, 20, 30 and 43; 40 would run into 43.
    for (double feet = 0; feet < xEnd - 0.4 * xStep; feet += xStep) xTicks.push_back(feet);
    xTicks.push_back(xEnd);
    for (double feet : xTicks) {
        const std::string x = px(xOf(feet));
        svg += "<line x1=\"" + x + "\" y1=\"" + px(top) + "\" x2=\"" + x + "\" y2=\"" +
               px(top + plotHeight + 5) + "\" stroke=\"#ddd\"/><text x=\"" + x + "\" y=\"" +
               px(top + plotHeight + 18) + "\" text-anchor=\"middle\">" + figureText(feet, 3) + "</text>";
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
    // The label's text is fixed while its position follows kMapContourPressure, so the two have to
    // be changed together.
    svg += "<text x=\"" + px(left + plotWidth - 4) + "\" y=\"" + px(yOf(kMapContourPressure) - 4) +
           "\" text-anchor=\"end\" fill=\"#c00\">-4 Pa</text>";
    std::string points;
    for (const auto& [distance, pressure] : line.points)
        points += px(xOf(distance)) + "," + px(yOf(pressure)) + " ";
    svg += "<polyline class=\"pressure\" fill=\"none\" stroke=\"#7a1f8f\" stroke-width=\"2\" points=\"" +
           points + "\"/>";
    // A hole: its measured vacuum an open ring, the model's a dot, the two joined, its name above.
    for (const ProfileLine::Hole& hole : line.holes) {
        const std::string x = px(xOf(hole.atFt));
        const std::string measured = px(yOf(-hole.measuredPa)), model = px(yOf(-hole.modelPa));
        // The name goes above whichever ring or dot is higher, which in SVG is the smaller y.
        svg +=
            "<g class=\"hole\"><line x1=\"" + x + "\" y1=\"" + measured + "\" x2=\"" + x + "\" y2=\"" +
            model + "\" stroke=\"#00a0c8\"/><circle class=\"measured\" cx=\"" + x + "\" cy=\"" + measured +
            "\" r=\"5\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"1.5\"/><circle class=\"model\" cx=\"" +
            x + "\" cy=\"" + model + "\" r=\"4\" fill=\"#00a0c8\"/><text x=\"" + x + "\" y=\"" +
            px(std::min(yOf(-hole.measuredPa), yOf(-hole.modelPa)) - 8) +
            "\" text-anchor=\"middle\" font-size=\"11\" stroke=\"#fff\" stroke-width=\"3\" "
            "paint-order=\"stroke\">" +
            htmlEscape(hole.name) + "</text></g>";
    }
    svg += "<text x=\"" + px(left + plotWidth / 2) + "\" y=\"" + px(height - 8) +
           "\" text-anchor=\"middle\">" + htmlEscape(line.axisTitle) + "</text>";
    svg += "<text transform=\"translate(14 " + px(top + plotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">" + htmlEscape(line.pressureTitle) + "</text>";
    return svg + "</svg>";
}

std::string fanChartSvg(const FanChart& chart) {
    constexpr double width = 680, height = 320;
    constexpr double left = 64, right = 24, top = 24, bottom = 48;
    const double plotWidth = width - left - right, plotHeight = height - top - bottom;
    // Starting at 1 keeps both axes from having zero length, which the scales divide by, when the
    // curve is empty or all zeros.
    double flowEnd = 1, suctionEnd = 1;
    for (const auto& [flow, suction] : chart.curve) {
        flowEnd = std::max(flowEnd, flow);
        suctionEnd = std::max(suctionEnd, suction);
    }
    const double flowStep = roundStep(flowEnd, 8), suctionStep = roundStep(suctionEnd, 6);
    // The axes end on a whole step: a curve reaching 173 cfm has a step of 50 and an axis to 200.
    flowEnd = std::ceil(flowEnd / flowStep) * flowStep;
    suctionEnd = std::ceil(suctionEnd / suctionStep) * suctionStep;
    // These scales do not clamp as the profile chart's does, so the slab's line has to be cut to
    // the plot before it is drawn.
    const auto xOf = [&](double flow) { return left + flow / flowEnd * plotWidth; };
    const auto yOf = [&](double suction) { return top + plotHeight - suction / suctionEnd * plotHeight; };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"fan-chart\" viewBox=\"0 0 " +
                      px(width) + " " + px(height) +
                      "\" font-family=\"sans-serif\" font-size=\"12\" role=\"img\" aria-label=\"The fan's "
                      "curve and the slab's line\">";
    svg += "<rect x=\"" + px(left) + "\" y=\"" + px(top) + "\" width=\"" + px(plotWidth) + "\" height=\"" +
           px(plotHeight) + "\" fill=\"#fff\" stroke=\"#000\"/>";
    // The extra half step lets the last tick through even when repeated adding has carried it
    // slightly past the end.
    for (double flow = 0; flow <= flowEnd + flowStep / 2; flow += flowStep) {
        const std::string x = px(xOf(flow));
        svg += "<line x1=\"" + x + "\" y1=\"" + px(top) + "\" x2=\"" + x + "\" y2=\"" +
               px(top + plotHeight + 5) + "\" stroke=\"#ddd\"/><text x=\"" + x + "\" y=\"" +
               px(top + plotHeight + 18) + "\" text-anchor=\"middle\">" + figureText(flow, 4) + "</text>";
    }
    for (double suction = 0; suction <= suctionEnd + suctionStep / 2; suction += suctionStep) {
        const std::string y = px(yOf(suction));
        svg += "<line x1=\"" + px(left - 5) + "\" y1=\"" + y + "\" x2=\"" + px(left + plotWidth) +
               "\" y2=\"" + y + "\" stroke=\"#ddd\"/><text x=\"" + px(left - 8) + "\" y=\"" +
               px(yOf(suction) + 4) + "\" text-anchor=\"end\">" + figureText(suction, 4) + "</text>";
    }
    std::string points;
    for (const auto& [flow, suction] : chart.curve) points += px(xOf(flow)) + "," + px(yOf(suction)) + " ";
    svg += "<polyline class=\"fan-curve\" fill=\"none\" stroke=\"#1f5f8f\" stroke-width=\"2\" points=\"" +
           points + "\"/>";
    // The line leaves through the top or the right side, whichever comes first. With axes to 200
    // cfm and 500 Pa, 0.5 cfm per Pa ends at 200 cfm and 400 Pa, while 0.2 ends at 100 cfm and 500
    // Pa. A factor of zero draws no line and would also break the division.
    if (chart.cfmPerPa > 0) {
        // From no suction, no flow, to where the line leaves the plot.
        const double flow = std::min(flowEnd, chart.cfmPerPa * suctionEnd);
        svg += "<line class=\"system-curve\" x1=\"" + px(xOf(0)) + "\" y1=\"" + px(yOf(0)) + "\" x2=\"" +
               px(xOf(flow)) + "\" y2=\"" + px(yOf(flow / chart.cfmPerPa)) +
               "\" stroke=\"#7a1f8f\" stroke-width=\"2\" stroke-dasharray=\"7 4\"/>";
    }
    if (chart.point) {
        const auto [flow, suction] = *chart.point;
        svg += "<g class=\"operating-point\"><circle cx=\"" + px(xOf(flow)) + "\" cy=\"" + px(yOf(suction)) +
               "\" r=\"6\" fill=\"#c00\" stroke=\"#fff\" stroke-width=\"1.5\"/><text x=\"" +
               px(xOf(flow) + 10) + "\" y=\"" + px(yOf(suction) - 10) +
               "\" stroke=\"#fff\" stroke-width=\"3\" paint-order=\"stroke\">operating point: " +
               significantText(flow, 3) + " cfm at " + significantText(suction, 3) + " Pa</text></g>";
    }
    // The key, in the plot's upper right corner.
    const double keyX = left + plotWidth - 230, keyY = top + 18;
    // The key repeats the colours and dashes of the two lines as literals, so a change of style
    // above must be made here too.
    svg += "<line x1=\"" + px(keyX) + "\" y1=\"" + px(keyY - 4) + "\" x2=\"" + px(keyX + 24) + "\" y2=\"" +
           px(keyY - 4) + "\" stroke=\"#1f5f8f\" stroke-width=\"2\"/><text x=\"" + px(keyX + 30) + "\" y=\"" +
           px(keyY) + "\">the fan's curve</text>";
    svg += "<line x1=\"" + px(keyX) + "\" y1=\"" + px(keyY + 14) + "\" x2=\"" + px(keyX + 24) + "\" y2=\"" +
           px(keyY + 14) + "\" stroke=\"#7a1f8f\" stroke-width=\"2\" stroke-dasharray=\"7 4\"/><text x=\"" +
           px(keyX + 30) + "\" y=\"" + px(keyY + 18) + "\">the slab: flow = k x suction</text>";
    svg += "<text x=\"" + px(left + plotWidth / 2) + "\" y=\"" + px(height - 8) +
           "\" text-anchor=\"middle\">flow (cfm)</text>";
    svg += "<text transform=\"translate(14 " + px(top + plotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">suction (Pa)</text>";
    return svg + "</svg>";
}

}  // namespace radon
