// calibrate --fit and the test's building: a test made up from a fine-grid run with two inputs set
// gives both back; a test that cannot see an input says so and names the measurement that would;
// the test is modelled on the design's slab, and a test that does not lie on it is refused.
#include "batch/calibration_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/batch/batch_fixture.h"
#include "tests/batch/report_html.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::reportNumber;
using testing::runRadonModel;
using testing::TempDir;

std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// A run of a case: its flow drawn (cm3/s) and the pressure of every cell under the slab.
struct MadeRun {
    double flowDrawnCm3s = 0;
    int columns = 0, rows = 0;
    std::map<std::pair<int, int>, float> pressure;  // (row, column)
};

MadeRun madeRun(std::vector<std::string> args, const TempDir& out) {
    args.insert(args.end(), {"--json", "--out", out.path().string()});
    const BatchResult run = runRadonModel(args);
    EXPECT_EQ(run.status, 0) << run.err;
    MadeRun made;
    if (run.status != 0) return made;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    made.flowDrawnCm3s = -json["flow_out_cm3s"].get<double>();
    if (json.contains("grid")) {
        made.columns = json["grid"]["cells"][0];
        made.rows = json["grid"]["cells"][1];
    }
    std::istringstream lines(out.read("contour.dat"));
    float row = 0, column = 0, p = 0;
    while (lines >> row >> column >> p) made.pressure[{static_cast<int>(row), static_cast<int>(column)}] = p;
    return made;
}

// Holes at the centres of fine-grid cells of a slab, reading the run's vacuum there.
struct Place {
    const char* name;
    int row, column;
};

std::string holesOf(const MadeRun& run, double lengthFt, double widthFt, const std::vector<Place>& places) {
    std::string text = "hole,x (ft),y (ft),vacuum (Pa)\n";
    for (const Place& p : places) {
        const double x = (p.column - 0.5) * lengthFt / run.columns, y = (p.row - 0.5) * widthFt / run.rows;
        text += std::string(p.name) + "," + number(x) + "," + number(y) + "," +
                number(-run.pressure.at({p.row, p.column})) + "\n";
    }
    return text;
}

nlohmann::json calibrated(const std::vector<std::string>& args) {
    const BatchResult result = runRadonModel(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.status == 0 ? nlohmann::json::parse(result.out) : nlohmann::json::object();
}

const nlohmann::json& inputOf(const nlohmann::json& fit, const std::string& place) {
    for (const nlohmann::json& input : fit["fit"]["inputs"])
        if (input["place"] == place) return input;
    static const nlohmann::json none;
    ADD_FAILURE() << place << " not fitted";
    return none;
}

// A 30 x 24 ft slab on 10 cm cells, the test point a 38 cm cavity at 250 Pa in a soil of 2.5e-7 cm2.
// The test file says 46 cm (the hole drilled) and the fit starts from a soil of 1e-6 cm2: both come
// back within 1 %, the radius from the shape of the field at the holes, the soil from the flow.
TEST(CalibrationFit, GivesBackBothInputsOfAFineGridRunToOnePercent) {
    TempDir runDir, dir;
    const MadeRun run =
        madeRun({"pit", "--solver", "converged", "--cell-cm", "10", "--length", "30", "--width", "24",
                 "--pit", "15,12,250", "--radius", "38", "--permeability", "2.5e-7"},
                runDir);
    ASSERT_EQ(run.columns, 91);
    ASSERT_EQ(run.rows, 73);
    dir.put("test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (L/s)\nT,15,12,46,250," +
                number(run.flowDrawnCm3s / 1000) + "\n" +
                holesOf(run, 30, 24, {{"A", 37, 36}, {"B", 37, 25}, {"C", 20, 46}, {"D", 60, 75}}));
    const nlohmann::json fit = calibrated({"calibrate", "--test", (dir / "test.csv").string(), "--length",
                                           "30", "--width", "24", "--permeability", "1e-6", "--cell-cm", "10",
                                           "--fit", "soil.permeability_cm2,pit_radius_cm", "--json",
                                           "--report", (dir / "fit.html").string()});
    ASSERT_TRUE(fit.contains("fit")) << fit.dump();
    EXPECT_NEAR(inputOf(fit, "soil.permeability_cm2")["value"].get<double>(), 2.5e-7, 2.5e-9) << fit.dump();
    EXPECT_NEAR(inputOf(fit, "pit_radius_cm")["value"].get<double>(), 38, 0.38);
    EXPECT_TRUE(fit["fit"]["fine_grid"].get<bool>());
    for (const nlohmann::json& residual : fit["fit"]["hole_residuals"])
        EXPECT_LT(std::fabs(residual.get<double>()), 1e-3);
    EXPECT_LT(std::fabs(fit["fit"]["flow_residual"].get<double>()), 1e-3);
    const std::string verdict = fit["verdict"];
    EXPECT_EQ(verdict.rfind("Fitted soil.permeability_cm2 (", 0), 0u) << verdict;
    EXPECT_NE(verdict.find(" and pit_radius_cm ("), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("The test tells soil.permeability_cm2 and pit_radius_cm apart"), std::string::npos)
        << verdict;
    EXPECT_LT(std::fabs(fit["fit"]["correlation"][0][1].get<double>()), 0.95);

    // The report's calibration section gives the same fit.
    const std::string html = dir.read("fit.html");
    EXPECT_NEAR(reportNumber(html, "fit_0_value"),
                inputOf(fit, "soil.permeability_cm2")["value"].get<double>(), 1e-4 * 2.5e-7);
    EXPECT_NEAR(reportNumber(html, "fit_1_value"), inputOf(fit, "pit_radius_cm")["value"].get<double>(),
                1e-3);
    EXPECT_NEAR(reportNumber(html, "fit_correlation_0_1"), fit["fit"]["correlation"][0][1].get<double>(),
                1e-3);
    EXPECT_NE(html.find(fit["fit"]["tell_apart"].get<std::string>()), std::string::npos) << "in the verdict";
}

// The model's own answer for a building: a 16 x 12 ft slab on 20 cm cells, a 10 cm aggregate layer
// of 1e-5 cm2 over a soil of 1e-8 cm2 and a 1 mm gap at every wall, made into a test (the flow and
// five holes from that run). Started from a layer of 3e-6 cm2 and a gap of 0.5 mm, the fit gives
// both back within 1 %, and its verdict names them and says the match is the fitted case's.
TEST(CalibrationFit, GivesBackTheLayerAndTheGapOfABuildingToOnePercent) {
    TempDir runDir, dir;
    const std::string building =
        R"("model": "pit", "solver": "converged", "grid": {"cell_cm": 20},
        "slab": {"length_ft": 16, "width_ft": 12}, "pit_radius_cm": 46,
        "pits": [{"x_ft": 8, "y_ft": 6, "suction_pa": 250}],)";
    dir.put("made.json", "{" + building + R"("soil": {"permeability_cm2": 1e-8,
        "layers": [{"thickness_cm": 10, "permeability_cm2": 1e-5}]}, "leaks": {"perimeter_gap_mm": 1}})");
    dir.put("start.json", "{" + building + R"("soil": {"permeability_cm2": 1e-8,
        "layers": [{"thickness_cm": 10, "permeability_cm2": 3e-6}]}, "leaks": {"perimeter_gap_mm": 0.5}})");
    const MadeRun run = madeRun({"run", (dir / "made.json").string()}, runDir);
    ASSERT_EQ(run.columns, 24);
    ASSERT_EQ(run.rows, 18);
    dir.put("test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (L/s)\nT,8,6,46,250," +
                number(run.flowDrawnCm3s / 1000) + "\n" +
                holesOf(run, 16, 12, {{"A", 9, 5}, {"B", 9, 2}, {"C", 3, 12}, {"D", 16, 20}, {"E", 9, 17}}));
    const nlohmann::json fit =
        calibrated({"calibrate", "--test", (dir / "test.csv").string(), (dir / "start.json").string(),
                    "--fit", "soil.layers[0].permeability_cm2,leaks.perimeter_gap_mm", "--json"});
    ASSERT_TRUE(fit.contains("fit")) << fit.dump();
    const nlohmann::json& layer = inputOf(fit, "soil.layers[0].permeability_cm2");
    const nlohmann::json& gap = inputOf(fit, "leaks.perimeter_gap_mm");
    EXPECT_NEAR(layer["value"].get<double>(), 1e-5, 1e-7) << fit.dump();
    EXPECT_NEAR(gap["value"].get<double>(), 1, 0.01) << fit.dump();
    EXPECT_EQ(layer["start"], 3e-6);
    EXPECT_EQ(gap["start"], 0.5);
    EXPECT_LT(layer["relative_sigma"].get<double>(), 0.01);
    EXPECT_LT(gap["relative_sigma"].get<double>(), 0.01);
    EXPECT_LT(std::fabs(fit["fit"]["correlation"][0][1].get<double>()), 0.95);
    for (const nlohmann::json& residual : fit["fit"]["hole_residuals"])
        EXPECT_LT(std::fabs(residual.get<double>()), 1e-3);
    EXPECT_LT(std::fabs(fit["fit"]["flow_residual"].get<double>()), 1e-3);
    const std::string verdict = fit["verdict"];
    EXPECT_EQ(verdict.rfind("Fitted soil.layers[0].permeability_cm2 (1e-05 cm2 ", 0), 0u) << verdict;
    EXPECT_NE(verdict.find(" and leaks.perimeter_gap_mm (1 mm "), std::string::npos) << verdict;
    EXPECT_NE(
        verdict.find("The model matches the building: at every test hole its vacuum is within 25 % or 1 "
                     "Pa of the measured one, as for the case with the fitted inputs."),
        std::string::npos)
        << verdict;
    EXPECT_EQ(verdict.find("uniform soil"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("The test tells soil.layers[0].permeability_cm2 and leaks.perimeter_gap_mm apart"),
              std::string::npos)
        << verdict;
}

// Without a measured flow the holes' vacuums do not depend on the soil's permeability (the
// equations are linear in it): the fit says the test cannot fix it, and that the flow would.
TEST(CalibrationFit, SaysWhatTheTestCannotSeeAndWhichMeasurementWould) {
    TempDir runDir, dir;
    const MadeRun run =
        madeRun({"pit", "--solver", "converged", "--pit", "25,25,250", "--permeability", "5e-7"}, runDir);
    dir.put("test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa)\nT,25,25,46,250\n"
            "hole,x (ft),y (ft),vacuum (Pa)\nA,10.5,25.5," +
                number(-run.pressure.at({15, 6})) + "\nB,25.5,8.9," + number(-run.pressure.at({5, 15})) +
                "\n");
    const nlohmann::json fit = calibrated(
        {"calibrate", "--test", (dir / "test.csv").string(), "--fit", "soil.permeability_cm2", "--json"});
    ASSERT_TRUE(fit.contains("fit")) << fit.dump();
    EXPECT_TRUE(inputOf(fit, "soil.permeability_cm2")["unseen"].get<bool>());
    EXPECT_TRUE(inputOf(fit, "soil.permeability_cm2")["sigma"].is_null());
    EXPECT_EQ(fit["fit"]["tell_apart"],
              "The test does not change with soil.permeability_cm2 at all: it cannot be fitted from these "
              "readings.");
    EXPECT_EQ(fit["fit"]["suggestion"], "Measuring the flow drawn at the test point would show it.");
    EXPECT_NE(fit["verdict"].get<std::string>().find("would show it"), std::string::npos);
}

// Of two inputs that change the readings alike the fit says it cannot tell them apart, and points
// to the hole where their effects part: one hole cannot tell the pit's radius from the depth of the
// soil (half the slab's width), which both lower its vacuum. The width is held where the fine grid
// keeps its count of cells (73 across, 37 deep), so that the field moves smoothly with it.
TEST(CalibrationFit, NamesTheHoleThatWouldTellTwoConfoundedInputsApart) {
    TempDir runDir, dir;
    const MadeRun run =
        madeRun({"pit", "--solver", "converged", "--cell-cm", "10", "--length", "30", "--width", "24",
                 "--pit", "15,12,250", "--radius", "40", "--permeability", "2.5e-7"},
                runDir);
    ASSERT_EQ(run.columns, 91);
    dir.put("test.csv", "point,x (ft),y (ft),radius (cm),vacuum (Pa)\nT,15,12,44,250\n" +
                            holesOf(run, 30, 24, {{"A", 37, 40}}));
    const BatchResult result =
        runRadonModel({"calibrate", "--test", (dir / "test.csv").string(), "--length", "30", "--width", "24",
                       "--cell-cm", "10", "--fit", "pit_radius_cm,slab.width_ft=23.97..24.1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("The test cannot tell pit_radius_cm and slab.width_ft apart (correlation "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("A test hole at about ("), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(") ft would tell them apart"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("+- unknown (no more readings than inputs)"), std::string::npos) << result.out;
}

// The README's made-up test on a 30 x 24 ft house: the design is the test's building. Made up
// from a run on that slab, the calibration gives the run's soil back and saves it into the design;
// modelled on the default 50 x 50 ft slab it would give another soil without a word.
TEST(CalibrationBuilding, TheTestIsModelledOnTheDesignsSlab) {
    TempDir runDir, dir;
    const MadeRun run = madeRun(
        {"pit", "--length", "30", "--width", "24", "--pit", "15,12,250", "--permeability", "5e-7"}, runDir);
    dir.put("house.json", R"({"model": "pit", "slab": {"length_ft": 30, "width_ft": 24}, "pit_radius_cm": 46,
        "pits": [{"x_ft": 8, "y_ft": 12, "suction_pa": 250}, {"x_ft": 22, "y_ft": 12, "suction_pa": 250}]})");
    dir.put("test.csv", "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (L/s)\nT,15,12,46,250," +
                            number(run.flowDrawnCm3s / 1000) +
                            "\nhole,x (ft),y (ft),vacuum (Pa)\nA,5,12,3\nB,28,22,1\n");
    const nlohmann::json fit = calibrated({"calibrate", "--test", (dir / "test.csv").string(), "--design",
                                           (dir / "house.json").string(), "--save-case",
                                           (dir / "house-cal.json").string(), "--json"});
    ASSERT_TRUE(fit.contains("fitted_permeability_cm2")) << fit.dump();
    EXPECT_NEAR(fit["fitted_permeability_cm2"].get<double>(), 5e-7, 5e-7 * 1e-6);
    EXPECT_EQ(fit["building"], "the design " + (dir / "house.json").string());
    const nlohmann::json saved = nlohmann::json::parse(dir.read("house-cal.json"));
    EXPECT_EQ(saved["slab"]["length_ft"], 30);
    EXPECT_EQ(saved["pits"].size(), 2u);
    EXPECT_NEAR(saved["soil"]["permeability_cm2"].get<double>(), 5e-7, 5e-7 * 1e-6);

    // With --fit the design gets the fitted soil (it left the soil to the default), but not the
    // test point's fitted radius.
    const nlohmann::json fitted = calibrated(
        {"calibrate", "--test", (dir / "test.csv").string(), "--design", (dir / "house.json").string(),
         "--save-case", (dir / "house-fit.json").string(), "--fit", "soil.permeability_cm2", "--json"});
    ASSERT_TRUE(fitted.contains("fit")) << fitted.dump();
    const nlohmann::json savedFit = nlohmann::json::parse(dir.read("house-fit.json"));
    EXPECT_EQ(savedFit["pit_radius_cm"], 46);
    EXPECT_NEAR(savedFit["soil"]["permeability_cm2"].get<double>(),
                inputOf(fitted, "soil.permeability_cm2")["value"].get<double>(),
                1e-6 * savedFit["soil"]["permeability_cm2"].get<double>());
}

// Without --fit, on the fine grid (a case's grid or --cell-cm), a hole is read in the fine cell it
// lies in, whose cells fill the slab from its edge: not by the models' own rule, one cell off. The
// case's own solver runs it.
TEST(CalibrationBuilding, AHoleIsReadInItsOwnCellOfTheFineGrid) {
    TempDir runDir, dir;
    const MadeRun run =
        madeRun({"pit", "--solver", "converged", "--cell-cm", "10", "--length", "30", "--width", "24",
                 "--pit", "15,12,250", "--radius", "46", "--permeability", "5e-7"},
                runDir);
    ASSERT_EQ(run.columns, 91);
    dir.put("house.json",
            R"({"model": "pit", "slab": {"length_ft": 30, "width_ft": 24}, "grid": {"cell_cm": 10},
        "solver": "converged"})");
    const std::vector<Place> holes{{"A", 37, 36}, {"B", 20, 46}, {"C", 60, 75}};
    dir.put("test.csv", "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (L/s)\nT,15,12,46,250,1\n" +
                            holesOf(run, 30, 24, holes));
    const nlohmann::json fit = calibrated(
        {"calibrate", "--test", (dir / "test.csv").string(), (dir / "house.json").string(), "--json"});
    ASSERT_EQ(fit["holes"].size(), holes.size()) << fit.dump();
    for (std::size_t i = 0; i < holes.size(); ++i) {
        SCOPED_TRACE(holes[i].name);
        EXPECT_EQ(fit["holes"][i]["row"], holes[i].row);
        EXPECT_EQ(fit["holes"][i]["column"], holes[i].column);
        const double made = -run.pressure.at({holes[i].row, holes[i].column});
        EXPECT_NEAR(fit["holes"][i]["model_pa"].get<double>(), made, 1e-5 * made);
    }
}

// With ground beyond the slab the map holds the margin's cells before the slab's: a hole is read in
// the slab's cell it lies in, past them, not in the margin (a hole 1 ft in from the edge read the
// ground's pressure, outdoors).
TEST(CalibrationBuilding, AHoleIsReadPastTheMarginsCells) {
    TempDir runDir, dir;
    dir.put("house.json", R"({"model": "pit", "solver": "converged", "grid": {"cell_cm": 20},
        "slab": {"length_ft": 16, "width_ft": 12}, "pit_radius_cm": 46, "ground": {"margin_ft": 2},
        "soil": {"permeability_cm2": 1e-8, "layers": [{"thickness_cm": 10, "permeability_cm2": 1e-5}]},
        "leaks": {"perimeter_gap_mm": 1}, "pits": [{"x_ft": 8, "y_ft": 6, "suction_pa": 250}]})");
    const MadeRun run = madeRun({"run", (dir / "house.json").string()}, runDir);
    ASSERT_EQ(run.columns, 24 + 2 * 3);  // 2 ft of 20.32 cm cells: 3 a side
    ASSERT_EQ(run.rows, 18 + 2 * 3);
    // Slab cells (row, column) 9, 2 and 3, 12 and 16, 20, each at its centre.
    const std::vector<Place> holes{{"A", 9, 2}, {"B", 3, 12}, {"C", 16, 20}};
    std::string csv =
        "point,x (ft),y (ft),radius (cm),vacuum (Pa)\nT,8,6,46,250\nhole,x (ft),y (ft),vacuum (Pa)\n";
    for (const Place& p : holes)
        csv += std::string(p.name) + "," + number((p.column - 0.5) * 16 / 24) + "," +
               number((p.row - 0.5) * 12 / 18) + ",10\n";
    dir.put("test.csv", csv);
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "--fit" : "one run");
        std::vector<std::string> args{"calibrate", "--test", (dir / "test.csv").string(),
                                      (dir / "house.json").string(), "--json"};
        if (fit) args.insert(args.end(), {"--fit", "leaks.perimeter_gap_mm"});
        const nlohmann::json result = calibrated(args);
        ASSERT_EQ(result["holes"].size(), holes.size()) << result.dump();
        for (std::size_t i = 0; i < holes.size(); ++i) {
            SCOPED_TRACE(holes[i].name);
            EXPECT_EQ(result["holes"][i]["row"], holes[i].row + 3);
            EXPECT_EQ(result["holes"][i]["column"], holes[i].column + 3);
            if (fit) continue;  // at another gap
            // The room is at 0 Pa: the map's pressures relative to it are the file's.
            const double made = -run.pressure.at({holes[i].row + 3, holes[i].column + 3});
            EXPECT_GT(made, 1);
            EXPECT_NEAR(result["holes"][i]["model_pa"].get<double>(), made, 1e-5 * made);
        }
    }
}

struct Refused {
    const char* what;
    std::vector<std::string> args;  // after calibrate --test TEST.csv
    std::string message;            // after "radon-model calibrate: "
};

TEST(CalibrationBuilding, EveryMismatchAndEveryBadFitIsSaidNotResolved) {
    TempDir dir;
    dir.put("house.json", R"({"model": "pit", "slab": {"length_ft": 30, "width_ft": 24},
        "pits": [{"x_ft": 8, "y_ft": 12, "suction_pa": 250}]})");
    dir.put("test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,15,12,46,250,1\n"
            "hole,x (ft),y (ft),vacuum (Pa)\nA,5,12,3\nB,40,12,1\n");
    dir.put("house-test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,15,12,46,250,1\n"
            "hole,x (ft),y (ft),vacuum (Pa)\nA,5,12,3\n");
    const std::string house = (dir / "house.json").string(), test = (dir / "test.csv").string(),
                      out = (dir / "out.json").string();
    const Refused cases[] = {
        {"a hole beyond the design's slab",
         {test, "--design", house, "--save-case", out},
         test + ": row 5: hole B at x 40 ft is outside the slab (0 to 30 ft) of the design " + house},
        {"a slab of the options that is not the design's",
         {(dir / "house-test.csv").string(), "--design", house, "--save-case", out, "--length", "50"},
         "--length 50 ft is not the slab of the design " + house +
             " (30 x 24 ft), on which the test is modelled"},
        {"a design and a case file",
         {(dir / "house-test.csv").string(), house, "--design", house, "--save-case", out},
         "--design and a case file: the design's building is the test's; give one of them"},
        {"a place no case has",
         {(dir / "house-test.csv").string(), "--fit", "soil.permeabilty_cm2"},
         "--fit soil.permeabilty_cm2: soil.permeabilty_cm2: unknown field (did you mean permeability_cm2?)"},
        {"the test point's own place",
         {(dir / "house-test.csv").string(), "--fit", "pits[0].x_ft"},
         "--fit pits[0].x_ft: the test point's place and vacuum are the test's own, not inputs to fit"},
        {"four places",
         {(dir / "house-test.csv").string(), "--fit", "a,b,c,d"},
         "--fit: at most three inputs at once (4 given)"},
        {"a place twice",
         {(dir / "house-test.csv").string(), "--fit", "pit_radius_cm,pit_radius_cm"},
         "--fit: pit_radius_cm is named twice"},
        {"a range backwards",
         {(dir / "house-test.csv").string(), "--fit", "pit_radius_cm=50..30"},
         "--fit pit_radius_cm: '50..30' is not a range of positive numbers LOW..HIGH (e.g. 1e-9..1e-5)"},
        {"a start outside the range",
         {(dir / "house-test.csv").string(), "--fit", "pit_radius_cm=30..40"},
         "--fit pit_radius_cm: the case's 46 lies outside 30..40"},
        {"the exact solver",
         {(dir / "house-test.csv").string(), "--fit", "pit_radius_cm", "--solver", "exact"},
         "--fit runs the converged solver (the exact one's stop rule is no smooth function of the inputs): "
         "leave "
         "out --solver exact"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"calibrate", "--test"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BatchResult result = runRadonModel(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "radon-model calibrate: " + c.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(CalibrationFit, ReadsThePlacesAndTheirRanges) {
    std::vector<FitPlace> places;
    std::string problem;
    ASSERT_TRUE(parseFitPlaces("soil.permeability_cm2, pit_radius_cm=30..45", places, problem)) << problem;
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].place, "soil.permeability_cm2");
    EXPECT_FALSE(places[0].lower);
    EXPECT_EQ(places[1].place, "pit_radius_cm");
    EXPECT_EQ(*places[1].lower, 30);
    EXPECT_EQ(*places[1].upper, 45);
    EXPECT_FALSE(parseFitPlaces("", places, problem));
    EXPECT_FALSE(parseFitPlaces("a,,b", places, problem));

    const CaseJson json = CaseJson::parse(R"({"soil": {"layers": [{"permeability_cm2": 1e-5}]},
        "pits": [{"x_ft": 3}, {"x_ft": 9}]})");
    EXPECT_EQ(caseNumberAt(json, "soil.layers[0].permeability_cm2"), 1e-5);
    EXPECT_EQ(caseNumberAt(json, "pits[1].x_ft"), 9);
    EXPECT_EQ(caseNumberAt(json, "pits[*].x_ft"), 3);
    EXPECT_FALSE(caseNumberAt(json, "soil.layers[1].permeability_cm2"));
    EXPECT_FALSE(caseNumberAt(json, "soil"));
    EXPECT_EQ(placeUnit("leaks.perimeter_gap_mm"), "mm");
    EXPECT_EQ(placeUnit("soil.layers[0].permeability_cm2"), "cm2");
}

}  // namespace
}  // namespace radon
