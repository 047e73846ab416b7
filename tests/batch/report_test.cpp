// The design report of a run, a study and a calibration holds the figures of its runs, the map
// of the --map picture and the profiles, and nothing from outside the page.
#include "batch/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "batch/digest.h"
#include "batch/report_page.h"
#include "tests/batch/batch_fixture.h"
#include "tests/batch/report_html.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::occurrences;
using testing::reportFigure;
using testing::reportNumber;
using testing::reportPngs;
using testing::runRadonModel;
using testing::TempDir;

// Nothing is fetched from outside the page: no links, no scripts or pictures from files or the web.
void expectSelfContained(const std::string& html) {
    // A backward search from position 0 can match at position 0 alone, so the result 0 means that
    // the page begins with the doctype.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(html.find("<link"), std::string::npos);
    EXPECT_EQ(html.find("<script src"), std::string::npos);
    // The lookahead lets a src or href pass when its quoted value begins with data:, which is how
    // a picture lies in the page itself. Any other value fails, a link within the page such as
    // href="#inputs" included.
    EXPECT_FALSE(std::regex_search(html, std::regex("(src|href)=\"(?!data:)")));
    EXPECT_FALSE(std::regex_search(html, std::regex("url\\(")));
    EXPECT_NE(html.find("@media print"), std::string::npos);
    // The text stops after the first directive because the rest of the policy differs between
    // pages with and without the sort script.
    EXPECT_NE(html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "),
              std::string::npos);
}

// Decodes the five entities htmlEscape writes.
std::string htmlText(std::string html) {
    // The ampersand's entity is left to the loop after this one. The text "&lt;" is escaped as
    // "&amp;lt;", and with the ampersand decoded first it would turn into "&lt;" and then wrongly
    // into "<". Each replacement is one character long, so the search goes on at the character
    // behind it.
    for (const auto& [entity, c] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&gt;", ">"}, {"&lt;", "<"}})
        for (std::size_t at = html.find(entity); at != std::string::npos; at = html.find(entity, at + 1))
            html.replace(at, std::string(entity).size(), c);
    // Going on behind the ampersand just written decodes one level alone: "&amp;amp;" becomes
    // "&amp;", and the search from position 1 finds no further entity in it.
    for (std::size_t at = html.find("&amp;"); at != std::string::npos; at = html.find("&amp;", at + 1))
        html.replace(at, 5, "&");
    return html;
}

TEST(ReportPage, EscapesTextForElementsAndAttributesAlike) {
    // Text that already holds an entity is escaped once more, so that the page shows it as it was
    // given. Characters outside ASCII, such as the raised 2, go through unchanged.
    const struct {
        std::string text;
        std::string html;
    } cases[] = {
        {"", ""},
        {"H1", "H1"},
        {"a & b", "a &amp; b"},
        {"<script>", "&lt;script&gt;"},
        {"\"quoted\"", "&quot;quoted&quot;"},
        {"it's", "it&#39;s"},
        {"&amp;", "&amp;amp;"},
        {"H1\"><img src=x onerror=\"document.body.id='X'\">",
         "H1&quot;&gt;&lt;img src=x onerror=&quot;document.body.id=&#39;X&#39;&quot;&gt;"},
        {"cm\u00b2 \u2212 4 Pa", "cm\u00b2 \u2212 4 Pa"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(htmlEscape(c.text), c.html) << c.text;
        EXPECT_EQ(htmlText(htmlEscape(c.text)), c.text);
    }
}

// A table's id, caption, headings, cells and the cells' attributes are all text: the table is
// made of its own elements alone, each attribute quoted, whatever the names in it hold.
TEST(ReportPage, TableWritesItsTextAndAttributesEscaped) {
    // The string closes a quoted attribute, a tag, a cell and the table, then opens a script.
    // Wherever a copy of it got into the table unescaped, a tag would appear that the pattern
    // below does not accept.
    const std::string hostile = "H1\"><img src=x onerror='document.body.id=1'></td></table><script>";
    ReportTable table;
    table.id = "t" + hostile;
    table.caption = "c" + hostile;
    table.header = {"h" + hostile, "area (ft\u00b2)"};
    // A cell is its text, its figure name and its sort key; the last two are written as
    // data-figure and data-sort. The first cell leaves both of them empty.
    table.rows = {{{"cell" + hostile, "", ""}, {"1.5", "hole_" + hostile + "_model_pa", "1.5" + hostile}}};
    table.marked = {true};
    table.sortable = true;
    const std::string html = reportTableHtml(table);
    const std::regex tag("<[^>]*>");
    // The tags the table may have: its own elements, each attribute in double quotes with no quote
    // or angle bracket in its value. An escaped name fits, since its double quotes and brackets
    // are entities by then.
    const std::regex ours("</?(table|caption|thead|tbody|tr|th|td)( [a-z-]+=\"[^\"<>]*\")*>");
    std::vector<std::string> tags, texts;
    std::size_t last = 0;
    // The walk splits the table into tags and the text between them. last is the end of the
    // previous tag, so each tag adds the decoded text that leads up to it.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
        tags.push_back(it->str());
        EXPECT_TRUE(std::regex_match(it->str(), ours)) << it->str();
        texts.push_back(htmlText(html.substr(last, static_cast<std::size_t>(it->position()) - last)));
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    // An opening and a closing tag for each of table, caption, thead, tbody, two tr, two th and
    // two td: 10 elements, 20 tags. A stray tag changes the count even if its name is an accepted
    // one.
    EXPECT_EQ(tags.size(), 20u) << html;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "c" + hostile), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "h" + hostile), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "area (ft\u00b2)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "cell" + hostile), texts.end());
    // The blank before the name keeps "id" from matching at the end of a longer attribute name.
    // The value ends at the next double quote, since those inside it are escaped. A missing
    // attribute gives "(none)", so the comparison fails with a readable text.
    const auto attribute = [&](const std::string& name) -> std::string {
        std::smatch match;
        if (!std::regex_search(html, match, std::regex(" " + name + "=\"([^\"]*)\""))) return "(none)";
        return htmlText(match[1].str());
    };
    EXPECT_EQ(attribute("id"), "t" + hostile);
    // The search returns the first data-figure in the table. That it is the second cell's shows
    // that the first cell, whose figure name is empty, writes no such attribute.
    EXPECT_EQ(attribute("data-figure"), "hole_" + hostile + "_model_pa");
    EXPECT_EQ(attribute("data-sort"), "1.5" + hostile);
}

// The page's policy names its one script by the digest of the script as the page holds it, and a
// page without the sort script allows none.
TEST(ReportPage, PolicyAllowsThePagesOwnScriptAlone) {
    // The pattern ties the policy to its place, right behind the charset and ahead of the title,
    // because a policy in a meta element does not govern what comes before it. Its one group is
    // the policy's text.
    const std::regex policy(
        "<head>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" "
        "content=\"([^\"]*)\">\n<title>");
    const std::string sorting = reportPageHtml("T", "<p>body</p>", true);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(sorting, match, policy)) << "the policy comes first in the head";
    // The 8 is the length of "<script>", so the text runs from right behind the opening tag to the
    // closing one. A browser hashes just these bytes; one blank more or less gives another digest,
    // and the script is not run.
    const std::size_t open = sorting.find("<script>") + 8;
    const std::string script = sorting.substr(open, sorting.find("</script>") - open);
    EXPECT_EQ(occurrences(sorting, "<script"), 1u);
    EXPECT_EQ(match[1].str(),
              "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'sha256-" +
                  sha256Base64(script) + "'");
    EXPECT_EQ(reportContentSecurityPolicy(true), match[1].str());

    const std::string still = reportPageHtml("T", "<p>body</p>", false);
    ASSERT_TRUE(std::regex_search(still, match, policy));
    EXPECT_EQ(match[1].str(),
              "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'none'");
    EXPECT_EQ(occurrences(still, "<script"), 0u);
}

TEST(RunReport, HoldsTheFiguresOfTheRunItsMapAndItsProfile) {
    TempDir dir;
    const std::string report = (dir / "report.html").string();
    // One run gives the three things compared: --json puts the summary on standard output, --map
    // writes the picture and --report the page. The pits differ in suction, so a figure taken from
    // the wrong one shows.
    const BatchResult run =
        runRadonModel({"pit", "--pit", "15,15,400", "--pit", "35,35,300", "--json", "--map",
                       (dir / "map.png").string(), "--report", report, "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    const std::string html = dir.read("report.html");
    expectSelfContained(html);
    // The report shows the flows with the summary's sign reversed: an outflow of -3686.153 there
    // is 3686.153 in the checks below.
    const double flowOut = summary["flow_out_cm3s"], flowIn = summary["flow_in_cm3s"],
                 efficiency = summary["efficiency"];
    EXPECT_EQ(reportNumber(html, "cells"), summary["cells"].get<double>());
    EXPECT_EQ(reportNumber(html, "sweeps"), summary["sweeps"].get<double>());
    EXPECT_EQ(reportFigure(html, "flow_out_cm3s"), "3690") << "physical: the model's -368.6153 x 10";
    // Flows to three significant digits, the efficiency to 0.1 %, areas to the square foot:
    // within half the last digit shown.
    EXPECT_EQ(reportFigure(html, "flow_out_cfm"), "7.81");
    EXPECT_EQ(reportFigure(html, "flow_out_Ls"), "3.69");
    EXPECT_EQ(reportFigure(html, "efficiency_pct"), "74.3");
    // 3686.153 to three significant digits is 3690, about 3.8 off and within the 5 allowed, half
    // of the last digit shown. In litres per second the same flow is 3.686, shown as 3.69, and the
    // room is 5e-3.
    EXPECT_NEAR(reportNumber(html, "flow_out_cm3s"), -flowOut, 5);
    EXPECT_NEAR(reportNumber(html, "flow_in_cm3s"), -flowIn, 5);
    EXPECT_NEAR(reportNumber(html, "flow_out_cfm"), -flowOut / 471.947443, 5e-3);
    EXPECT_NEAR(reportNumber(html, "flow_out_Ls"), -flowOut / 1000, 5e-3);
    EXPECT_NEAR(reportNumber(html, "efficiency_pct"), efficiency, 0.05);
    EXPECT_NEAR(reportNumber(html, "area_ft2"), efficiency / 100 * 2500, 0.5);
    EXPECT_NEAR(reportNumber(html, "area_m2"), efficiency / 100 * 2500 * 0.09290304, 0.5);
    EXPECT_EQ(reportNumber(html, "suction_pa"), 400);
    EXPECT_NEAR(reportNumber(html, "suction_inwc"), 400 / 249.0889, 5e-3);
    EXPECT_EQ(reportNumber(html, "pit2_x_ft"), 35);
    EXPECT_EQ(reportNumber(html, "pit2_suction_pa"), 300);
    // reportFigure gives no value for a figure that the page does not have, which tells an absent
    // section from one with an empty figure.
    EXPECT_EQ(reportFigure(html, "fan_suction_pa"), std::nullopt) << "no fan, no fan's section";
    // The map is the --map picture, byte for byte.
    const std::vector<std::string> pngs = reportPngs(html);
    ASSERT_EQ(pngs.size(), 1u);
    EXPECT_EQ(pngs[0], dir.read("map.png"));
    // One profile, along the line through the two pits, with the -4 Pa line.
    EXPECT_EQ(occurrences(html, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"profile\""), 1u);
    EXPECT_NE(html.find("Along the line through pits 1 and 2"), std::string::npos);
    EXPECT_EQ(occurrences(html, "class=\"contour\""), 1u);
    EXPECT_NE(html.find(">P2</text>"), std::string::npos);
}

// A building on the fine grid: its inputs in words with their units, where the air comes from as
// the summary gives it, the map with the building drawn (the --map picture), and a profile that
// marks the walls and the footing it crosses, its pressures relative to the room.
TEST(RunReport, OfABuildingListsItsInputsAndWhereTheAirComesFrom) {
    TempDir dir;
    // The footprint is 20 ft by 20 ft less the corner from (14, 14) to (20, 20). A line along y =
    // 12 through the pit passes below that corner and meets the footing at x = 10 once, hence the
    // single footing label expected at the end.
    dir.put("case.json", R"({"model": "pit", "solver": "converged", "grid": {"cell_cm": 20},
    "slab": {"length_ft": 20, "width_ft": 20, "thickness_cm": 10}, "pits": [{"x_ft": 6, "y_ft": 12, "suction_pa": 400}],
    "soil": {"permeability_cm2": 1e-8, "layers": [{"thickness_cm": 10, "permeability_cm2": 1e-6}]},
    "ground": {"margin_ft": 2, "beyond_footprint": "outside", "footing_depth_cm": 30}, "room_pressure_pa": -2,
    "footprint": [{"x_ft": 0, "y_ft": 0}, {"x_ft": 20, "y_ft": 0}, {"x_ft": 20, "y_ft": 14},
                  {"x_ft": 14, "y_ft": 14}, {"x_ft": 14, "y_ft": 20}, {"x_ft": 0, "y_ft": 20}],
    "footings": [{"x0_ft": 10, "y0_ft": 0, "x1_ft": 10, "y1_ft": 20, "depth_cm": 40}],
    "leaks": {"perimeter_gap_mm": 0.5, "cracks": [{"x0_ft": 2, "y0_ft": 3, "x1_ft": 8, "y1_ft": 3, "width_mm": 0.3}],
              "openings": [{"x_ft": 16, "y_ft": 5, "leakage_area_cm2": 5}]}})");
    const BatchResult run =
        runRadonModel({"run", (dir / "case.json").string(), "--json", "--map", (dir / "map.png").string(),
                       "--report", (dir / "report.html").string(), "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    const std::string html = dir.read("report.html");
    expectSelfContained(html);
    // The inputs are compared as text, so the form counts as well as the value: 1e-6 has to appear
    // as 1.00e-06, and 10 without decimals. Items of a list are numbered from 1, as in
    // footing1_depth_cm.
    const struct {
        const char* figure;
        const char* value;
    } inputs[] = {
        {"slab_thickness_cm", "10"},
        {"layer1_thickness_cm", "10"},
        {"layer1_permeability_cm2", "1.00e-06"},
        {"ground_margin_ft", "2"},
        {"footing_depth_cm", "30"},
        {"beyond_footprint", "outside"},
        {"footprint", "(0, 0), (20, 0), (20, 14), (14, 14), (14, 20), (0, 20)"},
        {"footing1_line", "(10, 0) to (10, 20)"},
        {"footing1_depth_cm", "40"},
        {"perimeter_gap_mm", "0.5"},
        {"crack1_line", "(2, 3) to (8, 3)"},
        {"crack1_width_mm", "0.3"},
        {"opening1_place", "(16, 5)"},
        {"opening1_leakage_area_cm2", "5"},
        {"room_pressure_pa", "-2"},
    };
    for (const auto& input : inputs) EXPECT_EQ(reportFigure(html, input.figure), input.value) << input.figure;
    EXPECT_NE(html.find("room pressure relative to outdoors</td>"), std::string::npos);
    // Each source of the air as the summary gives it, to the digits shown.
    const nlohmann::json& sources = summary["sources"];
    for (const char* source :
         {"ground_surface", "bottom", "sides", "perimeter_gap", "cracks", "openings", "room_air"}) {
        const std::string tag = std::string("air_") + source;
        const double cfm = sources[source]["flow_cfm"].get<double>();
        // Rounding to three significant digits moves a value by at most 0.5 %, the worst case
        // being one just above 1.00. The floor of 1e-9 is for a source that gives no air, where a
        // share of the value would leave no room at all.
        EXPECT_NEAR(reportNumber(html, tag + "_cfm"), cfm, std::max(5e-3 * std::fabs(cfm), 1e-9)) << source;
        EXPECT_NEAR(reportNumber(html, tag + "_Ls"), sources[source]["flow_lps"].get<double>(),
                    5e-3 * std::fabs(sources[source]["flow_lps"].get<double>()) + 1e-9)
            << source;
        EXPECT_NEAR(reportNumber(html, tag + "_share_pct"),
                    sources[source]["share_of_drawn_percent"].get<double>(), 0.05)
            << source;
    }
    EXPECT_GT(sources["room_air"]["flow_cfm"].get<double>(), 0) << "the gap and the opening let room air in";
    EXPECT_NE(html.find("air from room air in all</td>"), std::string::npos);
    // The map is the --map picture, with its building; the caption says the pressures are the room's.
    const std::vector<std::string> pngs = reportPngs(html);
    ASSERT_EQ(pngs.size(), 1u);
    EXPECT_EQ(pngs[0], dir.read("map.png"));
    EXPECT_NE(html.find("the pressures are relative to the room"), std::string::npos);
    EXPECT_NE(html.find("the footprint's walls are drawn black, the footings dark grey"), std::string::npos);
    // The profile along the slab through the pit crosses the walls at 0 ft and the footing at 10 ft.
    EXPECT_NE(html.find("relative to the room (Pa)</text>"), std::string::npos);
    EXPECT_GE(occurrences(html, ">wall</text>"), 1u);
    EXPECT_EQ(occurrences(html, ">footing</text>"), 1u);
}

// A run of the converged solver says so, with its residual and its iterations.
TEST(RunReport, OfTheConvergedSolverSaysSo) {
    TempDir dir;
    const BatchResult run =
        runRadonModel({"pit", "--solver", "converged", "--report", (dir / "r.html").string(), "--json",
                       "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = dir.read("r.html");
    EXPECT_NE(html.find("solver: converged (flows through every face)"), std::string::npos);
    EXPECT_NE(html.find("iterations"), std::string::npos);
    EXPECT_NE(html.find("flow in through the soil (open faces)"), std::string::npos);
    // The number read from the solver's figure is the residual, so this bounds how far the solve
    // got and not just what the page says about it.
    EXPECT_LE(reportNumber(html, "solver"), 1e-8);
}

TEST(RunReport, OfAMatCaseHasAProfileAlongEachMat) {
    TempDir dir;
    dir.put("crossing.json",
            R"({"model": "mat", "mats": [{"orientation": "axial", "length_ft": 25, "distance_ft": 20},
        {"orientation": "transversal", "length_ft": 25, "distance_ft": 25}]})");
    const BatchResult run =
        runRadonModel({"run", (dir / "crossing.json").string(), "--report", (dir / "r.html").string(),
                       "--json", "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = dir.read("r.html");
    // The title has the name of the case file alone, though the run was given its full path.
    EXPECT_NE(html.find("<title>Design report: crossing.json</title>"), std::string::npos);
    EXPECT_NE(html.find("Along mat 1 (axial)"), std::string::npos);
    EXPECT_NE(html.find("Along mat 2 (transversal)"), std::string::npos);
    EXPECT_EQ(reportFigure(html, "mat2_orientation"), "transversal");
    EXPECT_NEAR(reportNumber(html, "efficiency_pct"),
                nlohmann::json::parse(run.out)["efficiency"].get<double>(), 0.05);
}

// With a fan the suction is a result: the run settles on the operating point, and the report has
// to show that point and use it in its other figures.
TEST(RunReport, WithAFanShowsItsOperatingPoint) {
    TempDir dir;
    dir.put(
        "fan.csv",
        "static pressure (in. w.c.),flow (cfm)\n0,172\n0.5,146\n1.0,120\n1.5,87\n2.0,52\n2.5,14\n2.6,0\n");
    const BatchResult run = runRadonModel({"pit", "--fan", (dir / "fan.csv").string(), "--json", "--report",
                                           (dir / "r.html").string(), "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json fan = nlohmann::json::parse(run.out)["fan"];
    const std::string html = dir.read("r.html");
    // The suction to four digits, the flow to three, the efficiency to 0.1 %.
    EXPECT_NEAR(reportNumber(html, "fan_suction_pa"), fan["fan_suction_pa"].get<double>(), 0.05);
    // The room grows with the flow, as the rounding to three significant digits does. For the
    // suction above, 0.05 is half of the last of four digits between 100 and 999.9 Pa.
    EXPECT_NEAR(reportNumber(html, "fan_flow_cfm"), fan["fan_flow_cfm"].get<double>(),
                5e-3 * fan["fan_flow_cfm"].get<double>());
    EXPECT_NEAR(reportNumber(html, "fan_efficiency_pct"), fan["fan_efficiency_pct"].get<double>(), 0.05);
    // The inputs and results are those at the operating suction.
    EXPECT_NEAR(reportNumber(html, "pit1_suction_pa"), fan["fan_suction_pa"].get<double>(), 0.05);
    EXPECT_NEAR(reportNumber(html, "efficiency_pct"), fan["fan_efficiency_pct"].get<double>(), 0.05);
}

TEST(StudyReport, HoldsTheTableTheBestCasesAndTheirMaps) {
    TempDir dir;
    // "pits[*]" sets the suction of both pits together and "pits[0]" moves the first pit alone, so
    // the study has 4 suctions times 2 places, 8 cases.
    dir.put("design-study.json",
            R"({"base": {"model": "pit", "pits": [{"x_ft": 15, "y_ft": 25, "suction_pa": 300},
        {"x_ft": 35, "y_ft": 25, "suction_pa": 300}]},
        "vary": {"pits[*].suction_pa": [100, 200, 300, 400], "pits[0].x_ft": [12, 18]}})");
    const BatchResult run =
        runRadonModel({"study", (dir / "design-study.json").string(), "--target", "60", "--report",
                       (dir / "r.html").string(), "--json", "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    const nlohmann::json table = nlohmann::json::parse(dir.read("study.json"));
    const std::string html = dir.read("r.html");
    expectSelfContained(html);
    EXPECT_EQ(occurrences(html, "<table id=\"study-table\" class=\"sortable\">"), 1u);
    EXPECT_NE(html.find("<script>"), std::string::npos) << "the table sorts in the page";
    // The text is cut to this one table before its rows are counted, since rows of other tables
    // further down would add to them.
    const std::string tableHtml = html.substr(html.find("id=\"study-table\""));
    EXPECT_EQ(occurrences(tableHtml.substr(0, tableHtml.find("</table>")), "<tr"), 9u)
        << "a heading and 8 cases";
    const long long best = summary["bestEfficiencyCase"], target = summary["targetCase"];
    // The checks below count on two different cases, each with a mark in the table and a heading
    // of its own.
    ASSERT_NE(best, target);
    // Each case's efficiency as the table has it; the best and the target case marked.
    for (const nlohmann::json& row : table["rows"]) {
        const long long number = row["case"];
        // The pattern finds a row by the sort key of its first cell, the case number, skips the
        // two cells of the varied inputs and takes the fourth cell, the efficiency. Group 1 is the
        // row's mark, group 2 the last of the skipped cells and group 3 the efficiency.
        const std::regex line("<tr( class=\"best\")?><td class=\"n\" data-sort=\"" + std::to_string(number) +
                              "\">[^<]*</td>(<td[^>]*>[^<]*</td>){2}<td[^>]*>([^<]*)</td>");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(html, match, line)) << "case " << number;
        EXPECT_EQ(match[1].matched, number == best || number == target) << "case " << number;
        EXPECT_NEAR(std::stod(match[3].str()), row["efficiency_pct"].get<double>(), 0.05)
            << "case " << number;
    }
    // The maps of the three best cases and of the target case, with their profiles.
    EXPECT_EQ(reportPngs(html).size(), 4u);
    // Each headed by what it is: its pits' places and suction.
    const std::regex heading(
        "id=\"case-([0-9]+)\"><div class=\"keep\"><h2>Case ([0-9]+): pits at (12|18) and 35 ft, "
        "(100|200|300|400) Pa( \\(highest efficiency\\)| \\(least suction to the target\\))?</h2>");
    // The headings are collected by case number, so a case headed twice counts once and the 4
    // below means four different cases: the three best and the target, which is not among them.
    std::map<long long, std::string> headed;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), heading); it != std::sregex_iterator();
         ++it) {
        EXPECT_EQ((*it)[1].str(), (*it)[2].str());
        // Cases are numbered from 1 and rows from 0: case 3 is rows[2].
        const nlohmann::json& inputs = table["rows"][std::stoll((*it)[1].str()) - 1]["inputs"];
        EXPECT_EQ((*it)[3].str(), inputs["pits[0].x_ft"].dump());
        EXPECT_EQ((*it)[4].str(), inputs["pits[*].suction_pa"].dump());
        headed[std::stoll((*it)[1].str())] = (*it)[5].str();
    }
    EXPECT_EQ(headed.size(), 4u);
    EXPECT_EQ(headed[best], " (highest efficiency)");
    EXPECT_EQ(headed[target], " (least suction to the target)");
    EXPECT_EQ(occurrences(html, "class=\"profile\""), 4u);
}

TEST(CalibrationReport, HoldsTheFitTheHolesOnTheMapAndTheComparison) {
    TempDir dir;
    dir.put("test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,46,250,0.5\n"
            "hole,x (ft),y (ft),vacuum (Pa)\nA,10.5,25.5,3\nB,17.5,25.5,10\nC,25.5,8.9,2\n");
    const BatchResult run = runRadonModel({"calibrate", "--test", (dir / "test.csv").string(), "--json",
                                           "--report", (dir / "r.html").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json fit = nlohmann::json::parse(run.out);
    const std::string html = dir.read("r.html");
    expectSelfContained(html);
    // The permeability to three significant digits, flows to three, vacuums to three.
    const double fitted = fit["fitted_permeability_cm2"];
    // This compares lengths alone, 8 characters for a number such as 5.40e-07, and so checks the
    // form without fixing the value, which the next line does.
    EXPECT_EQ(reportFigure(html, "fitted_permeability_cm2")->size(), std::string("5.40e-07").size());
    EXPECT_NEAR(reportNumber(html, "fitted_permeability_cm2"), fitted, 5e-3 * fitted);
    EXPECT_EQ(reportFigure(html, "measured_flow_cfm"), "0.500");
    EXPECT_NEAR(reportNumber(html, "confirming_flow_cfm"), 0.5, 5e-4);
    EXPECT_NEAR(reportNumber(html, "rms_difference_pa"), fit["rms_difference_pa"].get<double>(), 0.01);
    EXPECT_NEAR(reportNumber(html, "efficiency_pct"), fit["run"]["efficiency_pct"].get<double>(), 0.05);
    for (const nlohmann::json& hole : fit["holes"]) {
        // The room follows the digits shown: 0.5 % for the model's vacuum, next to none for the
        // measured one, which comes straight from the test file, and 5 % for the difference, half
        // of the last digit of a number such as 1.0.
        const std::string tag = "hole_" + hole["name"].get<std::string>() + "_";
        const double model = hole["model_pa"], difference = hole["difference_pa"];
        EXPECT_NEAR(reportNumber(html, tag + "model_pa"), model, 5e-3 * std::fabs(model));
        EXPECT_NEAR(reportNumber(html, tag + "measured_pa"), hole["measured_pa"].get<double>(), 1e-9);
        EXPECT_NEAR(reportNumber(html, tag + "difference_pa"), difference, 5e-2 * std::fabs(difference));
    }
    const std::string map = html.substr(html.find("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"map\""));
    EXPECT_EQ(occurrences(map.substr(0, map.find("</svg>")), "<g class=\"hole\">"), 3u)
        << "the holes on the map";
    // The first three characters of the JSON number, 2.8 of 2.84 for example, are looked for as
    // the start of the label. The search text ends there, so further digits in the label do not
    // matter.
    const std::string modelA = fit["holes"][0]["model_pa"].dump().substr(0, 3);
    EXPECT_NE(html.find(">A: " + modelA), std::string::npos) << "hole A labelled with its model vacuum";
    EXPECT_NE(html.find(" / 3</text>"), std::string::npos) << "and with its measured vacuum";
    EXPECT_NE(html.find(fit["verdict"].get<std::string>()), std::string::npos);
}

// The title page names the project: from the case's "project" and "note", an option winning over
// the case; without either, the page has no project table.
TEST(ReportTitlePage, NamesTheProjectFromTheCaseOrTheOptions) {
    TempDir dir;
    dir.put("house.json", R"({"model": "pit", "note": "Basement slab, north wing",
        "project": {"client": "Jane Doe", "address": "12 Elm Street", "date": "1 January 2027", "author": "A. Fitter"},
        "slab": {"length_ft": 64, "width_ft": 40}, "pits": [{"x_ft": 16, "y_ft": 20, "suction_pa": 250}]})");
    // --client gives another client than the case does, while address, date, author and note are
    // left to the case. Together they show that an option replaces its own entry and leaves the
    // others alone.
    const BatchResult run =
        runRadonModel({"run", (dir / "house.json").string(), "--client", "John Doe", "--report",
                       (dir / "r.html").string(), "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = dir.read("r.html");
    EXPECT_EQ(reportFigure(html, "project_client"), "John Doe") << "the option wins";
    EXPECT_EQ(reportFigure(html, "project_address"), "12 Elm Street");
    EXPECT_EQ(reportFigure(html, "project_date"), "1 January 2027");
    EXPECT_EQ(reportFigure(html, "project_author"), "A. Fitter");
    EXPECT_EQ(reportFigure(html, "project_note"), "Basement slab, north wing");
    EXPECT_LT(html.find("<header class=\"title-page\">"), html.find("id=\"inputs\""))
        << "the title page first";

    // One option is enough for a project table. The date is there, while an entry given nowhere is
    // left out rather than shown empty.
    const BatchResult bare = runRadonModel({"pit", "--date", "2 January 2027", "--report",
                                            (dir / "bare.html").string(), "--out", dir.path().string()});
    ASSERT_EQ(bare.status, 0) << bare.err;
    const std::string plain = dir.read("bare.html");
    EXPECT_EQ(reportFigure(plain, "project_date"), "2 January 2027");
    EXPECT_EQ(reportFigure(plain, "project_client"), std::nullopt);
}

// calibrate --design: one report of the test, the fit and the design at the fitted soil, its map
// and profile, with the figures of a run of the saved design.
TEST(CalibrationReport, WithADesignGoesOnToTheDesignsPerformance) {
    TempDir dir;
    dir.put("test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,46,250,0.5\n"
            "hole,x (ft),y (ft),vacuum (Pa)\nA,10.5,25.5,3\nB,17.5,25.5,10\nC,25.5,8.9,2\n");
    dir.put("design.json", R"({"model": "pit", "project": {"client": "Jane Doe"},
        "pits": [{"x_ft": 15, "y_ft": 25, "suction_pa": 250}, {"x_ft": 35, "y_ft": 25, "suction_pa": 250}]})");
    // --save-case writes the design with the fitted permeability in its soil. The run that follows
    // reads that file and gives the figures against which the report's second part is checked.
    const BatchResult run = runRadonModel(
        {"calibrate", "--test", (dir / "test.csv").string(), "--design", (dir / "design.json").string(),
         "--save-case", (dir / "calibrated.json").string(), "--report", (dir / "r.html").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const BatchResult design =
        runRadonModel({"run", (dir / "calibrated.json").string(), "--json", "--out", dir.path().string()});
    ASSERT_EQ(design.status, 0) << design.err;
    const nlohmann::json summary = nlohmann::json::parse(design.out);
    const std::string html = dir.read("r.html");
    expectSelfContained(html);
    EXPECT_NE(html.find("id=\"calibration\""), std::string::npos) << "the test and the fit";
    EXPECT_NE(html.find("id=\"holes-table\""), std::string::npos);
    EXPECT_LT(html.find("id=\"holes-table\""), html.find("id=\"design\"")) << "then the design";
    EXPECT_NE(html.find("The design at the fitted permeability: design.json"), std::string::npos);
    // A calibration's report has an efficiency_pct of its own, so the design's figures are looked
    // for from the design's section on. The closing quote in the search keeps ids such as
    // design-map-figure from matching.
    const std::string part = html.substr(html.find("id=\"design\""));
    EXPECT_EQ(reportNumber(part, "pit2_x_ft"), 35);
    const double fitted = nlohmann::json::parse(dir.read("calibrated.json"))["soil"]["permeability_cm2"];
    EXPECT_EQ(reportFigure(part, "permeability_cm2"), permeabilityText(fitted))
        << "the design at the fitted soil";
    EXPECT_NEAR(reportNumber(part, "efficiency_pct"), summary["efficiency"].get<double>(), 0.05);
    EXPECT_NEAR(reportNumber(part, "flow_out_cfm"), -summary["flow_out_cfm"].get<double>(),
                5e-3 * std::fabs(summary["flow_out_cfm"].get<double>()));
    EXPECT_EQ(reportPngs(html).size(), 2u) << "the calibrated run's map and the design's";
    EXPECT_NE(part.find("id=\"design-map-figure\""), std::string::npos);
    EXPECT_NE(part.find("Along the line through pits 1 and 2"), std::string::npos);
    EXPECT_EQ(reportFigure(html, "project_client"), "Jane Doe") << "the design's project on the title page";
}

// With a fan, each case shown has its fan chart and the fan's figures.
TEST(StudyReport, WithAFanShowsEachCasesFanChart) {
    TempDir dir;
    dir.put(
        "fan.csv",
        "static pressure (in. w.c.),flow (cfm)\n0,172\n0.5,146\n1.0,120\n1.5,87\n2.0,52\n2.5,14\n2.6,0\n");
    dir.put("pits.json", R"({"base": {"model": "pit"}, "vary": {"pits[*].suction_pa": [200, 400]}})");
    const BatchResult run =
        runRadonModel({"study", (dir / "pits.json").string(), "--fan", (dir / "fan.csv").string(), "--report",
                       (dir / "r.html").string(), "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = dir.read("r.html");
    EXPECT_EQ(occurrences(html, "class=\"fan-chart\""), 2u);
    EXPECT_EQ(occurrences(html, "class=\"operating-point\""), 2u);
    EXPECT_NE(html.find("id=\"case-1-fan-table\""), std::string::npos);
    EXPECT_NE(html.find("id=\"case-2-fan-table\""), std::string::npos);
}

bool haveChromium() {
    // The shell's lookup answers without starting the browser, and status 0 means found. It goes
    // by PATH as it is at the time of the call.
    return std::system("command -v chromium > /dev/null 2>&1") == 0;
}

// --report FILE.pdf prints the report with headless Chromium, whole; where there is no chromium it
// is refused before anything runs or is written.
TEST(PdfReport, IsPrintedWholeOrRefusedBeforeTheRun) {
    TempDir dir;
    // The value is copied into a string because the pointer from getenv may no longer hold after
    // setenv, and getenv gives null when PATH is not set.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir / "nowhere").c_str(), 1);
    // PATH now names a directory that does not exist, so no chromium is found even where one is
    // installed. It is put back before the first check, so that the lookup and the printing
    // further down see the real one.
    const BatchResult refused =
        runRadonModel({"pit", "--report", (dir / "r.pdf").string(), "--out", dir.path().string()});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--report " + (dir / "r.pdf").string() +
                               ": a PDF is printed by headless Chromium and there is no chromium on PATH"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(testing::namesIn(dir), std::vector<std::string>{}) << "nothing run, nothing written";

    // The checks above need no browser and have run by now; the skip leaves out the printing
    // alone.
    if (!haveChromium()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
    const BatchResult printed =
        runRadonModel({"pit", "--report", (dir / "r.pdf").string(), "--out", dir.path().string()});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::string pdf = dir.read("r.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // The marker has to be in the last 16 bytes. For a file shorter than that the subtraction
    // wraps to a huge position, where find matches nothing, so the check fails for it too.
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 16), std::string::npos) << "written to its end";
    EXPECT_NE(pdf.find("/Subtype /Image"), std::string::npos)
        << "the map, which the page's policy lets through";
    // The character after /Page tells a page from the /Pages node of the page tree, which would
    // otherwise be counted as well.
    EXPECT_GE(occurrences(pdf, "/Type /Page\n") + occurrences(pdf, "/Type /Page/") +
                  occurrences(pdf, "/Type /Page "),
              2u)
        << "the title page and the run";
}

}  // namespace
}  // namespace radon
