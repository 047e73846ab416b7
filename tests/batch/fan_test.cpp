// The fan's operating point: where the fan's curve meets the slab's line, found from one run and
// confirmed by a run at that suction; a curve that does not meet the line is reported as such.
#include <gtest/gtest.h>

#include <cmath>

#include "batch/case_file.h"
#include "batch/fan_curve.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// A small inline radon fan, down to where it gives no flow at all.
const char* const kFanCurve =
    "static pressure (in. w.c.),flow (cfm)\n"
    "0,172\n0.5,146\n1.0,120\n1.5,87\n2.0,52\n2.5,14\n2.6,0\n";

// The fan's static pressure (in. w.c.) at a flow (cfm), straight between the points of kFanCurve.
double fanCurveInches(double cfm) {
    const std::pair<double, double> points[] = {{172, 0},  {146, 0.5}, {120, 1.0}, {87, 1.5},
                                                {52, 2.0}, {14, 2.5},  {0, 2.6}};
    for (std::size_t i = 1; i < std::size(points); ++i) {
        const auto [flowA, inchesA] = points[i - 1];
        const auto [flowB, inchesB] = points[i];
        if (cfm <= flowA && cfm >= flowB)
            return inchesA + (inchesB - inchesA) * (flowA - cfm) / (flowA - flowB);
    }
    return -1;
}

TEST(FanCurve, HeaderSaysTheUnitsAndEitherOrderReads) {
    FanCurve inches, pascals;
    std::string problem;
    ASSERT_TRUE(
        parseFanCurve("flow (cfm),static pressure (in. w.c.)\n10,1\n# a note\n\n0,2\n", inches, problem))
        << problem;
    ASSERT_EQ(inches.points.size(), 2u);
    EXPECT_EQ(inches.points[0].flowCm3s, 0) << "by rising flow";
    EXPECT_NEAR(inches.points[0].pressurePa, 2 * 249.0889, 1e-9);
    EXPECT_NEAR(inches.points[1].flowCm3s, 4719.47443, 1e-6);
    ASSERT_TRUE(parseFanCurve("pressure_pa,flow_Ls\n500,0\n0,2.5\n", pascals, problem)) << problem;
    EXPECT_EQ(pascals.points[1].pressurePa, 0);
    EXPECT_EQ(pascals.points[1].flowCm3s, 2500);
}

TEST(FanCurve, APowerColumnGivesThePowerAtEachFlowInAnyPlace) {
    FanCurve curve;
    std::string problem;
    ASSERT_TRUE(
        parseFanCurve("power (W),flow (cfm),static pressure (in. w.c.)\n60,100,1\n40,0,2\n", curve, problem))
        << problem;
    ASSERT_EQ(curve.power.size(), 2u);
    EXPECT_EQ(curve.power[0].flowCm3s, 0) << "by rising flow, as the points";
    EXPECT_EQ(curve.power[0].powerW, 40);
    EXPECT_NEAR(curve.power[1].flowCm3s, 47194.7443, 1e-6);
    EXPECT_EQ(curve.power[1].powerW, 60);
    EXPECT_NEAR(curve.points[0].pressurePa, 2 * 249.0889, 1e-9);
    ASSERT_TRUE(parseFanCurve("inwc,cfm\n1,2\n0,3\n", curve, problem)) << problem;
    EXPECT_TRUE(curve.power.empty()) << "a curve without the column gives no power";
}

TEST(FanCurve, CurvesThatCannotBeReadAreRefused) {
    const std::pair<const char*, const char*> bad[] = {
        {"pressure,flow\n1,2\n0,3\n",
         "row 1: the header names a pressure column (in. w.c. or Pa) and a flow column (cfm, L/s or "
         "m3/h)"},
        {"inwc,cfm\n1,2,3\n", "row 2: give two columns, the static pressure and the flow"},
        {"inwc,cfm\n1,x\n0,3\n", "row 2: not two numbers"},
        {"inwc,cfm\n1,2\n", "give at least two points of the curve after the header"},
        {"inwc,cfm\n1,2\n2,3\n", "a fan's pressure falls as its flow rises, one pressure for each flow"},
        {"inwc,cfm\n-1,2\n2,3\n", "row 2: a fan's pressure and flow are not negative"},
        {"inwc,cfm\nnan,2\n0,3\n", "row 2: not two numbers"},
        {"inwc,cfm\n1,inf\n0,3\n", "row 2: not two numbers"},
        {"inwc,cfm\n0x1,2\n0,3\n", "row 2: not two numbers"},
        {"inwc,cfm\n1,2\n0,1e999\n", "row 3: not two numbers"},
        // 2E38 in. w.c. is a double but no single-precision suction.
        {"inwc,cfm\n2E38,2\n0,3\n", "row 2: a pressure or a flow beyond single precision"},
        // A third column is the fan's power, and nothing else.
        {"inwc,cfm,rpm\n1,2,3\n0,3,4\n",
         "row 1: the header names a pressure column (in. w.c. or Pa) and a flow column (cfm, L/s or m3/h), "
         "and a third may give the fan's power (W)"},
        {"inwc,cfm,power (W)\n1,2\n0,3\n", "row 2: give three columns, as the header names them"},
        {"inwc,cfm,power (W)\n1,2,x\n0,3,4\n", "row 2: not three numbers"},
        {"inwc,cfm,power (W)\n1,2,-5\n0,3,4\n", "row 2: a fan's power is not negative"},
    };
    for (const auto& [text, message] : bad) {
        FanCurve curve;
        std::string problem;
        EXPECT_FALSE(parseFanCurve(text, curve, problem)) << text;
        EXPECT_EQ(problem, message);
    }
}

// A curve saved by a spreadsheet or typed from a European catalogue reads as the plain one: a
// byte-order mark, a comment first, semicolons with decimal commas, flows in m3/h.
TEST(FanCurve, ReadsTheFormsSpreadsheetsSaveAndFlowsInCubicMetresAnHour) {
    const std::string plain = "static pressure (in. w.c.),flow (L/s)\n0,10\n1.5,2.5\n";
    FanCurve expected;
    std::string problem;
    ASSERT_TRUE(parseFanCurve(plain, expected, problem)) << problem;
    const std::pair<const char*, std::string> forms[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + plain},
        {"a comment after a byte-order mark", "\xEF\xBB\xBF# RP145, from the catalogue\n" + plain},
        {"semicolons and decimal commas", "static pressure (in. w.c.);flow (L/s)\n0;10\n1,5;2,5\n"},
        // 36 m3/h = 10 L/s, 9 m3/h = 2.5 L/s.
        {"m3/h", "static pressure (in. w.c.),flow (m3/h)\n0,36\n1.5,9\n"},
        {"m\u00b3/h", "static pressure (in. w.c.),flow (m\u00b3/h)\n0,36\n1.5,9\n"},
    };
    for (const auto& [what, text] : forms) {
        FanCurve curve;
        ASSERT_TRUE(parseFanCurve(text, curve, problem)) << what << ": " << problem;
        ASSERT_EQ(curve.points.size(), 2u) << what;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(curve.points[i].pressurePa, expected.points[i].pressurePa) << what;
            EXPECT_NEAR(curve.points[i].flowCm3s, expected.points[i].flowCm3s, 1e-9) << what;
        }
    }
}

// A number is read by the reader that checked its form: 1.245D2 is 124.5, not 1.245.
TEST(FanCurve, DExponentsReadAsTheyAreChecked) {
    FanCurve curve;
    std::string problem;
    ASSERT_TRUE(parseFanCurve("static pressure (Pa),flow (L/s)\n1.245D2,0\n0,2.5d0\n", curve, problem))
        << problem;
    ASSERT_EQ(curve.points.size(), 2u);
    EXPECT_EQ(curve.points[0].pressurePa, 124.5);
    EXPECT_EQ(curve.points[1].flowCm3s, 2500);

    // The same fan written with D exponents gives the same operating point and run.
    TempDir dir, plainOut, dOut;
    dir.put("fan.csv", kFanCurve);
    dir.put("fan-d.csv",
            "static pressure (in. w.c.),flow (cfm)\n"
            "0D0,1.72D2\n5D-1,1.46D2\n1.0D0,1.2D2\n1.5D0,8.7D1\n2.0D0,5.2D1\n2.5D0,1.4D1\n2.6D0,0D0\n");
    const BatchResult plain = runRadonModel(
        {"pit", "--fan", (dir / "fan.csv").string(), "--json", "--out", plainOut.path().string()});
    const BatchResult withD = runRadonModel(
        {"pit", "--fan", (dir / "fan-d.csv").string(), "--json", "--out", dOut.path().string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(withD.status, 0) << withD.err;
    EXPECT_EQ(withD.out, plain.out);
    EXPECT_GT(CaseJson::parse(withD.out)["fan"]["fan_suction_pa"].get<double>(), 600);
}

TEST(FanCurve, OperatingPointLiesOnBothCurves) {
    // A fan from 1000 Pa at no flow to 0 Pa at 2000 cm3/s, and a slab taking 1 cm3/s per Pa:
    // 1000 - p / 2 = p, so p = 666.67 Pa at 666.67 cm3/s.
    const FanCurve curve{{{1000, 0}, {0, 2000}}};
    const FanOperatingPoint point = fanOperatingPoint(curve, 1.0);
    ASSERT_TRUE(point.meets);
    EXPECT_NEAR(point.suctionPa, 2000.0 / 3, 1e-9);
    EXPECT_NEAR(point.flowCm3s, 2000.0 / 3, 1e-9);

    const FanCurve listed{{{1000, 500}, {500, 1000}}};  // from 500 to 1000 cm3/s only
    const FanOperatingPoint tight = fanOperatingPoint(listed, 0.1);
    EXPECT_FALSE(tight.meets);
    EXPECT_EQ(tight.why.rfind("the slab is too tight for the fan", 0), 0u) << tight.why;
    const FanOperatingPoint open = fanOperatingPoint(listed, 100);
    EXPECT_FALSE(open.meets);
    EXPECT_EQ(open.why.rfind("the slab takes more than the fan gives", 0), 0u) << open.why;
}

TEST(FanCurve, PointFromOneRunAgreesWithARunAtThatSuction) {
    TempDir dir, out, check;
    dir.put("fan.csv", kFanCurve);
    for (const std::vector<std::string>& model : std::vector<std::vector<std::string>>{
             {"pit"}, {"pit", "--pit", "15,15,400", "--pit", "35,35,200"}, {"mat"}}) {
        std::vector<std::string> args = model;
        args.insert(args.end(),
                    {"--fan", (dir / "fan.csv").string(), "--json", "--out", out.path().string()});
        const BatchResult run = runRadonModel(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const CaseJson summary = CaseJson::parse(run.out);
        const CaseJson& fan = summary["fan"];
        const double suction = fan["fan_suction_pa"];
        // The slab's line from the first run gives the flow at the operating suction ...
        const double predicted = fan["fan_slab_flow_per_pa_cm3s"].get<double>() * suction;
        const double confirmed = -summary["flow_out_cm3s"].get<double>();
        EXPECT_NEAR(confirmed, predicted, 1e-4 * predicted) << "the flows scale with the suction";
        EXPECT_NEAR(fan["fan_flow_cfm"].get<double>(), confirmed / 471.947443,
                    1e-6 * fan["fan_flow_cfm"].get<double>());
        // ... and the operating point lies on the fan's curve.
        const double inches = suction / 249.0889, cfm = predicted / 471.947443;
        EXPECT_NEAR(inches, fanCurveInches(cfm), 1e-6);
        // A run of its own at that suction gives the same.
        std::vector<std::string> alone = {model[0], "--json", "--out", check.path().string()};
        const std::string s = fan["fan_suction_pa"].dump();
        if (model[0] == "pit") {
            const std::string x = model.size() > 1 ? "15,15," : "25,25,";
            alone.insert(alone.end(), {"--pit", x + s});
            if (model.size() > 1) alone.insert(alone.end(), {"--pit", "35,35," + s});
        } else {
            alone.insert(alone.end(), {"--pressure", s});
        }
        const CaseJson atSuction = CaseJson::parse(runRadonModel(alone).out);
        EXPECT_EQ(atSuction["flow_out_cm3s"], summary["flow_out_cm3s"]);
        EXPECT_EQ(atSuction["sweeps"], summary["sweeps"]);
        EXPECT_EQ(testing::filesIn(check), testing::filesIn(out)) << "the files are of the operating point";
    }
}

// The fan is matched to the physical flow of the slab, ten times the models' figure. By hand, for
// the default pit (400 Pa, the models' flow out -209.2339, so 2092.339 cm3/s drawn):
//   the slab's line  Q = k p, k = 2092.339 / 400 = 5.230848 cm3/s per Pa;
//   at the fan's 2.5 in. w.c. (622.7223 Pa) the slab takes 3257.4 cm3/s = 6.902 cfm, less than the
//   fan's 14 cfm there, so the point lies on the curve's last segment, from 2.5 in. at 14 cfm
//   (6607.264 cm3/s) to 2.6 in. (647.6311 Pa) at 0: p = 647.6311 - (24.90889 / 6607.264) Q
//   = 647.6311 - 0.003769921 Q;
//   the crossing: p = 647.6311 / (1 + 0.003769921 x 5.230848) = 647.6311 / 1.019720 = 635.107 Pa
//   (2.5497 in. w.c.), Q = 5.230848 x 635.107 = 3322.15 cm3/s = 7.0392 cfm.
// Matched to the models' figure instead (k = 0.5230848) the point would sit at 646.357 Pa and
// 0.7164 cfm: the fan's top, as if the slab took a tenth of its flow.
TEST(FanCurve, TheDefaultPitsPointIsWhereThePhysicalFlowMeetsTheCurve) {
    TempDir dir, out;
    dir.put("fan.csv", kFanCurve);
    const BatchResult run =
        runRadonModel({"pit", "--fan", (dir / "fan.csv").string(), "--json", "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const CaseJson summary = CaseJson::parse(run.out);
    const CaseJson& fan = summary["fan"];
    EXPECT_NEAR(fan["fan_slab_flow_per_pa_cm3s"].get<double>(), 5.230848, 1e-6);
    EXPECT_NEAR(fan["fan_suction_pa"].get<double>(), 635.107, 0.002);
    EXPECT_NEAR(fan["fan_suction_inwc"].get<double>(), 2.5497, 1e-4);
    EXPECT_NEAR(-summary["flow_out_cm3s"].get<double>(), 3322.15, 0.02);
    EXPECT_NEAR(fan["fan_flow_cfm"].get<double>(), 7.0392, 1e-4);
    EXPECT_NEAR(fan["fan_flow_Ls"].get<double>(), 3.32215, 2e-5);
    // The run at the operating suction is the run printed: its models' figure is a tenth.
    EXPECT_EQ(summary["flow_out_cm3s"].get<double>(), 10.0 * summary["model_flow_out"].get<float>());
}

TEST(FanCurve, CurveThatDoesNotMeetTheSlabIsReported) {
    TempDir dir, out;
    // The same fan listed only down to 14 cfm: the default slab takes less at its 2.5 in. (6.902 cfm,
    // 5.230848 cm3/s per Pa x 622.7223 Pa).
    dir.put("fan.csv", "static pressure (in. w.c.),flow (cfm)\n0,172\n1.0,120\n2.0,52\n2.5,14\n");
    const BatchResult run =
        runRadonModel({"pit", "--fan", (dir / "fan.csv").string(), "--out", out.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "radon-model pit: --fan " + (dir / "fan.csv").string() +
                  ": the fan's curve does not meet the slab's inside the fan's range: the slab is too "
                  "tight for the fan: at the fan's least flow (14 cfm at 2.5 in. w.c.) it takes only "
                  "6.902 cfm at 2.5 in. w.c.\n");
    EXPECT_TRUE(testing::namesIn(out).empty()) << "nothing written";
}

TEST(FanCurve, StudyRowsCarryTheOperatingPoint) {
    TempDir dir, out;
    dir.put("fan.csv", kFanCurve);
    dir.put("study.json", R"({"base": {"model": "pit"}, "cases": [{"pits[0].suction_pa": 400},
                                                                   {"pits[0].x_ft": 1}]})");
    ASSERT_EQ(runRadonModel({"study", (dir / "study.json").string(), "--fan", (dir / "fan.csv").string(),
                             "--out", out.path().string()})
                  .status,
              0);
    const CaseJson rows = CaseJson::parse(out.read("study.json"))["rows"];
    EXPECT_NEAR(rows[0]["fan_suction_inwc"].get<double>(), 2.54972, 1e-6) << "the default pit's point";
    EXPECT_EQ(rows[1]["status"], "refused");
    const std::string csv = out.read("study.csv");
    EXPECT_NE(csv.substr(0, csv.find('\n'))
                  .find(",fan_suction_pa,fan_suction_inwc,fan_flow_cfm,fan_flow_Ls,"
                        "fan_efficiency_pct,fan_note,reason"),
              std::string::npos);
}

// With a fan every case runs at the fan's point, whatever its own suction: the best case, the
// target's and the report's maps are judged there. Case 1 is the better at its own 800 Pa (74.5 %
// against 19.6 %), case 2 at the fan's point (71.6 % against 68.6 %), and only case 2 reaches 70 %
// there.
TEST(FanCurve, StudyJudgesEveryCaseAtTheFansPoint) {
    TempDir dir, out;
    dir.put("fan.csv", kFanCurve);
    dir.put("study.json", R"({"base": {"model": "pit"},
        "cases": [{"pits": [{"x_ft": 20, "y_ft": 25, "suction_pa": 800}]},
                  {"pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 100}]}]})");
    const std::vector<std::string> study{"study",    (dir / "study.json").string(),
                                         "--fan",    (dir / "fan.csv").string(),
                                         "--target", "70",
                                         "--out",    out.path().string()};
    const BatchResult text = runRadonModel(study);
    ASSERT_EQ(text.status, 0) << text.err;
    const CaseJson rows = CaseJson::parse(out.read("study.json"))["rows"];
    ASSERT_GT(rows[0]["efficiency_pct"].get<double>(), rows[1]["efficiency_pct"].get<double>());
    ASSERT_LT(rows[0]["fan_efficiency_pct"].get<double>(), 70);
    ASSERT_GT(rows[1]["fan_efficiency_pct"].get<double>(), 70);
    EXPECT_NE(text.out.find("best         case 2: efficiency 71.60493 % at the fan's operating point"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("target 70 %: case 2 at the fan's operating point, suction 635.1069 Pa (2.54972 "
                            "in. w.c.), flow drawn 7.039231 cfm (3.322147 L/s), efficiency 71.604935 %"),
              std::string::npos)
        << text.out;

    std::vector<std::string> asJson = study;
    asJson.push_back("--json");
    const BatchResult json = runRadonModel(asJson);
    ASSERT_EQ(json.status, 0) << json.err;
    const CaseJson summary = CaseJson::parse(json.out);
    EXPECT_EQ(summary["bestEfficiencyCase"], 2);
    EXPECT_EQ(summary["targetCase"], 2);

    // The report shows the cases as the fan runs them: case 2 at 635 Pa, not at its own 100 Pa.
    std::vector<std::string> reported = study;
    reported.insert(reported.end(), {"--report", (out / "r.html").string()});
    ASSERT_EQ(runRadonModel(reported).status, 0);
    const std::string html = out.read("r.html");
    const std::size_t section = html.find("id=\"case-2\"");
    ASSERT_NE(section, std::string::npos);
    const std::string shown = html.substr(section, html.find("</section>", section) - section);
    EXPECT_NE(shown.find("71.6"), std::string::npos) << "the efficiency at the fan's point";
    EXPECT_EQ(shown.find("19.6"), std::string::npos) << "not the efficiency at the case's own suction";
    EXPECT_NE(html.find("id=\"case-1\""), std::string::npos);
}

}  // namespace
}  // namespace radon
