// The design reports in a real browser: headless Chromium (Debian's chromium package) opens each
// kind of report, runs its script without an error, lays it out within the printable width of A4
// (the narrower of A4 and Letter), shows the map and the chart where they belong, and prints it on
// A4 and on Letter. Skipped when chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "batch/digest.h"
#include "tests/batch/batch_fixture.h"
#include "tests/batch/report_html.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// 180 mm, the width of an A4 page inside margins of 15 mm, in CSS pixels (96 per inch).
constexpr int kPrintableWidthPx = 680;

// The page once loaded and its timers run (the probe's among them), as HTML.
const char kDumpDom[] = "--virtual-time-budget=2000 --dump-dom";

bool haveChromium() {
    return std::system("command -v chromium > /dev/null 2>&1") == 0;
}

// Runs chromium headless on the page with one of its command-line actions; false when it failed.
bool chromium(const TempDir& dir, const std::string& action, const std::filesystem::path& page,
              const std::string& windowSize, const std::string& output = "") {
    static int profile = 0;
    std::string command =
        "timeout 120 chromium --headless --disable-gpu --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--hide-scrollbars --force-device-scale-factor=1 --no-pdf-header-footer "
        "--user-data-dir=" +
        (dir / ("profile-" + std::to_string(++profile))).string() + " --window-size=" + windowSize;
    if (::geteuid() == 0) command += " --no-sandbox";  // Chromium's sandbox refuses to run as root
    command += " " + action + " 'file://" + page.string() + "'";
    command += output.empty() ? " 2> /dev/null" : " > '" + output + "' 2> /dev/null";
    return std::system(command.c_str()) == 0;
}

// The page's Content-Security-Policy with the probe's own scripts allowed beside the page's, by
// their digests: the page's own script still runs only if its digest is the one the page names.
std::string withScriptsAllowed(std::string html, const std::vector<std::string>& scripts) {
    const std::size_t meta = html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"");
    if (meta == std::string::npos) return html;  // a page without a policy runs every script
    const std::size_t end = html.find('"', html.find("content=\"", meta) + 9);
    std::string policy = html.substr(meta, end - meta);
    std::string hashes;
    for (const std::string& script : scripts) hashes += " 'sha256-" + sha256Base64(script) + "'";
    const std::size_t none = policy.find("script-src 'none'");
    if (none != std::string::npos)
        policy.replace(none, std::string("script-src 'none'").size(), "script-src" + hashes);
    else
        policy += hashes;
    return html.replace(meta, end - meta, policy);
}

// A JSON value as a script literal that cannot end the script element.
std::string scriptLiteral(const nlohmann::json& value) {
    std::string text = value.dump();
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at))
        text.replace(at, 1, "\\u003c");
    return text;
}

// The page with a probe: script errors and refusals of the page's policy caught from the start,
// the sort headings clicked, and what the probe found put into the page for --dump-dom to show:
// errors, the page's width, where the map and the first chart are, and what the page is made of
// (its elements, any attribute that runs script, pictures not in the page, scripts other than
// the probe's, and whether each of `texts` is there as text).
std::string withProbe(std::string html, const std::vector<std::string>& texts = {}) {
    const std::string catcher =
        "window.probeErrors = []; window.addEventListener('error', function (e) { "
        "window.probeErrors.push(String(e.message)); }); "
        "document.addEventListener('securitypolicyviolation', function (e) { "
        "window.probeErrors.push('refused by the policy: ' + e.violatedDirective + ' ' + e.blockedURI); });";
    // The policy's refusals arrive as events after the parse: the probe looks once they are in.
    const std::string probe = "\nsetTimeout(function (texts) {" + std::string(R"(
  document.querySelectorAll("table.sortable th").forEach(function (th) { th.click(); th.click(); });
  function box(selector) {
    var element = document.querySelector(selector);
    if (!element) return null;
    var r = element.getBoundingClientRect();
    return { left: r.left, top: r.top + window.scrollY, width: r.width, height: r.height };
  }
  var elements = {}, handlers = [], pictures = [], scripts = 0, figures = [];
  var figureTexts = {}, cellTexts = [], headingTexts = [];
  document.querySelectorAll("*").forEach(function (element) {
    var tag = element.tagName.toLowerCase();
    elements[tag] = (elements[tag] || 0) + 1;
    Array.prototype.forEach.call(element.attributes, function (a) {
      if (/^on/i.test(a.name)) handlers.push(tag + " " + a.name);
      if ((a.name === "src" || /href$/.test(a.name)) && a.value.indexOf("data:") !== 0)
        pictures.push(tag + " " + a.name + "=" + a.value);
    });
    if (element.hasAttribute("data-figure")) {
      figures.push(element.getAttribute("data-figure"));
      if (!(element.getAttribute("data-figure") in figureTexts))
        figureTexts[element.getAttribute("data-figure")] = element.textContent;
    }
    if (tag === "td") cellTexts.push(element.textContent);
    if (tag === "th" || tag === "h2" || tag === "h3") headingTexts.push(element.textContent);
    if (tag === "script" && !/^probe-/.test(element.id)) ++scripts;
  });
  var shown = document.title + "\n" + document.body.textContent;
  var found = { errors: window.probeErrors, scrollWidth: document.documentElement.scrollWidth,
                viewWidth: window.innerWidth, map: box("svg.map"), chart: box("svg.profile"),
                sortable: document.querySelectorAll("table.sortable").length,
                sorted: document.querySelectorAll("table.sortable th[data-order]").length,
                bodyId: document.body.id, elements: elements, handlers: handlers, pictures: pictures,
                scripts: scripts, figures: figures, figureTexts: figureTexts, cellTexts: cellTexts,
                headingTexts: headingTexts,
                missing: texts.filter(function (text) { return shown.indexOf(text) < 0; }) };
  var pre = document.createElement("pre");
  pre.id = "probe";
  pre.textContent = JSON.stringify(found);
  document.body.appendChild(pre);
})") + ", 0, " + scriptLiteral(texts) +
                              ");\n";
    html = withScriptsAllowed(html, {catcher, probe});
    html.insert(html.find("<style>"), "<script id=\"probe-catcher\">" + catcher + "</script>\n");
    html.insert(html.rfind("</body>"), "<script id=\"probe-probe\">" + probe + "</script>\n");
    return html;
}

nlohmann::json probeOf(const std::string& dom) {
    std::smatch match;
    if (!std::regex_search(dom, match, std::regex("<pre id=\"probe\">([^<]*)</pre>"))) return nullptr;
    std::string text = match[1].str();
    for (const auto& [entity, c] : {std::pair{"&quot;", "\""}, {"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}})
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity))
            text.replace(at, std::string(entity).size(), c);
    return nlohmann::json::parse(text);
}

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// How many pixels of the box have (about) the colour.
int pixelsOf(const testing::RgbPicture& shot, const nlohmann::json& box, Rgb colour, int tolerance) {
    int count = 0;
    const int left = static_cast<int>(box["left"].get<double>()),
              top = static_cast<int>(box["top"].get<double>());
    const int right = std::min(shot.width, left + static_cast<int>(box["width"].get<double>()));
    const int bottom = std::min(shot.height, top + static_cast<int>(box["height"].get<double>()));
    for (int y = std::max(0, top); y < bottom; ++y)
        for (int x = std::max(0, left); x < right; ++x)
            count += near(shot.at(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// The width and height of every page of a PDF, in points.
std::vector<std::pair<double, double>> pdfPages(const std::string& pdf) {
    std::vector<std::pair<double, double>> pages;
    const std::regex box("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator(); ++it)
        pages.push_back({std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    return pages;
}

class ReportInTheBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveChromium()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
        dir.put("test.csv",
                "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,46,250,0.5\n"
                "hole,x (ft),y (ft),vacuum (Pa)\nA,10.5,25.5,3\nB,17.5,25.5,10\nC,25.5,8.9,2\n");
        dir.put("pits.json",
                R"({"base": {"model": "pit", "pits": [{"x_ft": 15, "y_ft": 25, "suction_pa": 300},
            {"x_ft": 35, "y_ft": 25, "suction_pa": 300}]}, "vary": {"pits[*].suction_pa": [150, 300]}})");
        dir.put("pits-design.json", R"({"model": "pit", "pits": [{"x_ft": 15, "y_ft": 25, "suction_pa": 250},
            {"x_ft": 35, "y_ft": 25, "suction_pa": 250}]})");
        std::filesystem::create_directory(dir / "house-study");
        dir.put("fan.csv",
                "static pressure (in. w.c.),flow "
                "(cfm)\n0,172\n0.5,146\n1.0,120\n1.5,87\n2.0,52\n2.5,14\n2.6,0\n");
        dir.put("house.json",
                R"({"model": "pit", "note": "Basement slab", "project": {"client": "Jane Doe", "address":
            "12 Elm Street", "date": "1 January 2027", "author": "A. Fitter"}, "slab": {"length_ft": 64,
            "width_ft": 40}, "pits": [{"x_ft": 16, "y_ft": 20, "suction_pa": 250}, {"x_ft": 48, "y_ft": 20,
            "suction_pa": 250}, {"x_ft": 32, "y_ft": 32, "suction_pa": 250}]})");
        dir.put("house-study.json",
                R"({"base": {"model": "pit", "slab": {"length_ft": 64, "width_ft": 40}, "pits": [{"x_ft": 16,
            "y_ft": 20, "suction_pa": 250}, {"x_ft": 48, "y_ft": 20, "suction_pa": 250}]},
            "vary": {"pits[*].suction_pa": [150, 250, 400], "pits[0].x_ft": [12, 16]}})");
        const std::string out = dir.path().string();
        const std::vector<std::vector<std::string>> runs{
            {"pit", "--pit", "15,15,400", "--pit", "35,35,300", "--report", (dir / "run.html").string(),
             "--out", out},
            {"run", (dir / "house.json").string(), "--fan", (dir / "fan.csv").string(), "--report",
             (dir / "house.html").string(), "--out", out},
            {"study", (dir / "house-study.json").string(), "--target", "70", "--fan",
             (dir / "fan.csv").string(), "--report", (dir / "house-study.html").string(), "--out",
             (dir / "house-study").string()},
            {"calibrate", "--test", (dir / "test.csv").string(), "--design",
             (dir / "pits-design.json").string(), "--save-case", (dir / "calibrated.json").string(),
             "--report", (dir / "design.html").string()},
            {"study", (dir / "pits.json").string(), "--report", (dir / "study.html").string(), "--out", out},
            {"calibrate", "--test", (dir / "test.csv").string(), "--report",
             (dir / "calibration.html").string()},
        };
        for (const auto& args : runs) {
            const BatchResult result = runRadonModel(args);
            ASSERT_EQ(result.status, 0) << args[0] << ": " << result.err;
        }
    }

    TempDir dir;
};

TEST_F(ReportInTheBrowser, EachReportRunsWithoutAScriptErrorAndShowsItsMapAndChart) {
    for (const std::string name : {"run", "study", "calibration"}) {
        SCOPED_TRACE(name);
        dir.put(name + "-probe.html", withProbe(dir.read(name + ".html")));
        ASSERT_TRUE(chromium(dir, kDumpDom, dir / (name + "-probe.html"),
                             std::to_string(kPrintableWidthPx) + ",2000", (dir / (name + ".dom")).string()));
        const nlohmann::json found = probeOf(dir.read(name + ".dom"));
        ASSERT_TRUE(found.is_object()) << "the probe did not run";
        EXPECT_EQ(found["errors"], nlohmann::json::array()) << "no script error, nothing the policy refused";
        // The page's own policy lets its sort script run: each sortable table was sorted.
        EXPECT_EQ(found["sorted"], found["sortable"]);
        EXPECT_EQ(found["sortable"].get<int>(), name == "run" ? 0 : 1);
        EXPECT_EQ(found["scripts"].get<int>(), name == "run" ? 0 : 1);
        EXPECT_LE(found["scrollWidth"].get<int>(), kPrintableWidthPx) << "the page fits the printable width";
        ASSERT_TRUE(found["map"].is_object());
        ASSERT_TRUE(found["chart"].is_object());
        const nlohmann::json& map = found["map"];
        const nlohmann::json& chart = found["chart"];
        EXPECT_GT(map["width"].get<double>(), 400);
        EXPECT_LE(map["left"].get<double>() + map["width"].get<double>(), kPrintableWidthPx);
        EXPECT_GT(chart["width"].get<double>(), 400);
        EXPECT_GT(chart["top"].get<double>(), map["top"].get<double>()) << "the profile comes after the map";

        const int height = static_cast<int>(chart["top"].get<double>() + chart["height"].get<double>()) + 40;
        ASSERT_TRUE(chromium(dir, "--screenshot=" + (dir / (name + ".png")).string(), dir / (name + ".html"),
                             std::to_string(kPrintableWidthPx) + "," + std::to_string(height)));
        const std::optional<testing::RgbPicture> shot = testing::readRgbPng(dir / (name + ".png"));
        ASSERT_TRUE(shot.has_value());
        // The map's colours where the map is: the deep purple of the suction and the orange of the
        // scale's middle; the chart's pressure line and its -4 Pa line where the chart is.
        EXPECT_GT(pixelsOf(*shot, map, {59, 15, 112}, 24), 20) << "the map's suction end";
        EXPECT_GT(pixelsOf(*shot, map, {241, 96, 93}, 30), 100) << "the map's scale";
        EXPECT_GT(pixelsOf(*shot, chart, {122, 31, 143}, 40), 100) << "the chart's pressure line";
        EXPECT_GT(pixelsOf(*shot, chart, {204, 0, 0}, 50), 50) << "the chart's -4 Pa line";
        EXPECT_EQ(pixelsOf(*shot, chart, {59, 15, 112}, 10), 0) << "no map where the chart is";
    }
}

// Names that would become markup or script if a report took them as HTML: in text, in a double-
// or a single-quoted attribute, or in the title. File names cannot hold a slash.
std::string imageName(const std::string& tag) {
    return tag + "\"><img src=x onerror=\"document.body.id='" + tag + "'\">";
}
std::string handlerName(const std::string& tag) {
    return tag + "'><svg onload=\"document.body.id='" + tag + "'\"><b>" + tag;
}
std::string scriptName(const std::string& tag) {
    return "'><script>document.body.id='" + tag + "'</script>" + tag;
}
std::string titleName(const std::string& tag) {
    return tag + "</title><b>" + tag + "</b>";
}

// Every name from outside reaches the report of a run (the case file, the fan curve), of a
// calibration (the test file, the test point, the holes, which also name the holes' figures and
// mark them on the map) and of a study (the study file, an input's name, a string value, the
// reason of a refused case); each page is made of the report's own elements alone, with no script
// but its own, and shows every name as text.
// The report of a building shows the building's inputs and where the air comes from, and runs
// without a script error.
TEST(ReportInTheBrowserOfABuilding, ShowsItsInputsAndSourcesWithoutAScriptError) {
    if (!haveChromium()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
    TempDir dir;
    dir.put("case.json", R"({"model": "pit", "solver": "converged", "grid": {"cell_cm": 20},
    "slab": {"length_ft": 20, "width_ft": 20, "thickness_cm": 10}, "pits": [{"x_ft": 6, "y_ft": 12, "suction_pa": 400}],
    "soil": {"permeability_cm2": 1e-8, "layers": [{"thickness_cm": 10, "permeability_cm2": 1e-6}]},
    "ground": {"margin_ft": 2, "beyond_footprint": "outside", "footing_depth_cm": 30}, "room_pressure_pa": -2,
    "footprint": [{"x_ft": 0, "y_ft": 0}, {"x_ft": 20, "y_ft": 0}, {"x_ft": 20, "y_ft": 14},
                  {"x_ft": 14, "y_ft": 14}, {"x_ft": 14, "y_ft": 20}, {"x_ft": 0, "y_ft": 20}],
    "footings": [{"x0_ft": 10, "y0_ft": 0, "x1_ft": 10, "y1_ft": 20, "depth_cm": 40}],
    "leaks": {"perimeter_gap_mm": 0.5, "cracks": [{"x0_ft": 2, "y0_ft": 3, "x1_ft": 8, "y1_ft": 3, "width_mm": 0.3}],
              "openings": [{"x_ft": 16, "y_ft": 5, "leakage_area_cm2": 5}]}})");
    const BatchResult run = runRadonModel({"run", (dir / "case.json").string(), "--report",
                                           (dir / "report.html").string(), "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> texts{"layer 1 under the slab: thickness",
                                         "perimeter gap",
                                         "footprint: corners (x, y) in order",
                                         "footing 1 inside: depth below the slab",
                                         "opening 1: effective leakage area",
                                         "room pressure relative to outdoors",
                                         "air from the ground's surface beyond the slab",
                                         "air from the bottom",
                                         "air from room air through the perimeter gap",
                                         "air from room air in all",
                                         "% of the flow drawn",
                                         "relative to the room"};
    dir.put("probe.html", withProbe(dir.read("report.html"), texts));
    ASSERT_TRUE(chromium(dir, kDumpDom, dir / "probe.html", std::to_string(kPrintableWidthPx) + ",2000",
                         (dir / "report.dom").string()));
    const nlohmann::json found = probeOf(dir.read("report.dom"));
    ASSERT_TRUE(found.is_object()) << "the probe did not run";
    EXPECT_EQ(found["errors"], nlohmann::json::array());
    EXPECT_EQ(found["missing"], nlohmann::json::array());
    EXPECT_LE(found["scrollWidth"].get<int>(), kPrintableWidthPx) << "the page fits the printable width";
    ASSERT_TRUE(found["map"].is_object());
    ASSERT_TRUE(found["chart"].is_object());
}

TEST(ReportInTheBrowserOfHostileNames, NoNameBecomesMarkupOrScript) {
    if (!haveChromium()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
    TempDir dir;
    const std::string caseFile = "case" + imageName("C") + handlerName("D") + ".json";
    const std::string fanFile = "fan" + handlerName("F") + ".csv";
    const std::string testFile = "test" + imageName("T") + handlerName("U") + ".csv";
    const std::string studyFile = "study" + handlerName("S") + imageName("R") + ".json";
    const std::string point = titleName("P") + scriptName("Q");
    const std::vector<std::string> holes{imageName("H1"), scriptName("H2"),
                                         titleName("H3") + handlerName("H4")};
    const std::string input = imageName("I");  // a value no pit can take: its row is refused
    const std::vector<std::string> notes{scriptName("N1"), titleName("N2") + handlerName("N3")};
    const std::string client = scriptName("K") + imageName("L");
    dir.put(caseFile, nlohmann::json{{"model", "pit"}, {"project", {{"client", client}}}}.dump());
    dir.put(
        fanFile,
        "static pressure (in. w.c.),flow (cfm)\n0,172\n0.5,146\n1.0,120\n1.5,87\n2.0,52\n2.5,14\n2.6,0\n");
    dir.put(testFile, "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\n" + point +
                          ",25,25,46,250,0.5\nhole,x (ft),y (ft),vacuum (Pa)\n" + holes[0] +
                          ",10.5,25.5,3\n" + holes[1] + ",17.5,25.5,10\n" + holes[2] + ",25.5,8.9,2\n");
    nlohmann::json study = {
        {"base", {{"model", "pit"}}},
        {"cases", {{{"note", notes[0]}}, {{"pits[0].x_ft", input}}, {{"note", notes[1]}}}}};
    dir.put(studyFile, study.dump());
    const std::string out = dir.path().string();
    const std::vector<std::vector<std::string>> runs{
        {"run", (dir / caseFile).string(), "--fan", (dir / fanFile).string(), "--report",
         (dir / "run.html").string(), "--out", out},
        {"calibrate", "--test", (dir / testFile).string(), "--report", (dir / "calibration.html").string()},
        {"study", (dir / studyFile).string(), "--report", (dir / "study.html").string(), "--out", out},
    };
    for (const auto& args : runs) {
        const BatchResult result = runRadonModel(args);
        ASSERT_EQ(result.status, 0) << args[0] << ": " << result.err;
    }
    const nlohmann::json table = nlohmann::json::parse(dir.read("study.json"));
    ASSERT_EQ(table["rows"][1]["status"], "refused");
    const std::string reason = table["rows"][1]["reason"];
    ASSERT_NE(reason.find("onerror"), std::string::npos) << reason;

    struct Page {
        std::string name;
        std::vector<std::string> texts;
        int scripts;
    };
    std::vector<std::string> calibrationTexts{"Calibration report: " + (dir / testFile).string(), point};
    calibrationTexts.insert(calibrationTexts.end(), holes.begin(), holes.end());
    for (const std::string& hole : holes) calibrationTexts.push_back(hole + ": ");  // the map's marks
    const std::vector<Page> pages{
        {"run", {"Design report: " + caseFile, "Fan curve: " + (dir / fanFile).string(), client}, 0},
        {"calibration", calibrationTexts, 1},
        {"study",
         {"Study report: " + (dir / studyFile).string(), input, notes[0], notes[1], "refused: " + reason},
         1},
    };
    const std::set<std::string> reportElements{
        "html",  "head",   "meta",   "title", "style",   "body",       "h1",      "h2",
        "h3",    "p",      "header", "div",   "section", "table",      "caption", "thead",
        "tbody", "tr",     "th",     "td",    "figure",  "figcaption", "svg",     "image",
        "g",     "circle", "text",   "rect",  "line",    "polyline",   "pre",     "script"};
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        dir.put(page.name + "-probe.html", withProbe(dir.read(page.name + ".html"), page.texts));
        ASSERT_TRUE(chromium(dir, kDumpDom, dir / (page.name + "-probe.html"), "800,2000",
                             (dir / (page.name + ".dom")).string()));
        const nlohmann::json found = probeOf(dir.read(page.name + ".dom"));
        ASSERT_TRUE(found.is_object()) << "the probe did not run";
        EXPECT_EQ(found["bodyId"], "") << "no handler of a name ran";
        EXPECT_EQ(found["handlers"], nlohmann::json::array()) << "no element with an on* attribute";
        EXPECT_EQ(found["pictures"], nlohmann::json::array()) << "no picture but the page's data: URIs";
        EXPECT_EQ(found["scripts"], page.scripts) << "no script but the page's own";
        for (const auto& [element, count] : found["elements"].items())
            EXPECT_TRUE(reportElements.count(element)) << "an element made from a name: " << element;
        EXPECT_EQ(found["missing"], nlohmann::json::array()) << "every name shown as text";
        EXPECT_EQ(found["errors"], nlohmann::json::array());
        EXPECT_EQ(found["sorted"], found["sortable"]) << "the sort script still runs";
        if (page.name == "calibration") {
            const std::vector<std::string> figures = found["figures"];
            for (const std::string& hole : holes)
                EXPECT_NE(std::find(figures.begin(), figures.end(), "hole_" + hole + "_model_pa"),
                          figures.end())
                    << "the hole's figure keeps its name: " << hole;
        }
    }
}

TEST_F(ReportInTheBrowser, PrintsOnA4AndOnLetter) {
    struct Paper {
        const char* size;
        double width, height;  // points
    };
    for (const Paper paper : {Paper{"A4", 595.28, 841.89}, Paper{"letter", 612, 792}}) {
        for (const std::string name : {"run", "study", "calibration"}) {
            SCOPED_TRACE(name + " on " + paper.size);
            std::string html = dir.read(name + ".html");
            html.insert(html.find("</style>"), std::string("@page { size: ") + paper.size + "; }\n");
            const std::string page = name + "-" + paper.size;
            dir.put(page + ".html", html);
            ASSERT_TRUE(chromium(dir, "--print-to-pdf=" + (dir / (page + ".pdf")).string(),
                                 dir / (page + ".html"), "800,1000"));
            const std::vector<std::pair<double, double>> pages = pdfPages(dir.read(page + ".pdf"));
            EXPECT_GE(pages.size(), 2u);
            EXPECT_LE(pages.size(), 6u);
            for (const auto& [width, height] : pages) {
                EXPECT_NEAR(width, paper.width, 1.5);
                EXPECT_NEAR(height, paper.height, 1.5);
            }
        }
    }
}

// The figures as the browser shows them: the efficiency to 0.1 %, flows to three significant
// digits, permeabilities to three, no "-0", and headings in words (no JSON path of an input).
TEST_F(ReportInTheBrowser, ShowsEachFigureToTheDigitsThatMeanSomething) {
    const std::regex tenth("^-?[0-9]+\\.[0-9]$");
    const std::regex permeability("^[1-9]\\.[0-9]{2}e-[0-9]{2}$");
    const std::regex minusZero("^-0(\\.0*)?$");
    const auto significant = [](const std::string& text) {
        std::string digits;
        for (char c : text.substr(0, text.find_first_of("eE")))
            if (c >= '0' && c <= '9') digits += c;
        digits.erase(0, digits.find_first_not_of('0'));
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        return digits.size();
    };
    for (const std::string name : {"house", "house-study", "design"}) {
        SCOPED_TRACE(name);
        dir.put(name + "-probe.html", withProbe(dir.read(name + ".html")));
        ASSERT_TRUE(chromium(dir, kDumpDom, dir / (name + "-probe.html"), "680,2000",
                             (dir / (name + ".dom")).string()));
        const nlohmann::json found = probeOf(dir.read(name + ".dom"));
        ASSERT_TRUE(found.is_object()) << "the probe did not run";
        EXPECT_EQ(found["errors"], nlohmann::json::array());
        EXPECT_LE(found["scrollWidth"].get<int>(), kPrintableWidthPx) << "the page fits the printable width";
        const nlohmann::json& figures = found["figureTexts"];
        for (const auto& [figure, value] : figures.items()) {
            const std::string text = value;
            SCOPED_TRACE(figure + " = " + text);
            if (figure.find("_pct") != std::string::npos) {
                EXPECT_TRUE(std::regex_match(text, tenth));
            }
            if (figure.find("flow") != std::string::npos && figure.find("difference") == std::string::npos) {
                EXPECT_LE(significant(text), 3u);
            }
            if (figure.find("permeability_cm2") != std::string::npos) {
                EXPECT_TRUE(std::regex_match(text, permeability));
            }
        }
        if (name != "house-study") {
            EXPECT_TRUE(figures.contains("efficiency_pct"));
        }
        for (const std::string cell : found["cellTexts"])
            EXPECT_FALSE(std::regex_match(cell, minusZero)) << cell;
        for (const std::string heading : found["headingTexts"]) {
            EXPECT_EQ(heading.find('['), std::string::npos) << heading;
            EXPECT_EQ(heading.find("_pa"), std::string::npos) << heading;
            EXPECT_EQ(heading.find("_ft"), std::string::npos) << heading;
        }
    }
    const nlohmann::json house = probeOf(dir.read("house.dom"));
    EXPECT_EQ(house["figureTexts"]["project_client"], "Jane Doe");
}

// Each heading and the first text after it, marked with links for the PDF to carry: Chromium
// prints a link as an annotation of the page it lies on. A heading's link names its follower's.
const char kPrintMarks[] = R"(
(function () {
  var heads = document.querySelectorAll("h1, h2, h3");
  heads.forEach(function (h, n) {
    var a = document.createElement("a");
    a.href = "https://" + (h.closest(".title-page") ? "t" : "h") + ".example/" + n + "/";
    while (h.firstChild) a.appendChild(h.firstChild);
    h.appendChild(a);
  });
  heads.forEach(function (h, n) {
    var el = h;
    while (el && !el.nextElementSibling) el = el.parentElement;
    if (!el || el.nextElementSibling.tagName === "SCRIPT") return;
    var walker = document.createTreeWalker(el.nextElementSibling, NodeFilter.SHOW_TEXT, null);
    var node;
    while ((node = walker.nextNode()))
      if (node.textContent.trim() && !node.parentElement.closest("svg")) break;
    if (!node) return;
    var link = node.parentElement.closest("a");
    var key;
    if (link) {
      key = link.getAttribute("href");
    } else {
      var b = document.createElement("a");
      b.href = "https://b.example/" + n + "/";
      node.parentNode.insertBefore(b, node);
      b.appendChild(node);
      key = b.getAttribute("href");
    }
    var own = h.querySelector("a");
    own.href = own.getAttribute("href") + key.replace(/[^a-z0-9]/g, "_");
  });
})();
)";

// The page (from 0) that each link of a PDF first lies on, by its URI: the pages in the order of
// the page tree from the catalogue, each page's annotations with their URIs.
std::map<std::string, int> linkPages(const std::string& pdf) {
    std::map<int, std::string> objects;
    const std::regex start("(\\d+) 0 obj");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), start); it != std::sregex_iterator(); ++it) {
        const std::size_t from = static_cast<std::size_t>(it->position() + it->length());
        objects[std::stoi((*it)[1].str())] = pdf.substr(from, pdf.find("endobj", from) - from);
    }
    const auto refs = [](const std::string& object, const std::string& key) {
        std::vector<int> found;
        const std::size_t at = object.find(key + " [");
        if (at == std::string::npos) return found;
        const std::string list = object.substr(at, object.find(']', at) - at);
        const std::regex ref("(\\d+) 0 R");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), ref); it != std::sregex_iterator();
             ++it)
            found.push_back(std::stoi((*it)[1].str()));
        return found;
    };
    std::vector<int> pages;
    std::function<void(int)> walk = [&](int number) {
        const std::string& object = objects[number];
        if (object.find("/Kids") == std::string::npos) {
            pages.push_back(number);
            return;
        }
        for (int kid : refs(object, "/Kids")) walk(kid);
    };
    std::smatch match;
    for (const auto& [number, object] : objects)
        if (object.find("/Type /Catalog") != std::string::npos &&
            std::regex_search(object, match, std::regex("/Pages (\\d+) 0 R")))
            walk(std::stoi(match[1].str()));
    std::map<std::string, int> links;
    for (std::size_t page = 0; page < pages.size(); ++page)
        for (int annotation : refs(objects[pages[page]], "/Annots"))
            if (std::regex_search(objects[annotation], match, std::regex("/URI \\(([^)]*)\\)")))
                links.emplace(match[1].str(), static_cast<int>(page));
    return links;
}

// Printed on A4 and on Letter, the title page stands alone and no heading is left at the foot of a
// page: each lies on the page of the first text that follows it.
TEST_F(ReportInTheBrowser, PrintedNoHeadingIsLeftAtTheFootOfAPage) {
    struct Paper {
        const char* size;
        double height;  // points
    };
    for (const Paper paper : {Paper{"A4", 841.89}, Paper{"letter", 792}}) {
        for (const std::string name : {"house", "house-study", "design", "study"}) {
            SCOPED_TRACE(name + " on " + paper.size);
            std::string html = withScriptsAllowed(dir.read(name + ".html"), {kPrintMarks});
            html.insert(html.find("</style>"), std::string("@page { size: ") + paper.size + "; }\n");
            html.insert(html.rfind("</body>"), std::string("<script>") + kPrintMarks + "</script>\n");
            const std::string page = name + "-marked-" + paper.size;
            dir.put(page + ".html", html);
            ASSERT_TRUE(chromium(dir, "--print-to-pdf=" + (dir / (page + ".pdf")).string(),
                                 dir / (page + ".html"), "800,1000"));
            const std::string pdf = dir.read(page + ".pdf");
            for (const auto& [width, height] : pdfPages(pdf)) EXPECT_NEAR(height, paper.height, 1.5);
            const std::map<std::string, int> links = linkPages(pdf);
            // A link's key as a heading's link names it: a heading by its number, a text by its link.
            std::map<std::string, int> keys;
            const auto sanitized = [](std::string text) {
                for (char& c : text)
                    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
                return text;
            };
            const auto isHeading = [](const std::string& uri) {
                return uri.rfind("https://h.example/", 0) == 0 || uri.rfind("https://t.example/", 0) == 0;
            };
            const std::size_t hostEnd = std::string("https://h.example/").size();
            for (const auto& [uri, at] : links)
                keys[sanitized(isHeading(uri) ? uri.substr(0, uri.find('/', hostEnd) + 1) : uri)] = at;
            int headings = 0, firstBodyPage = 1000;
            for (const auto& [uri, at] : links) {
                if (!isHeading(uri)) continue;
                ++headings;
                if (uri.rfind("https://t.example/", 0) == 0)
                    EXPECT_EQ(at, 0) << "the title page's " << uri;
                else
                    firstBodyPage = std::min(firstBodyPage, at);
                const std::string follower = uri.substr(uri.find('/', hostEnd) + 1);
                if (follower.empty()) continue;  // nothing follows the last heading
                ASSERT_TRUE(keys.count(follower)) << uri;
                EXPECT_EQ(keys[follower], at)
                    << "the heading " << uri << " stands alone at the foot of page " << at + 1;
            }
            EXPECT_GE(headings, 6) << "the headings were found in the PDF";
            EXPECT_EQ(firstBodyPage, 1) << "the title page stands alone";
        }
    }
}

}  // namespace
}  // namespace radon
