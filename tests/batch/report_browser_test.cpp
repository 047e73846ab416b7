// The design reports in a real browser: headless Chromium (Debian's chromium package) opens each
// kind of report, runs its script without an error, lays it out within the printable width of A4
// (the narrower of A4 and Letter), shows the map and the chart where they belong, and prints it on
// A4 and on Letter. Skipped when chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/batch/batch_fixture.h"
#include "tests/batch/report_html.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// 180 mm, the width of an A4 page inside margins of 15 mm, in CSS pixels (96 per inch).
constexpr int kPrintableWidthPx = 680;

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

// The page with a probe: script errors caught from the start, the sort headings clicked, and
// what the probe found (errors, the page's width, where the map and the first chart are) put into
// the page for --dump-dom to show.
std::string withProbe(std::string html) {
    const std::string catcher =
        "<script>window.probeErrors = []; window.addEventListener('error', function (e) { "
        "window.probeErrors.push(String(e.message)); });</script>\n";
    html.insert(html.find("<style>"), catcher);
    const std::string probe = R"(<script>
(function () {
  document.querySelectorAll("table.sortable th").forEach(function (th) { th.click(); th.click(); });
  function box(selector) {
    var element = document.querySelector(selector);
    if (!element) return null;
    var r = element.getBoundingClientRect();
    return { left: r.left, top: r.top + window.scrollY, width: r.width, height: r.height };
  }
  var found = { errors: window.probeErrors, scrollWidth: document.documentElement.scrollWidth,
                viewWidth: window.innerWidth, map: box("svg.map"), chart: box("svg.profile") };
  var pre = document.createElement("pre");
  pre.id = "probe";
  pre.textContent = JSON.stringify(found);
  document.body.appendChild(pre);
})();
</script>
)";
    html.insert(html.rfind("</body>"), probe);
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
        const std::string out = dir.path().string();
        const std::vector<std::vector<std::string>> runs{
            {"pit", "--pit", "15,15,400", "--pit", "35,35,300", "--report", (dir / "run.html").string(),
             "--out", out},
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
        ASSERT_TRUE(chromium(dir, "--dump-dom", dir / (name + "-probe.html"),
                             std::to_string(kPrintableWidthPx) + ",2000", (dir / (name + ".dom")).string()));
        const nlohmann::json found = probeOf(dir.read(name + ".dom"));
        ASSERT_TRUE(found.is_object()) << "the probe did not run";
        EXPECT_EQ(found["errors"], nlohmann::json::array());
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

}  // namespace
}  // namespace radon
