/*
 * Reads a fan's curve from a CSV table and finds the point where it meets a slab's straight line
 * of flow against suction. The header settles which column holds what and in which unit; each row
 * is then checked, converted to Pa and cm3/s and stored, and the points are sorted by flow at the
 * end. The search for the meeting point relies on that order and on a pressure that never rises
 * with the flow, so it should be given only curves that the parser accepted.
 */
#include "batch/fan_curve.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "batch/csv_rows.h"
#include "batch/digest.h"
#include "batch/flow_units.h"
#include "batch/record_file.h"
#include "records/number_parse.h"

namespace radon {

namespace {

// Figures are read as doubles, but must fit a float because the suction found from them is run in
// single precision.
constexpr double kLargestFanFigure = std::numeric_limits<float>::max();

enum class Column { Unknown, InchesOfWater, Pascals, Cfm, LitresPerSecond, CubicMetresPerHour, Watts };

// The unit a header cell names: its letters (and the slash of L/s), lower case.
Column columnOf(const std::string& header) {
    // Blanks, points and brackets fall away, so "Static pressure (in. w.c.)" becomes
    // "staticpressureinwc" and one search fits many spellings.
    std::string name;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(header[i]);
        if (std::isalnum(c) || c == '/') name += static_cast<char>(std::tolower(c));
        if (header.compare(i, 2, "\u00b3") == 0) name += '3';  // m\u00b3/h
    }
    const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    const auto endsWith = [&name](const std::string& end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    // The first match wins, so the order matters. Power comes last because its lone closing w fits
    // other words too: "cfm flow" also ends in w and must be taken as a flow before that test is
    // reached. Short units such as pa and ls are looked for only at the end, since they may turn
    // up inside a longer word.
    if (has("inwc") || has("inh2o") || has("inwg") || has("inchesofwater")) return Column::InchesOfWater;
    if (endsWith("pa")) return Column::Pascals;
    if (has("cfm")) return Column::Cfm;
    if (has("l/s") || endsWith("ls") || endsWith("lps")) return Column::LitresPerSecond;
    if (has("m3/h") || endsWith("m3h") || endsWith("cmh")) return Column::CubicMetresPerHour;
    if (has("power") || has("watt") || endsWith("w")) return Column::Watts;
    return Column::Unknown;
}

bool isPressure(Column c) {
    return c == Column::InchesOfWater || c == Column::Pascals;
}
bool isFlow(Column c) {
    return c == Column::Cfm || c == Column::LitresPerSecond || c == Column::CubicMetresPerHour;
}

// The last return serves litres per second. The parser calls this only after the header check has
// found a flow column, so no other unit gets that far.
double flowCm3s(double flow, Column unit) {
    if (unit == Column::Cfm) return cfmToCubicCmPerSecond(flow);
    if (unit == Column::CubicMetresPerHour) return cubicMetresPerHourToCubicCmPerSecond(flow);
    return litresPerSecondToCubicCmPerSecond(flow);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string pointText(double suctionPa, double flowCm3s) {
    return number(cubicCmPerSecondToCfm(flowCm3s)) + " cfm at " + number(pascalsToInchesOfWater(suctionPa)) +
           " in. w.c.";
}

}  // namespace

bool parseFanCurve(const std::string& text, FanCurve& curve, std::string& problem) {
    // Clearing first lets a curve be read into again. After a refusal the curve may hold the rows
    // read before the bad one, so it is of use only when the result is true.
    curve.points.clear();
    curve.power.clear();
    const CsvRows table = csvRows(text);
    // Where each column is: the pressure's and the flow's, and the power's when there is one.
    std::size_t pressureAt = 0, flowAt = 0, powerAt = 0, columns = 0;
    Column pressureColumn = Column::Unknown, flowColumn = Column::Unknown;
    bool headerRead = false;
    for (const CsvRow& read : table.rows) {
        const std::vector<std::string>& cells = read.cells;
        const std::string where = "row " + std::to_string(read.row) + ": ";
        if (!headerRead) {
            headerRead = true;
            columns = cells.size();
            int pressures = 0, flows = 0, powers = 0;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const Column c = columnOf(cells[i]);
                // A second column of the same kind overwrites the position of the first, but the
                // counts below then refuse the header.
                if (isPressure(c)) ++pressures, pressureAt = i, pressureColumn = c;
                if (isFlow(c)) ++flows, flowAt = i, flowColumn = c;
                if (c == Column::Watts) ++powers, powerAt = i;
            }
            // The number of power columns must be the number of columns less two: none of two, one
            // of three. A third column of an unknown kind is therefore refused, not ignored.
            if ((columns != 2 && columns != 3) || pressures != 1 || flows != 1 ||
                powers != static_cast<int>(columns) - 2) {
                problem =
                    where +
                    "the header names a pressure column (in. w.c. or Pa) and a flow column (cfm, L/s or "
                    "m3/h)";
                if (columns != 2) problem += ", and a third may give the fan's power (W)";
                return false;
            }
            continue;
        }
        if (cells.size() != columns) {
            problem = where + (columns == 2 ? "give two columns, the static pressure and the flow"
                                            : "give three columns, as the header names them");
            return false;
        }
        // The numbers as the check of their form reads them (1.245D2 is 124.5).
        const std::optional<double> pressureRead = csvNumber(cells[pressureAt], table),
                                    flowRead = csvNumber(cells[flowAt], table);
        // Without a power column a 0 takes its place, so that the checks below serve both forms of
        // the table; it is not stored.
        const std::optional<double> powerRead = columns == 3 ? csvNumber(cells[powerAt], table) : 0.0;
        if (!pressureRead || !flowRead || !powerRead) {
            problem = where + (columns == 2 ? "not two numbers" : "not three numbers");
            return false;
        }
        const double pressure = *pressureRead, flow = *flowRead;
        if (pressure < 0 || flow < 0 || *powerRead < 0) {
            problem = where + (*powerRead < 0 ? "a fan's power is not negative"
                                              : "a fan's pressure and flow are not negative");
            return false;
        }
        const FanPoint point{
            pressureColumn == Column::InchesOfWater ? inchesOfWaterToPascals(pressure) : pressure,
            flowCm3s(flow, flowColumn)};
        // The operating point is run as a single-precision suction.
        if (!(point.pressurePa <= kLargestFanFigure && point.flowCm3s <= kLargestFanFigure)) {
            problem = where + "a pressure or a flow beyond single precision";
            return false;
        }
        if (!(*powerRead <= kLargestFanFigure)) {
            problem = where + "a power beyond single precision";
            return false;
        }
        curve.points.push_back(point);
        // Power is kept against the converted flow, in the same unit as the points.
        if (columns == 3) curve.power.push_back({point.flowCm3s, *powerRead});
    }
    if (curve.points.size() < 2) {
        problem = "give at least two points of the curve after the header";
        return false;
    }
    // Rows may come in any order in the file; the check of neighbours below and fanOperatingPoint
    // both need them by rising flow.
    std::sort(curve.points.begin(), curve.points.end(),
              [](const FanPoint& a, const FanPoint& b) { return a.flowCm3s < b.flowCm3s; });
    std::sort(curve.power.begin(), curve.power.end(),
              [](const FanPowerPoint& a, const FanPowerPoint& b) { return a.flowCm3s < b.flowCm3s; });
    // A level stretch is allowed: pressures of 250, 250 and 100 Pa pass, while 250 and then 260 do
    // not. Two points at one flow are refused even when their pressures agree.
    for (std::size_t i = 1; i < curve.points.size(); ++i) {
        if (curve.points[i].flowCm3s == curve.points[i - 1].flowCm3s ||
            curve.points[i].pressurePa > curve.points[i - 1].pressurePa) {
            problem = "a fan's pressure falls as its flow rises, one pressure for each flow";
            return false;
        }
    }
    return true;
}

bool readFanCurve(const std::filesystem::path& file, FanCurve& curve, std::string& problem) {
    return readTextTable(
        file, "a fan curve",
        [&](const std::string& text, std::string& why) {
            // The digest is taken of the text before it is parsed, so it is set even when the
            // parser then refuses the curve.
            curve.sha256 = sha256Hex(text);
            return parseFanCurve(text, curve, why);
        },
        problem);
}

FanOperatingPoint fanOperatingPoint(const FanCurve& curve, double flowPerPa) {
    FanOperatingPoint point;
    // How far the fan's pressure lies above the suction the slab needs for the same flow.
    const auto surplus = [flowPerPa](const FanPoint& p) { return p.pressurePa - p.flowCm3s / flowPerPa; };
    // There must be at least one point here, as front and back of an empty vector are undefined;
    // the parser asks for two.
    const FanPoint& low = curve.points.front();
    const FanPoint& high = curve.points.back();
    // This has to come before the first use of surplus, which divides by flowPerPa.
    if (!(flowPerPa > 0)) {
        point.why = "the slab takes no flow";
        return point;
    }
    // The surplus falls as the flow rises, because the fan's pressure does not rise while the
    // suction needed does. If it is negative at the least flow, it is negative along the whole
    // curve, and there is no meeting point; the check at the most flow is the mirror of this.
    if (surplus(low) < 0) {
        point.why = "the slab is too tight for the fan: at the fan's least flow (" +
                    pointText(low.pressurePa, low.flowCm3s) + ") it takes only " +
                    pointText(low.pressurePa, low.pressurePa * flowPerPa);
        return point;
    }
    if (surplus(high) > 0) {
        point.why = "the slab takes more than the fan gives: at the fan's most flow (" +
                    pointText(high.pressurePa, high.flowCm3s) + ") it takes " +
                    pointText(high.pressurePa, high.pressurePa * flowPerPa);
        return point;
    }
    for (std::size_t i = 1; i < curve.points.size(); ++i) {
        const FanPoint& a = curve.points[i - 1];
        const FanPoint& b = curve.points[i];
        const double sa = surplus(a), sb = surplus(b);
        // Only the stretch where the surplus goes from zero or more to zero or less holds the
        // meeting point.
        if (sa < 0 || sb > 0) continue;
        // Along the straight line from a to b, the surplus falls from sa to sb.
        const double t = sa == sb ? 0 : sa / (sa - sb);
        // For a stretch from 250 Pa at no flow to 0 Pa at 100 cm3/s and a flowPerPa of 0.4, the
        // surplus goes from 250 to -250, so t is 0.5, the flow is 50 cm3/s and the suction 50 /
        // 0.4 = 125 Pa.
        point.flowCm3s = a.flowCm3s + t * (b.flowCm3s - a.flowCm3s);
        point.suctionPa = point.flowCm3s / flowPerPa;
        point.meets = true;
        return point;
    }
    point.why = "the curves do not meet";
    return point;
}

}  // namespace radon
