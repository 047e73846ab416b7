// Calibrating the soil to a pressure field extension test: a test made up from a model run comes
// back to the run's permeability and vacuums; holes that read less or more than the model get the
// verdict of a model that reaches further or less far; bad test files are refused by row.
#include "batch/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// Holes on the default 50 ft slab with a 46 cm test point: cells of 51.5668 cm (1.69182 ft), so
// a hole lies in the cell of trunc(ft / 1.69182).
struct Hole {
    // Goes into the test file as the first cell of the hole's row, and comes back in the verdict's
    // list of holes.
    const char* name;
    // Feet from the slab's corner, written to the test file as they stand. They keep clear of cell
    // borders, so rounding cannot move a hole into a neighbouring cell.
    double x, y;
    // The row comes from y and the column from x. They index the model run's field, so they must
    // be worked out again if the slab size or the pit radius changes.
    int row, column;
};
// For hole A, x is 10.5 / 1.69182 = 6.2, so column 6, and y is 25.5 / 1.69182 = 15.07, so row 15.
// For D, 40 ft gives 23.6, so column 23, and 30 ft gives 17.7, so row 17.
constexpr Hole kHoles[] = {
    {"A", 10.5, 25.5, 15, 6},
    {"B", 17.5, 25.5, 15, 10},
    {"C", 25.5, 8.9, 5, 15},
    {"D", 40, 30, 17, 23},
};

// Must stay equal to the "5e-7" that SetUp passes to the model run. It is a float because the
// fitted value is read back as one.
constexpr float kRunPermeability = 5e-07f;

// Nine significant digits bring a float back unchanged, so what is lost in writing the test file
// stays far below the 1e-6 relative tolerances used below.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The model run the test is made up from: the field under the slab and the flow.
class MadeUpTest : public ::testing::Test {
  protected:
    // googletest builds a fresh fixture for each TEST_F, so the model run is repeated for each. A
    // fatal failure in here skips the test body, which would otherwise work on an empty field.
    void SetUp() override {
        // The pit's place and vacuum are those of the T row that testFile writes. No radius is
        // passed, so the command's default has to agree with the 46 cm in that row.
        const BatchResult run = runRadonModel({"pit", "--pit", "25,25,250", "--permeability", "5e-7",
                                               "--json", "--out", runDir.path().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // Negative for air drawn out of the soil, so testFile turns the sign before writing it as
        // a measured flow.
        flowOut = nlohmann::json::parse(run.out)["flow_out_cm3s"].get<double>();
        sweeps = nlohmann::json::parse(run.out)["sweeps"].get<long long>();
        // Each line of contour.dat gives row, column and pressure in that order, so the map's key
        // is (row, column), the same order as in Hole.
        std::istringstream lines(runDir.read("contour.dat"));
        // The indices are read as floats and then cut to int, so they parse whether or not the
        // file writes them with a decimal point.
        float y = 0, x = 0, p = 0;
        while (lines >> y >> x >> p) pressure[{static_cast<int>(y), static_cast<int>(x)}] = p;
    }

    // The test file, the holes reading `share` of the model's vacuum; with the flow in L/s or not.
    std::string testFile(double share, bool withFlow = true) {
        std::string text = "# made up from a model run\n";
        // The two forms also differ in the vacuum's unit: 250 Pa as it stands, or 250 / 249.0889 =
        // 1.00366 in. w.c. Tests without a flow therefore go through the unit conversion too. The
        // flow is divided by 1000 to turn cm3/s into L/s.
        text += withFlow ? "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (L/s)\nT,25,25,46,250," +
                               number(-flowOut / 1000) + "\n"
                         : "point,x (ft),y (ft),radius (cm),vacuum (in. w.c.)\nT,25,25,46," +
                               number(250 / 249.0889) + "\n";
        text += "hole,x (ft),y (ft),vacuum (Pa)\n";
        // The field is negative under suction and a test gives vacuums as positive numbers, hence
        // the minus. Looking up with [] yields 0 for a cell that contour.dat does not have, so the
        // rows and columns in kHoles must be real cells.
        for (const Hole& hole : kHoles)
            text += std::string(hole.name) + "," + number(hole.x) + "," + number(hole.y) + "," +
                    number(-pressure[{hole.row, hole.column}] * share) + "\n";
        return text;
    }

    // Runs the command on the given test and returns its JSON. A failed run is recorded as a test
    // failure and gives an empty object, because ASSERT cannot be used in a function that returns
    // a value. Callers check empty() before they read fields.
    nlohmann::json calibrate(const std::string& test, std::vector<std::string> more = {}) {
        // Each call overwrites the same file and leaves it in place, so a test can run the command
        // again on it without --json.
        dir.put("test.csv", test);
        std::vector<std::string> args{"calibrate", "--test", (dir / "test.csv").string(), "--json"};
        args.insert(args.end(), more.begin(), more.end());
        const BatchResult result = runRadonModel(args);
        EXPECT_EQ(result.status, 0) << result.err;
        if (result.status != 0) return nlohmann::json::object();
        return nlohmann::json::parse(result.out);
    }

    // The model run writes to runDir, while test files and saved cases go to dir, so neither
    // overwrites the other's files.
    TempDir runDir, dir;
    double flowOut = 0;
    long long sweeps = 0;
    // Keyed by (row, column), with pressures below the room's negative.
    std::map<std::pair<int, int>, float> pressure;
};

TEST_F(MadeUpTest, FitsThePermeabilityOfTheRunAndItsVacuums) {
    // The trials lie 2 times above, 25 times below and 200 times above the run's 5e-7, so the fit
    // must come out the same wherever it starts. At 1e-6 the flow is twice the measured one, and
    // the fit has to halve the permeability.
    for (const char* trial : {"1e-6", "2e-8", "0.0001"}) {
        SCOPED_TRACE(trial);
        const nlohmann::json fit = calibrate(testFile(1), {"--permeability", trial});
        ASSERT_FALSE(fit.empty());
        // Read as float to compare like with like: the run's 5e-7 is held in single precision
        // here.
        const float fitted = fit["fitted_permeability_cm2"].get<float>();
        EXPECT_NEAR(fitted, kRunPermeability, kRunPermeability * 1e-6);
        // The field and the sweep count do not depend on the permeability: the same sweeps.
        EXPECT_EQ(fit["trial_sweeps"].get<long long>(), sweeps);
        // "run" is the confirming run, made at the fitted permeability, as opposed to the trial
        // run whose count is checked above.
        EXPECT_EQ(fit["run"]["sweeps"].get<long long>(), sweeps);
        EXPECT_NEAR(fit["run"]["flow_out_cm3s"].get<double>(), flowOut, std::fabs(flowOut) * 1e-6);
        // In percent, so 1e-4 is a relative difference of 1e-6, the same tolerance as for the flow
        // itself.
        EXPECT_LT(std::fabs(fit["confirming_flow_difference_pct"].get<double>()), 1e-4);
        // Fatal, since the loop indexes the array by position and reading past its end in a const
        // json is undefined.
        ASSERT_EQ(fit["holes"].size(), std::size(kHoles));
        for (std::size_t i = 0; i < std::size(kHoles); ++i) {
            const nlohmann::json& hole = fit["holes"][i];
            EXPECT_EQ(hole["row"], kHoles[i].row) << kHoles[i].name;
            EXPECT_EQ(hole["column"], kHoles[i].column) << kHoles[i].name;
            EXPECT_NEAR(hole["difference_pa"].get<double>(), 0, 1e-3) << kHoles[i].name;
            EXPECT_NEAR(hole["ratio"].get<double>(), 1, 1e-5) << kHoles[i].name;
        }
        EXPECT_LT(fit["rms_difference_pa"].get<double>(), 1e-3);
        // rfind with position 0 can match at the very start and nowhere else, so this checks how
        // the verdict begins and leaves the rest of its wording free.
        EXPECT_EQ(fit["verdict"].get<std::string>().rfind("The model matches the building", 0), 0u)
            << fit["verdict"];
    }
}

// The flow scales with the permeability in the converged solver as well: its fit confirms itself.
TEST_F(MadeUpTest, TheConvergedSolverFitsItsOwnFlow) {
    // The holes' vacuums here come from a run with the default solver, so this test compares flows
    // and permeabilities and leaves the hole differences alone.
    const nlohmann::json fit = calibrate(testFile(1), {"--permeability", "2e-8", "--solver", "converged"});
    ASSERT_FALSE(fit.empty());
    // Its iterations are called so, in the summary and in the JSON, as a study's table calls them.
    EXPECT_TRUE(fit["run"].contains("iterations"));
    EXPECT_FALSE(fit["run"].contains("sweeps"));
    EXPECT_TRUE(fit.contains("trial_iterations"));
    EXPECT_LT(std::fabs(fit["confirming_flow_difference_pct"].get<double>()), 1e-4);
    // For a pit the two solvers' flows agree to 0.05 %, and so do the permeabilities they fit.
    EXPECT_NEAR(fit["fitted_permeability_cm2"].get<float>(), kRunPermeability, kRunPermeability * 5e-4);
    // It counts iterations, not sweeps, and says so in the JSON and in the summary.
    EXPECT_FALSE(fit.contains("trial_sweeps"));
    EXPECT_FALSE(fit["run"].contains("sweeps"));
    EXPECT_GT(fit["trial_iterations"].get<long long>(), 0);
    // The field does not depend on the permeability, so the trial at 2e-8 and the confirming run
    // at the fitted value take the same number of iterations.
    EXPECT_EQ(fit["run"]["iterations"], fit["trial_iterations"]);
    // The same test file, still in dir from the call above, is run again without --json to get the
    // printed summary.
    const BatchResult text = runRadonModel({"calibrate", "--test", (dir / "test.csv").string(),
                                            "--permeability", "2e-8", "--solver", "converged"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The line breaks on both sides pin the whole line, so a count of 120 would not pass for 1200.
    EXPECT_NE(text.out.find("\niterations   " + fit["run"]["iterations"].dump() + "\n"), std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find("sweeps"), std::string::npos) << text.out;
}

TEST_F(MadeUpTest, HolesThatReadLessOrMoreGiveTheVerdictOfWhereTheModelReaches) {
    struct Case {
        // The measured vacuum as a part of the model's. The verdict gives the inverse, model over
        // measured: 0.5 reads as "about 2 times" and 2.0 as "about 0.5 times".
        double share;
        const char* verdict;
    };
    // For "4 of 4" each hole must differ by more than the 1 Pa that counts as agreement. At a
    // share of 0.5 this needs a model vacuum above about 2 Pa, so holes moved far from the pit
    // could drop out of the list.
    const Case cases[] = {
        {0.5,
         "The model reaches further than the building: at 4 of 4 test holes (A, B, C, D) it gives more "
         "vacuum "
         "than was measured, about 2 times the measured vacuum."},
        {2.0,
         "The model reaches less far than the building: at 4 of 4 test holes (A, B, C, D) it gives less "
         "vacuum "
         "than was measured, about 0.5 times the measured vacuum."},
    };
    for (const Case& c : cases) {
        const nlohmann::json fit = calibrate(testFile(c.share));
        ASSERT_FALSE(fit.empty());
        const std::string verdict = fit["verdict"];
        EXPECT_EQ(verdict.rfind(c.verdict, 0), 0u) << verdict;
        // The flow is the run's, so the permeability still comes back.
        EXPECT_NEAR(fit["fitted_permeability_cm2"].get<float>(), kRunPermeability, kRunPermeability * 1e-6);
        // Works out the expected figure independently: the root of the mean square over the number
        // of holes. With a share of 0.5 each difference is half the model's vacuum, and with 2.0
        // it is the whole vacuum with a minus sign, so the second figure is twice the first.
        double sum = 0;
        for (const Hole& hole : kHoles) {
            const double model = -pressure[{hole.row, hole.column}];
            sum += std::pow(model - model * c.share, 2);
        }
        EXPECT_NEAR(fit["rms_difference_pa"].get<double>(), std::sqrt(sum / std::size(kHoles)), 1e-3);
    }
}

// Calls the verdict directly, without a model run, so each hole's numbers can be chosen. In the
// first check A has a ratio of 2.5 but differs by 0.9 Pa, and B differs by 20 Pa but has a ratio
// of 0.83. Each agrees by one of the two limits alone.
TEST(CalibrationVerdict, NamesTheHolesOfEachKind) {
    // The difference and ratio are derived from the two vacuums so that they cannot contradict
    // each other. A hole that measured 0 keeps the default ratio, as there is nothing to divide
    // by.
    const auto hole = [](const char* name, double model, double measured) {
        HoleComparison h;
        h.name = name;
        h.modelPa = model;
        h.measuredPa = measured;
        h.differencePa = model - measured;
        if (measured > 0) h.ratio = model / measured;
        return h;
    };
    // Within 1 Pa agrees whatever the ratio; so does within 25 %.
    EXPECT_EQ(calibrationVerdict({hole("A", 1.5, 0.6), hole("B", 100, 120)}).rfind("The model matches", 0),
              0u);
    // A is 20 Pa over with a ratio of 2, B is 5 Pa under with a ratio of 0.5, and C is 0.5 Pa
    // under, which agrees. One hole of each kind brings out each part of the mixed verdict.
    const std::string mixed = calibrationVerdict({hole("A", 40, 20), hole("B", 5, 10), hole("C", 10, 10.5)});
    EXPECT_EQ(
        mixed,
        "The model does not fit the building in one way: it reaches further than the building at A, about 2 "
        "times the measured vacuum, and less far at B, about 0.5 times the measured vacuum. The slab or the "
        "fill under it is not the same throughout: look for cracks or openings near A and for gravel or a "
        "drain towards B. It agrees within 25 % or 1 Pa at C.");
}

TEST_F(MadeUpTest, WithoutAFlowOnlyTheHolesAreCompared) {
    // The trial value is twice the run's permeability, yet the vacuums must still match, because
    // permeability changes the flow and not the field.
    const nlohmann::json fit = calibrate(testFile(1, false), {"--permeability", "1e-6"});
    ASSERT_FALSE(fit.empty());
    // The key must be present with a null value, while the confirming difference below must be
    // absent altogether, as there is no measured flow to confirm.
    EXPECT_TRUE(fit["fitted_permeability_cm2"].is_null());
    EXPECT_FALSE(fit.contains("confirming_flow_difference_pct"));
    EXPECT_EQ(fit["trial_permeability_cm2"].get<float>(), 1e-6f);
    EXPECT_LT(fit["rms_difference_pa"].get<double>(), 1e-3)
        << "the field does not depend on the permeability";
    dir.put("test.csv", testFile(1, false));
    const BatchResult text = runRadonModel({"calibrate", "--test", (dir / "test.csv").string()});
    EXPECT_NE(text.out.find("measured     no flow: the permeability is not fitted"), std::string::npos)
        << text.out;
    // Saving a case needs a fitted permeability to put in it, so the same test that is accepted
    // for comparison is refused here with status 1, and no file may be left behind.
    const BatchResult save = runRadonModel(
        {"calibrate", "--test", (dir / "test.csv").string(), "--save-case", (dir / "c.json").string()});
    EXPECT_EQ(save.status, 1);
    EXPECT_EQ(save.err,
              "radon-model calibrate: --save-case: the test gives no measured flow, so no permeability is "
              "fitted\n");
    EXPECT_FALSE(dir.has("c.json"));
}

TEST_F(MadeUpTest, SavesTheCalibratedCaseOrTheDesignWithTheCalibratedSoil) {
    // Called for the file it writes; the returned JSON is not needed, and calibrate itself records
    // a failed run.
    calibrate(testFile(1), {"--save-case", (dir / "calibrated.json").string()});
    const nlohmann::json calibrated = nlohmann::json::parse(dir.read("calibrated.json"));
    // Compared exactly with a second fit of the same test, so writing the case must not lose any
    // digits of the float.
    EXPECT_EQ(calibrated["soil"]["permeability_cm2"].get<float>(),
              calibrate(testFile(1))["fitted_permeability_cm2"].get<float>());
    // Without --design the saved case is the test point itself as a pit, with its vacuum as the
    // suction and its radius as the pit radius.
    EXPECT_EQ(calibrated["pits"][0]["suction_pa"], 250);
    EXPECT_EQ(calibrated["pit_radius_cm"], 46);
    // Running the calibrated case gives the test's flow again.
    const BatchResult run =
        runRadonModel({"run", (dir / "calibrated.json").string(), "--json", "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NEAR(nlohmann::json::parse(run.out)["flow_out_cm3s"].get<double>(), flowOut,
                std::fabs(flowOut) * 1e-6);

    // Model, suction and soil all differ from the test's, so the checks below can tell what was
    // kept from the design and what was taken from the fit: 200 Pa stays, and 3e-6 gives way to
    // 5e-7.
    dir.put("design.json", R"({"model": "mat", "soil": {"permeability_cm2": 3e-6}, "suction_pa": 200,
        "mats": [{"orientation": "axial", "length_ft": 25, "distance_ft": 20}]})");
    calibrate(testFile(1), {"--design", (dir / "design.json").string(), "--save-case",
                            (dir / "design-cal.json").string()});
    const nlohmann::json design = nlohmann::json::parse(dir.read("design-cal.json"));
    EXPECT_EQ(design["model"], "mat");
    EXPECT_EQ(design["suction_pa"], 200);
    EXPECT_NEAR(design["soil"]["permeability_cm2"].get<double>(), 5e-7, 5e-7 * 1e-6);
}

// The README's made-up test and the two-pit design it is for.
const char* const kReadmeTest =
    "# pfe-test.csv\n"
    "point,x (ft),y (ft),radius (cm),vacuum (in. w.c.),flow (cfm)\n"
    "T,25,25,46,1.5,1.2\n"
    "hole,x (ft),y (ft),vacuum (Pa)\n"
    "H1,15,25,14\nH2,5,25,2.5\nH3,25,10,7\nH4,40,40,1.5\nH5,25,45,1.2\n";
// Gives no soil, so the permeability in the saved case can come from the fit alone. The pits stand
// 10 ft to either side of the test point at x = 25 ft.
const char* const kReadmeDesign =
    R"({"model": "pit", "slab": {"length_ft": 50, "width_ft": 50}, "pit_radius_cm": 46,
        "pits": [{"x_ft": 15, "y_ft": 25, "suction_pa": 250}, {"x_ft": 35, "y_ft": 25, "suction_pa": 250}]})";

// The measured 1.2 cfm (566.3369 cm3/s) is a physical flow, and so is the model's now: the soil
// comes out a tenth as permeable as when the fit took the models' figure (1.738635e-06 cm2), and
// the design on it draws what the design on that soil was said to draw.
TEST(CalibrationReadmeExample, FitsATenthOfThePermeabilityAndTheSameDesignFlows) {
    TempDir dir;
    dir.put("pfe-test.csv", kReadmeTest);
    dir.put("two-pits.json", kReadmeDesign);
    const BatchResult result = runRadonModel({"calibrate", "--test", (dir / "pfe-test.csv").string(),
                                              "--design", (dir / "two-pits.json").string(), "--save-case",
                                              (dir / "calibrated.json").string(), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json fit = nlohmann::json::parse(result.out);
    EXPECT_EQ(fit["fitted_permeability_cm2"].get<float>(), 1.738635e-07f);
    // The physical flow is ten times the models' own figure. The product is formed in double from
    // the float, and the comparison is exact, so the command must compute it in the same way.
    EXPECT_EQ(fit["trial_flow_out_cm3s"].get<double>(), 10.0 * fit["trial_model_flow_out"].get<float>());
    // The test's 1.2 cfm converted to cm3/s, negative because the run reports air drawn out with a
    // minus sign.
    EXPECT_NEAR(fit["run"]["flow_out_cm3s"].get<double>(), -566.3369, 1e-3) << "the measured flow again";
    EXPECT_NEAR(fit["run"]["flow_out_cfm"].get<double>(), -1.2, 1e-6);

    // The design on the fitted soil, against the design on the soil the models' figure fitted.
    nlohmann::json earlier = nlohmann::json::parse(dir.read("calibrated.json"));
    EXPECT_EQ(earlier["soil"]["permeability_cm2"].get<float>(), 1.738635e-07f);
    // Ten times the fitted value, in an otherwise identical case, so a difference between the two
    // runs can come from the permeability alone.
    earlier["soil"]["permeability_cm2"] = 1.738635e-06;
    dir.put("earlier.json", earlier.dump());
    const BatchResult design =
        runRadonModel({"run", (dir / "calibrated.json").string(), "--json", "--out", dir.path().string()});
    // Both runs write their output files to the same directory. That does no harm, as the results
    // compared below are read from each run's printed JSON.
    const BatchResult before =
        runRadonModel({"run", (dir / "earlier.json").string(), "--json", "--out", dir.path().string()});
    ASSERT_EQ(design.status, 0) << design.err;
    ASSERT_EQ(before.status, 0) << before.err;
    const double drawn = nlohmann::json::parse(design.out)["flow_out_cm3s"];
    // The models' figure is taken here, not the physical flow. At ten times the permeability it is
    // ten times as large, which equals the physical flow on the fitted soil, where the factor of
    // ten lies in the unit instead.
    const double drawnBefore = nlohmann::json::parse(before.out)["model_flow_out"];
    EXPECT_NEAR(drawn, drawnBefore, 2e-6 * std::fabs(drawn)) << "the same design flow, to single precision";
    // An exact match: the efficiency must not change with the permeability.
    EXPECT_EQ(nlohmann::json::parse(design.out)["efficiency"],
              nlohmann::json::parse(before.out)["efficiency"]);
}

struct BadTest {
    const char* what;
    // The contents of the file, not its path; the loop writes them to test.csv.
    std::string file;
    std::string message;  // after "radon-model calibrate: FILE: "
};

TEST(CalibrationTestFile, EachKindOfBadFileGetsItsRowAndReason) {
    // Two rows long, so in a case built as point + holes the holes' header is row 3 and the first
    // hole is row 4. Adding a line here would shift the row numbers in the messages.
    const std::string point = "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,46,250,1\n";
    const std::string holes = "hole,x (ft),y (ft),vacuum (Pa)\n";
    // Some files stop after a bad header, so its error must come before any complaint about
    // missing rows. The C library's strtod would accept nan, inf and 0x2E, so the parser has to
    // refuse them itself. 1e300 fits a double but not a float. A long name is cut to 37 characters
    // plus "...", 40 in total.
    const BadTest cases[] = {
        {"a hole outside the slab", point + holes + "A,10,25,5\nC,62,25,1\n",
         "row 5: hole C at x 62 ft is outside the slab (0 to 50 ft)"},
        {"a hole beyond the width", point + holes + "A,10,-1,5\n",
         "row 4: hole A at y -1 ft is outside the slab (0 to 50 ft)"},
        {"a vacuum of the wrong sign", point + holes + "A,10,25,-5\n",
         "row 4: A: a vacuum of -5 has the wrong sign (a vacuum is given as a positive number, below the "
         "room)"},
        {"the test point's vacuum of the wrong sign",
         "point,x (ft),y (ft),radius (cm),vacuum (in. w.c.)\nT,25,25,46,-1\n" + holes + "A,10,25,5\n",
         "row 2: T: a vacuum of -1 has the wrong sign (a vacuum is given as a positive number, below the "
         "room)"},
        {"a missing column", "point,x (ft),y (ft),vacuum (Pa)\nT,25,25,250\n" + holes + "A,10,25,5\n",
         "row 1: a missing column: the test point's header has no radius (cm) column"},
        {"a hole's missing column", point + "hole,x (ft),y (ft)\nA,10,25\n",
         "row 3: a missing column: the test holes' header has no vacuum (Pa or in. w.c.) column"},
        {"a vacuum unit not understood", point + "hole,x (ft),y (ft),vacuum (mbar)\nA,10,25,5\n",
         "row 3: 'vacuum (mbar)': a unit not understood (a vacuum in Pa or in. w.c.)"},
        {"a flow unit not understood", "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (gpm)\n",
         "row 1: 'flow (gpm)': a unit not understood (a flow in cfm, L/s or m3/h)"},
        {"a position in yards", "point,x (yd),y (ft),radius (cm),vacuum (Pa)\n",
         "row 1: 'x (yd)': a unit not understood (positions in ft or m)"},
        {"a radius in mm", "point,x (ft),y (ft),radius (mm),vacuum (Pa)\n",
         "row 1: 'radius (mm)': a unit not understood (the radius in cm or in.)"},
        {"a column no test has", "point,x (ft),y (ft),radius (cm),vacuum (Pa),depth (ft)\n",
         "row 1: 'depth (ft)': not a column of a test (x, y, radius, vacuum, flow)"},
        {"not a number", point + holes + "A,10,25,five\n",
         "row 4: A: vacuum (Pa or in. w.c.) 'five' is not a number"},
        {"a data row first", "T,25,25,46,250\n",
         "row 1: a header row comes first (point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm))"},
        {"a second test point", point + "U,20,20,46,250,1\n" + holes + "A,10,25,5\n",
         "row 3: U: a second test point (a test has one)"},
        {"a hole named twice", point + holes + "A,10,25,5\nA,12,25,4\n", "row 5: hole A is named twice"},
        {"no holes", point, "no test holes: give a 'hole' header row and a row per hole"},
        {"positions of nan", point + holes + "A,nan,nan,5\n", "row 4: A: x (ft) 'nan' is not a number"},
        {"an infinite vacuum", point + holes + "A,10,25,inf\n",
         "row 4: A: vacuum (Pa or in. w.c.) 'inf' is not a number"},
        {"a hex position", point + holes + "A,0x2E,25,5\n", "row 4: A: x (ft) '0x2E' is not a number"},
        {"a vacuum beyond single precision", point + holes + "A,10,25,1e300\n",
         "row 4: A: vacuum (Pa or in. w.c.) '1e300' is beyond single precision"},
        {"a long name, cut in the message",
         point + holes + std::string(5000, 'H') + ",10,25,5\n" + std::string(5000, 'H') + ",12,25,4\n",
         "row 5: hole " + std::string(37, 'H') + "... is named twice"},
        {"a flow of 0", "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,46,250,0\n",
         "row 2: T: a flow of 0 cannot be the flow drawn (give it as a positive number, or leave it empty "
         "when it "
         "was not measured)"},
    };
    TempDir dir;
    for (const BadTest& c : cases) {
        SCOPED_TRACE(c.what);
        dir.put("test.csv", c.file);
        const std::string file = (dir / "test.csv").string();
        const BatchResult result = runRadonModel({"calibrate", "--test", file});
        EXPECT_EQ(result.status, 1);
        // The whole of the error output is compared, so an extra line or a second message would
        // fail as well as a wrong one.
        EXPECT_EQ(result.err, "radon-model calibrate: " + file + ": " + c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
}

// A test saved by a spreadsheet or written by hand reads as the plain one: a byte-order mark, a
// comment first (after the mark too), semicolons with decimal commas, positions in m, the radius
// in inches, the flow in m3/h. Each used to get "a header row comes first" or a unit refused.
TEST(CalibrationTestFile, ReadsTheFormsSpreadsheetsSaveAndTheUnitsOfTheField) {
    // The numbers are chosen to have exact counterparts in the other units, such as 45.72 cm for
    // 18 in., so each form below describes this same test.
    const std::string plain =
        "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (L/s)\nT,25,25,45.72,250,2.5\n"
        "hole,x (ft),y (ft),vacuum (Pa)\nA,12.5,25,7.5\n";
    FieldTest expected;
    std::string problem;
    ASSERT_TRUE(parseFieldTest(plain, expected, problem)) << problem;
    // A \x escape takes in any hex digits that follow it, so text put directly after the mark in
    // the same literal must not start with one. The "#" ends it; the first form joins two strings
    // instead.
    const std::pair<const char*, std::string> forms[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + plain},
        {"a comment first", "# pfe test, 3 May\n" + plain},
        {"a comment after a byte-order mark", "\xEF\xBB\xBF# pfe test, 3 May\n" + plain},
        {"semicolons and decimal commas",
         "point;x (ft);y (ft);radius (cm);vacuum (Pa);flow (L/s)\nT;25;25;45,72;250;2,5\n"
         "hole;x (ft);y (ft);vacuum (Pa)\nA;12,5;25;7,5\n"},
        // 7.62 m = 25 ft, 3.81 m = 12.5 ft, 18 in. = 45.72 cm, 9 m3/h = 2.5 L/s.
        {"metres, inches and m3/h",
         "point,x (m),y (ft),radius (in.),vacuum (Pa),flow (m3/h)\nT,7.62,25,18,250,9\n"
         "hole,x (m),y (ft),vacuum (Pa)\nA,3.81,25,7.5\n"},
    };
    for (const auto& [what, text] : forms) {
        FieldTest test;
        ASSERT_TRUE(parseFieldTest(text, test, problem)) << what << ": " << problem;
        // x, the radius and the flow are converted from other units in the last form, so they get
        // a small tolerance. y and the vacuums keep their units throughout and must match exactly.
        EXPECT_NEAR(test.xFt, expected.xFt, 1e-12) << what;
        EXPECT_EQ(test.yFt, expected.yFt) << what;
        EXPECT_NEAR(test.radiusCm, expected.radiusCm, 1e-12) << what;
        EXPECT_EQ(test.vacuumPa, expected.vacuumPa) << what;
        // 9 m3/h is 9,000,000 cm3 in 3600 s, which is 2500 cm3/s, the same as 2.5 L/s. Both
        // optionals are dereferenced, so a form written without a flow would not work in this
        // loop.
        EXPECT_NEAR(*test.flowCm3s, *expected.flowCm3s, 1e-9) << what;
        ASSERT_EQ(test.holes.size(), 1u) << what;
        EXPECT_NEAR(test.holes[0].xFt, 12.5, 1e-12) << what;
        EXPECT_EQ(test.holes[0].vacuumPa, 7.5) << what;
    }
    // A decimal comma is a separator's in a table of commas.
    FieldTest test;
    // With commas between cells, "45,72" is two cells, so the row has six cells under five names.
    // It must be refused, not read with a radius of 45 and a vacuum of 72.
    EXPECT_FALSE(
        parseFieldTest("point,x (ft),y (ft),radius (cm),vacuum (Pa)\nT,25,25,45,72,250\n", test, problem));
    EXPECT_EQ(problem, "row 2: T: more cells than the header names");
}

TEST(CalibrationTestFile, ReadsEitherUnitAndAnEmptyFlow) {
    FieldTest test;
    std::string problem;
    // The columns are out of their usual order on purpose: vacuum before radius, and y before x
    // for the hole. Cells must be matched by header name, and each header row has its own order
    // and units.
    ASSERT_TRUE(
        parseFieldTest("point,x (ft),y (ft),vacuum (in. w.c.),radius (cm),flow (cfm)\n"
                       "T,20,30,1,46,\n"
                       "# the holes\n\n"
                       "test hole,y (ft),x (ft),vacuum (Pa)\nA,5,6,7.5\n",
                       test, problem))
        << problem;
    EXPECT_EQ(test.pointName, "T");
    EXPECT_EQ(test.xFt, 20);
    EXPECT_EQ(test.yFt, 30);
    EXPECT_DOUBLE_EQ(test.vacuumPa, 249.0889);
    // An empty cell means the flow was not measured. It is kept apart from a flow of 0, which the
    // parser refuses.
    EXPECT_FALSE(test.flowCm3s.has_value());
    ASSERT_EQ(test.holes.size(), 1u);
    // The hole's row is "A,5,6" under y, x, so the 6 is x and the 5 is y.
    EXPECT_EQ(test.holes[0].xFt, 6);
    EXPECT_EQ(test.holes[0].yFt, 5);
    // Row 1 is the header, 2 the point, 3 the comment, 4 the empty line, 5 the holes' header and 6
    // hole A. Messages can then point to the line the user sees.
    EXPECT_EQ(test.holes[0].row, 6) << "the row of the file, comments and empty rows counted";
    // Parses into the same object again, so a parse must replace the earlier contents and not add
    // to them.
    ASSERT_TRUE(
        parseFieldTest("point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (L/s)\nT,20,30,46,250,2.5\n"
                       "hole,x (ft),y (ft),vacuum (Pa)\nA,5,6,7.5\n",
                       test, problem));
    EXPECT_DOUBLE_EQ(*test.flowCm3s, 2500);
    // D exponents, as the data files write them.
    ASSERT_TRUE(
        parseFieldTest("point,x (ft),y (ft),radius (cm),vacuum (Pa)\nT,2D1,3D1,4.6D1,2.5D2\n"
                       "hole,x (ft),y (ft),vacuum (Pa)\nA,1.5D1,2.5d1,7.5D0\n",
                       test, problem))
        << problem;
    EXPECT_EQ(test.vacuumPa, 250);
    // The first hole has to be the one just read: holes left over from the two earlier parses
    // would show up here as x = 6 or 5.
    EXPECT_EQ(test.holes[0].xFt, 15);
    // Written with a small d, so both cases of the exponent letter are covered.
    EXPECT_EQ(test.holes[0].yFt, 25);
    EXPECT_EQ(test.holes[0].vacuumPa, 7.5);
}

TEST(CalibrationRuns, ATestPointThePitModelRefusesIsSaidSo) {
    TempDir dir;
    // A radius of 10 cm is well formed, so the file itself parses. It is the pit model that
    // refuses it, for being below 30 cm.
    dir.put("test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,10,250,1\n"
            "hole,x (ft),y (ft),vacuum (Pa)\nA,10,25,5\n");
    const BatchResult result = runRadonModel({"calibrate", "--test", (dir / "test.csv").string()});
    EXPECT_EQ(result.status, 1);
    // The message names neither file nor row. It says that the test point was being run as a pit,
    // because the refusal that follows speaks of a pit the user did not enter.
    EXPECT_EQ(
        result.err,
        "radon-model calibrate: the test point as a pit: refused: pit radius 10 cm is outside the range of "
        "the entry screen (30 to 50 cm)\n");
}

}  // namespace
}  // namespace radon
