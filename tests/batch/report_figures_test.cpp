// The report's figures: the pressure profiles stand where the map puts the pits and holes, across
// the slab's own length; the fan chart's operating point lies on both of its curves; the figures
// are written to the digits that mean something.
#include "batch/report_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>

#include "batch/report.h"
#include "batch/report_page.h"
#include "tests/batch/batch_fixture.h"
#include "tests/batch/report_html.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// A 64 x 40 ft house with three pits, as a contractor would lay them out.
PressureMapData threePitHouse() {
    TempDir dir;
    PressureMapData map;
    BatchSession session;
    session.map = &map;
    const BatchResult run =
        runRadonModel({"pit", "--length", "64", "--width", "40", "--pit", "16,20,250", "--pit", "48,20,250",
                       "--pit", "32,32,250", "--out", dir.path().string()},
                      session);
    EXPECT_EQ(run.status, 0) << run.err;
    return map;
}

const std::pair<double, std::string>* markOf(const ProfileLine& line, const std::string& label) {
    for (const auto& mark : line.marks)
        if (mark.second == label) return &mark;
    return nullptr;
}

TEST(PressureProfiles, StandAtTheMapsDistancesAcrossTheSlabAndThroughEveryPit) {
    const PressureMapData map = threePitHouse();
    ASSERT_EQ(map.suction.size(), 3u);
    EXPECT_EQ(map.slabLengthFt, 64);
    EXPECT_EQ(map.slabWidthFt, 40);
    const std::vector<ProfileHole> holes{
        {30, 20.5, "A", 20, 18}, {30, 5, "far", 2, 1}, {40, 37.5, "B", 5, 6}};
    const std::vector<ProfileLine> lines = pressureProfiles(map, true, holes);
    // The line through pits 1 and 2 (along the length), and one through pit 3 and its nearest pit.
    ASSERT_EQ(lines.size(), 2u);
    const ProfileLine& along = lines[0];
    EXPECT_EQ(along.title, "Along the line through pits 1 and 2 (along the slab length)");
    EXPECT_EQ(along.axisTitle, "x along the slab length (ft), from the slab edge");
    EXPECT_EQ(along.axisEndFt, 64) << "the axis spans the slab, 0 to 64 ft";
    ASSERT_NE(markOf(along, "P1"), nullptr);
    ASSERT_NE(markOf(along, "P2"), nullptr);
    EXPECT_EQ(markOf(along, "P3"), nullptr) << "pit 3 is 12 ft off this line";
    EXPECT_DOUBLE_EQ(markOf(along, "P1")->first, 16) << "the pit stands where the map has it";
    EXPECT_DOUBLE_EQ(markOf(along, "P2")->first, 48);
    // The line's lowest pressures are at the pits' cells, within one cell of their places.
    const double cellFt = map.cellSize / 30.48;
    for (const double pit : {16.0, 48.0}) {
        const auto nearest = std::min_element(along.points.begin(), along.points.end(), [&](auto a, auto b) {
            return std::fabs(a.first - pit) < std::fabs(b.first - pit);
        });
        EXPECT_LE(std::fabs(nearest->first - pit), cellFt);
        EXPECT_FLOAT_EQ(nearest->second, -250.0f) << "the pit's own cell at " << pit << " ft";
    }
    for (const auto& [distance, pressure] : along.points) {
        EXPECT_GE(distance, cellFt) << "no cell lies in the edge strip";
        EXPECT_LE(distance, 64);
    }
    ASSERT_EQ(along.holes.size(), 1u) << "hole A is half a foot off the line; the others are far";
    EXPECT_EQ(along.holes[0].name, "A");
    EXPECT_DOUBLE_EQ(along.holes[0].atFt, 30);
    EXPECT_EQ(along.holes[0].measuredPa, 20);
    EXPECT_EQ(along.holes[0].modelPa, 18);

    const ProfileLine& third = lines[1];
    EXPECT_EQ(third.title, "Along the line through pits 1 and 3");
    ASSERT_NE(markOf(third, "P3"), nullptr);
    EXPECT_DOUBLE_EQ(markOf(third, "P1")->first, 16);
    EXPECT_DOUBLE_EQ(markOf(third, "P3")->first, 32);
    EXPECT_EQ(third.axisEndFt, 64) << "the diagonal leans to the length: its x as on the map";
    ASSERT_EQ(third.holes.size(), 1u);
    EXPECT_EQ(third.holes[0].name, "B") << "(40, 37.5) lies near the line from (16, 20) to (32, 32)";

    // The chart's axis ends at the slab's length, with the holes on it.
    const std::string chart = profileChartSvg(along);
    EXPECT_NE(chart.find(">64</text>"), std::string::npos);
    EXPECT_EQ(chart.find(">70</text>"), std::string::npos);
    EXPECT_EQ(testing::occurrences(chart, "<circle class=\"measured\""), 1u);
    EXPECT_EQ(testing::occurrences(chart, "<circle class=\"model\""), 1u);
}

TEST(PressureProfiles, OfOnePitRunAlongTheLengthAndAcrossAWideSlab) {
    struct Case {
        std::vector<std::string> pits;
        std::string title;
        std::string axis;
        double end;
        double at;
    };
    const Case cases[] = {
        {{"20,15,300"}, "Along the slab length through pit 1", "x along", 60, 20},
        {{"20,10,300", "20,30,300"},
         "Along the line through pits 1 and 2 (across the slab width)",
         "y across",
         40,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        PressureMapData map;
        BatchSession session;
        session.map = &map;
        std::vector<std::string> args{"pit", "--length", "60", "--width", "40", "--out", dir.path().string()};
        for (const std::string& pit : c.pits) args.insert(args.end(), {"--pit", pit});
        ASSERT_EQ(runRadonModel(args, session).status, 0);
        const std::vector<ProfileLine> lines = pressureProfiles(map, true);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].title, c.title);
        EXPECT_EQ(lines[0].axisTitle.rfind(c.axis, 0), 0u) << lines[0].axisTitle;
        EXPECT_EQ(lines[0].axisEndFt, c.end);
        ASSERT_NE(markOf(lines[0], "P1"), nullptr);
        EXPECT_DOUBLE_EQ(markOf(lines[0], "P1")->first, c.at);
    }
}

// The operating point is where the fan's curve meets the slab's line: on the chart it lies on both.
// On the fine grid cell i covers i - 1 to i cell sizes from the box's corner, and a margin of
// ground comes before the slab's edge: the profile samples the pit's own row and marks it where it
// is, its distances read from the slab's edge; a wall it crosses is marked there, and the pressures
// are the room's.
TEST(PressureProfiles, OfAFineRunSampleAndMarkThePitWhereItIs) {
    struct Case {
        int margin;  // cells of ground before the slab's edge on both axes
    };
    for (const Case c : {Case{0}, Case{2}}) {
        PressureMapData map;
        map.cellSize = 30.48f;  // a foot a cell
        map.rows = map.columns = 10 + 2 * c.margin;
        map.edgeCells = 0;
        map.marginColumns = map.marginRows = c.margin;
        map.slabLengthFt = map.slabWidthFt = 10;
        map.pits = {{3.5, 6.5}};
        // The pit's cell: column 4 and row 7 of the slab's, the margin's cells before them.
        const int pitColumn = 4 + c.margin, pitRow = 7 + c.margin;
        map.suction = {{pitRow, pitRow, pitColumn, pitColumn}};
        map.pressure.assign(static_cast<std::size_t>(map.rows * map.columns), 0.0f);
        for (int column = 1; column <= map.columns; ++column)
            map.pressure[static_cast<std::size_t>((pitRow - 1) * map.columns + column - 1)] =
                column == pitColumn ? -100.0f : -10.0f;
        if (c.margin > 0) map.building.walls = {{2, 2, 2, 12}};  // the slab's edge at x = 0
        const std::vector<ProfileLine> lines = pressureProfiles(map, true);
        ASSERT_EQ(lines.size(), 1u) << c.margin;
        const ProfileLine& line = lines[0];
        ASSERT_EQ(line.points.size(), static_cast<std::size_t>(map.columns)) << c.margin;
        // The cell's size is a float: within its rounding of a foot.
        EXPECT_NEAR(line.points.front().first, 0.5 - c.margin, 1e-6);
        EXPECT_NEAR(line.axisStartFt, -c.margin, 1e-6);
        EXPECT_NEAR(line.axisEndFt, 10 + c.margin, 1e-6);
        for (const auto& [at, pressure] : line.points)
            EXPECT_EQ(pressure, std::fabs(at - 3.5) < 1e-6 ? -100.0f : -10.0f)
                << "at " << at << " ft, margin " << c.margin;
        const auto* pit = markOf(line, "P1");
        ASSERT_NE(pit, nullptr);
        EXPECT_NEAR(pit->first, 3.5, 1e-6);
        const auto* wall = markOf(line, "wall");
        EXPECT_EQ(wall != nullptr, c.margin > 0) << c.margin;
        if (wall) {
            EXPECT_NEAR(wall->first, 0, 1e-6);
        }
        EXPECT_EQ(line.pressureTitle,
                  c.margin > 0 ? "pressure relative to the room (Pa)" : std::string("pressure (Pa)"));
        if (c.margin > 0) {
            EXPECT_NE(profileChartSvg(line).find(">-2</text>"), std::string::npos);
        }
    }
}

TEST(FanChart, PutsTheOperatingPointOnTheFansCurveAndTheSlabsLine) {
    TempDir dir;
    dir.put(
        "fan.csv",
        "static pressure (in. w.c.),flow (cfm)\n0,172\n0.5,146\n1.0,120\n1.5,87\n2.0,52\n2.5,14\n2.6,0\n");
    const BatchResult run = runRadonModel({"pit", "--fan", (dir / "fan.csv").string(), "--json", "--report",
                                           (dir / "r.html").string(), "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json fan = nlohmann::json::parse(run.out)["fan"];
    const std::string html = dir.read("r.html");
    ASSERT_EQ(testing::occurrences(html, "class=\"fan-chart\""), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(html, match, std::regex("class=\"fan-curve\"[^>]*points=\"([^\"]*)\"")));
    std::vector<std::pair<double, double>> curve;
    const std::string points = match[1].str();
    const std::regex point("([0-9.]+),([0-9.]+)");
    for (auto it = std::sregex_iterator(points.begin(), points.end(), point); it != std::sregex_iterator();
         ++it)
        curve.push_back({std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    EXPECT_EQ(curve.size(), 7u) << "every point of the curve file";
    ASSERT_TRUE(std::regex_search(html, match,
                                  std::regex("class=\"system-curve\" x1=\"([0-9.]+)\" y1=\"([0-9.]+)\" "
                                             "x2=\"([0-9.]+)\" y2=\"([0-9.]+)\"")));
    const double x1 = std::stod(match[1].str()), y1 = std::stod(match[2].str()),
                 x2 = std::stod(match[3].str()), y2 = std::stod(match[4].str());
    ASSERT_TRUE(std::regex_search(
        html, match,
        std::regex(
            "class=\"operating-point\"><circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"[^>]*/><text[^>]*>operating "
            "point: ([0-9.]+) cfm at ([0-9.]+) Pa<")));
    const double cx = std::stod(match[1].str()), cy = std::stod(match[2].str());
    EXPECT_NEAR(std::stod(match[3].str()), fan["fan_flow_cfm"].get<double>(), 0.05);
    EXPECT_NEAR(std::stod(match[4].str()), fan["fan_suction_pa"].get<double>(), 0.5);
    // On the slab's line from no flow at no suction...
    EXPECT_NEAR(cy, y1 + (cx - x1) / (x2 - x1) * (y2 - y1), 0.5);
    // ...and on the fan's curve, between the two curve points on either side.
    for (std::size_t i = 1; i < curve.size(); ++i) {
        if (curve[i - 1].first <= cx && cx <= curve[i].first) {
            const double share = (cx - curve[i - 1].first) / (curve[i].first - curve[i - 1].first);
            EXPECT_NEAR(cy, curve[i - 1].second + share * (curve[i].second - curve[i - 1].second), 1.0);
        }
    }
}

TEST(ReportFigureText, RoundsToTheDigitsThatMeanSomethingAndNeverShowsMinusZero) {
    struct Case {
        std::string shown;
        std::string expected;
    };
    const Case cases[] = {
        {significantText(3686.153, 3), "3690"},
        {significantText(7.81066, 3), "7.81"},
        {significantText(0.0481234, 3), "0.0481"},
        {significantText(-0.0004, 1), "-0.0004"},
        {significantText(999.96, 3), "1000"},
        {significantText(-0.0, 3), "0"},
        {fixedText(74.34842, 1), "74.3"},
        {fixedText(-5.3e-06, 1), "0.0"},
        {fixedText(-0.04, 1), "0.0"},
        {fixedText(-0.06, 1), "-0.1"},
        {figureText(-1e-9, 2), "-1e-09"},
        {figureText(-0.0, 4), "0"},
        {figureText(602.9418, 4), "602.9"},
        {permeabilityText(5.4033535e-07), "5.40e-07"},
        {permeabilityText(6e-07), "6.00e-07"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(StudyReportWords, NameEachInputWithItsUnitAndEachCaseByWhatItIs) {
    const std::pair<std::string, std::string> headings[] = {
        {"pits[*].suction_pa", "Suction of every pit (Pa)"},
        {"pits[0].x_ft", "Pit 1: x (ft)"},
        {"pits[2].y_ft", "Pit 3: y (ft)"},
        {"pits[*].x_ft", "x of every pit (ft)"},
        {"mats[1].length_ft", "Mat 2: length (ft)"},
        {"mats[0].distance_ft", "Mat 1: distance from the slab edge (ft)"},
        {"slab.length_ft", "Slab length (ft)"},
        {"soil.permeability_cm2", "Soil permeability (cm\u00b2)"},
        {"pit_radius_cm", "Pit radius (cm)"},
        {"note", "Note"},
        {"pits[0].depth_ft", "pits[0].depth_ft"},  // a name the format does not have stays as it is
    };
    for (const auto& [input, heading] : headings) EXPECT_EQ(studyInputHeading(input), heading);

    const std::pair<const char*, std::string> cases[] = {
        {R"({"model": "pit", "pits": [{"x_ft": 15, "y_ft": 25, "suction_pa": 400},
            {"x_ft": 38, "y_ft": 25, "suction_pa": 400}]})",
         "pits at 15 and 38 ft, 400 Pa"},
        {R"({"model": "pit", "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 250}]})",
         "pit at 25 ft, 250 Pa"},
        {R"({"model": "pit", "pits": [{"x_ft": 16, "y_ft": 20, "suction_pa": 250},
            {"x_ft": 48, "y_ft": 20, "suction_pa": 300}, {"x_ft": 32, "y_ft": 32.5, "suction_pa": 250}]})",
         "pits at (16, 20), (48, 20) and (32, 32.5) ft, 250 and 300 Pa"},
        {R"({"model": "mat", "suction_pa": 400, "mats": [{"orientation": "axial"}, {"orientation": "transversal"}]})",
         "2 mats (axial and transversal), 400 Pa"},
    };
    for (const auto& [inputs, description] : cases)
        EXPECT_EQ(caseDescription(CaseJson::parse(inputs)), description);
}

}  // namespace
}  // namespace radon
