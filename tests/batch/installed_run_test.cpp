// The system as installed from the command line: the fan, the case's pipes and the slab solved
// together, the fan's running cost, the efficiency's criterion and the plan of a case.
#include "batch/installed_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/flow_units.h"
#include "batch/layout_picture.h"
#include "batch/pipe_loss.h"
#include "model/converged_run.h"
#include "model/fine_cases.h"
#include "model/fine_grid.h"
#include "model/pit_grid.h"
#include "model/pit_model.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

const char* const kFanCurve =
    "static pressure (in. w.c.),flow (cfm)\n"
    "0,172\n0.5,146\n1.0,120\n1.5,87\n2.0,52\n2.5,14\n2.6,0\n";

// The fan's static pressure (Pa) at a flow (cm3/s), straight between the points of kFanCurve.
double fanPa(double cm3s) {
    const double cfm = cubicCmPerSecondToCfm(cm3s);
    const std::pair<double, double> points[] = {{0, 2.6},   {14, 2.5},  {52, 2.0}, {87, 1.5},
                                                {120, 1.0}, {146, 0.5}, {172, 0}};
    for (std::size_t i = 1; i < std::size(points); ++i) {
        const auto [flowA, inchesA] = points[i - 1];
        const auto [flowB, inchesB] = points[i];
        if (cfm >= flowA && cfm <= flowB)
            return inchesOfWaterToPascals(inchesA + (inchesB - inchesA) * (cfm - flowA) / (flowB - flowA));
    }
    return -1;
}

// Two pits of a 64 x 40 ft house, not alike in place, on branches not alike in length, under one
// riser: their suctions differ.
const char* const kTwoPitCase = R"({"model": "pit", "slab": {"length_ft": 64, "width_ft": 40},
 "soil": {"permeability_cm2": 3e-06},
 "pits": [{"x_ft": 16, "y_ft": 20, "suction_pa": 400}, {"x_ft": 48, "y_ft": 12, "suction_pa": 400}],
 "pipes": {"riser": {"length_ft": 12, "nominal_in": 3, "elbows_90": 2},
           "branches": [{"length_ft": 10, "nominal_in": 3, "elbows_90": 1},
                        {"length_ft": 40, "diameter_in": 3.068, "elbows_90": 3, "other_k": 0.5}]}})";

PipeRun pipeOf(double lengthFt, int elbows, double otherK = 0) {
    PipeRun pipe;
    pipe.lengthFt = lengthFt;
    pipe.insideDiameterIn = 3.068;
    pipe.elbows90 = elbows;
    pipe.otherLossCoefficient = otherK;
    return pipe;
}

// The flows drawn at the two pits (physical cm3/s) of a converged solve with the pits at these
// suctions (Pa), each pit's own cell counted on the converged field.
PitInputs twoPitInputs(float first, float second) {
    PitInputs inputs = defaultPitInputs();
    inputs.slabLength = 64;
    inputs.slabWidth = 40;
    inputs.permeability = 3e-6f;
    inputs.suctionCount = 2;
    inputs.suctionX = {16, 48, 0};
    inputs.suctionY = {20, 12, 0};
    inputs.appliedPressure = {first, second, 0};
    return inputs;
}

std::vector<double> convergedPitFlows(float first, float second) {
    const PitInputs inputs = twoPitInputs(first, second);
    const PitGrid grid = setUpPitGrid(inputs);
    PressureField field(grid.depthCells, grid.widthCells, grid.lengthCells);
    const std::optional<ConvergedRun> run = runPitConverged(field, grid, {});
    if (!run) return {};
    return {-10.0 * suctionPointFlow(field, grid, 0), -10.0 * suctionPointFlow(field, grid, 1)};
}

TEST(InstalledRun, TwoPitsOnAManifoldAgreeWithTwoConvergedSolvesAndEveryEquationHolds) {
    TempDir dir, out;
    dir.put("house.json", kTwoPitCase);
    dir.put("fan.csv", kFanCurve);
    const BatchResult run =
        runRadonModel({"run", (dir / "house.json").string(), "--fan", (dir / "fan.csv").string(), "--json",
                       "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const CaseJson json = CaseJson::parse(run.out);
    const CaseJson& installed = json["installed"];
    ASSERT_EQ(installed["branches"].size(), 2u);
    const double s1 = installed["branches"][0]["suction_pa"], s2 = installed["branches"][1]["suction_pa"];
    const double q1 = installed["branches"][0]["flow_drawn_cm3s"],
                 q2 = installed["branches"][1]["flow_drawn_cm3s"];
    // The longer branch with more fittings leaves its pit less suction.
    EXPECT_GT(s1, s2 + 5);

    // The slab is linear: the flows at the solved suctions are those of one pit alone at 400 Pa
    // (the other held at 0 Pa), and of the other alone, each scaled by its suction over 400 Pa.
    const std::vector<double> first = convergedPitFlows(400, 0), second = convergedPitFlows(0, 400);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_LT(first[1], 0) << "a pit held at atmospheric pressure gives air to its neighbour's vacuum";
    const double direct1 = first[0] * s1 / 400 + second[0] * s2 / 400;
    const double direct2 = first[1] * s1 / 400 + second[1] * s2 / 400;
    EXPECT_NEAR(q1, direct1, 1e-5 * direct1);
    EXPECT_NEAR(q2, direct2, 1e-5 * direct2);

    // Every equation: the fan's pressure at the whole flow, less the riser's loss, less each
    // branch's at its flow, is that pit's suction.
    const double whole = q1 + q2;
    EXPECT_NEAR(installed["fan_flow_cm3s"].get<double>(), whole, 1e-5 * whole);
    EXPECT_NEAR(installed["fan_suction_pa"].get<double>(), fanPa(whole), 1e-3);
    const double riser = pipeLoss(pipeOf(12, 2), whole).totalPa();
    const double branch1 = pipeLoss(pipeOf(10, 1), q1).totalPa(),
                 branch2 = pipeLoss(pipeOf(40, 3, 0.5), q2).totalPa();
    EXPECT_NEAR(installed["riser_loss_pa"].get<double>(), riser, 1e-4 * riser);
    EXPECT_NEAR(installed["branches"][1]["pipe_loss_pa"].get<double>(), branch2, 1e-4 * branch2);
    EXPECT_NEAR(s1, fanPa(whole) - riser - branch1, 2e-3);
    EXPECT_NEAR(s2, fanPa(whole) - riser - branch2, 2e-3);
    EXPECT_TRUE(installed["within_fan_curve"].get<bool>());

    // The run is the run at those suctions: its files are PITSIM's with each pit's own suction,
    // and its flow is the system's, to the relaxation's stopping rule.
    EXPECT_NEAR(-json["flow_out_cm3s"].get<double>(), whole, 2e-3 * whole);
    const BatchResult saved =
        runRadonModel({"run", (dir / "house.json").string(), "--fan", (dir / "fan.csv").string(), "--out",
                       out.path().string(), "--save-case", (dir / "settled.json").string()});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("pit 2        "), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("riser        loses "), std::string::npos) << saved.out;
    // The settled case keeps its pipes: run again, it gives the same system.
    const BatchResult again =
        runRadonModel({"run", (dir / "settled.json").string(), "--fan", (dir / "fan.csv").string(), "--json",
                       "--out", out.path().string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(CaseJson::parse(again.out)["installed"], installed);
}

// A study's fan on a case with pipes is the installed system's, as the case's own run finds it.
TEST(InstalledRun, AStudysFanOnPipedCasesIsTheInstalledSystem) {
    TempDir dir, out, caseOut;
    dir.put("fan.csv", kFanCurve);
    dir.put("house.json", kTwoPitCase);
    dir.put("study.json",
            std::string(R"({"base": )") + kTwoPitCase + R"(, "cases": [{"soil.permeability_cm2": 3e-06}]})");
    const BatchResult one =
        runRadonModel({"run", (dir / "house.json").string(), "--fan", (dir / "fan.csv").string(), "--json",
                       "--out", caseOut.path().string()});
    ASSERT_EQ(one.status, 0) << one.err;
    const BatchResult study = runRadonModel({"study", (dir / "study.json").string(), "--fan",
                                             (dir / "fan.csv").string(), "--out", out.path().string()});
    ASSERT_EQ(study.status, 0) << study.err;
    const CaseJson row = CaseJson::parse(out.read("study.json"))["rows"][0];
    const CaseJson run = CaseJson::parse(one.out);
    EXPECT_NEAR(row["fan_suction_pa"].get<double>(), run["installed"]["fan_suction_pa"].get<double>(), 1e-3);
    EXPECT_EQ(row["fan_efficiency_pct"], run["efficiency"]) << "the run at each pit's own suction";
}

// The mats draw through one pipe: its loss at the whole flow is what the fan's suction loses.
TEST(InstalledRun, AMatsPipeTakesItsLossFromTheFansSuction) {
    TempDir dir, out;
    dir.put("fan.csv", kFanCurve);
    dir.put("mat.json", R"({"model": "mat", "soil": {"permeability_cm2": 3e-06},
        "pipes": {"branches": [{"length_ft": 15, "nominal_in": 3, "elbows_90": 2}]}})");
    const BatchResult run =
        runRadonModel({"run", (dir / "mat.json").string(), "--fan", (dir / "fan.csv").string(), "--json",
                       "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const CaseJson json = CaseJson::parse(run.out);
    const CaseJson& installed = json["installed"];
    ASSERT_EQ(installed["branches"].size(), 1u);
    const double flow = installed["fan_flow_cm3s"], suction = installed["branches"][0]["suction_pa"];
    const double loss = pipeLoss(pipeOf(15, 2), flow).totalPa();
    EXPECT_GT(loss, 50) << "3 in. pipe at over 80 cfm";
    EXPECT_NEAR(suction, fanPa(flow) - loss, 2e-3);
    // The run is the mats at that suction, drawing the system's flow.
    EXPECT_NEAR(-json["flow_out_cm3s"].get<double>(), flow, 1e-5 * flow);
}

TEST(InstalledRun, PipesThatLoseNothingGiveTheFansOwnOperatingPoint) {
    TempDir dir, out;
    dir.put("fan.csv", kFanCurve);
    const std::string house = R"({"model": "pit", "solver": "converged", "soil": {"permeability_cm2": 3e-06},
        "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 400}])";
    dir.put("bare.json", house + "}");
    dir.put("piped.json", house + R"(, "pipes": {"branches": [{"length_ft": 0, "nominal_in": 4}]}})");
    const BatchResult bare =
        runRadonModel({"run", (dir / "bare.json").string(), "--fan", (dir / "fan.csv").string(), "--json",
                       "--out", out.path().string()});
    const BatchResult piped =
        runRadonModel({"run", (dir / "piped.json").string(), "--fan", (dir / "fan.csv").string(), "--json",
                       "--out", out.path().string()});
    ASSERT_EQ(bare.status, 0) << bare.err;
    ASSERT_EQ(piped.status, 0) << piped.err;
    const CaseJson fan = CaseJson::parse(bare.out)["fan"];
    const CaseJson installed = CaseJson::parse(piped.out)["installed"];
    EXPECT_NEAR(installed["fan_suction_pa"].get<double>(), fan["fan_suction_pa"].get<double>(), 1e-3);
    EXPECT_NEAR(installed["branches"][0]["suction_pa"].get<double>(), fan["fan_suction_pa"].get<double>(),
                1e-3);
    EXPECT_NEAR(installed["fan_flow_cfm"].get<double>(), fan["fan_flow_cfm"].get<double>(),
                1e-5 * fan["fan_flow_cfm"].get<double>());
    EXPECT_EQ(installed["riser_loss_pa"], 0);
    EXPECT_EQ(CaseJson::parse(piped.out)["efficiency"], CaseJson::parse(bare.out)["efficiency"]);
}

// The worked example of the pipe's loss, in the system: one pit on 20 ft of 3 in. schedule 40 PVC
// with three 90 degree elbows (no riser), with a fan whose curve crosses the system at 50 cfm. By
// hand (tests/batch/pipe_loss_test.cpp): v = 4.9476 m/s, Re = 25,789, f = 0.02439, velocity head
// 14.736 Pa, straight pipe 28.11 Pa, elbows 3 x 0.75 x 14.736 = 33.16 Pa: 61.27 Pa in all. So at
// 50 cfm the pit has 61.27 Pa less suction than the fan's inlet.
TEST(InstalledRun, TheWorkedPipeExampleAtFiftyCfm) {
    TempDir dir, out;
    const std::string house = R"({"model": "pit", "soil": {"permeability_cm2": 3e-06},
        "pipes": {"branches": [{"length_ft": 20, "nominal_in": 3, "elbows_90": 3}]}})";
    dir.put("house.json", house);
    // First the slab's own flow per Pa (a steep fan, wherever it crosses), then a fan through the
    // pressure 50 cfm needs: the slab's suction for 50 cfm plus the pipe's 61.27 Pa.
    dir.put("steep.csv", "static pressure (Pa),flow (cfm)\n2000,0\n0,400\n");
    const BatchResult probe =
        runRadonModel({"run", (dir / "house.json").string(), "--fan", (dir / "steep.csv").string(), "--json",
                       "--out", out.path().string()});
    ASSERT_EQ(probe.status, 0) << probe.err;
    const CaseJson pit = CaseJson::parse(probe.out)["installed"]["branches"][0];
    const double perPa = pit["flow_drawn_cfm"].get<double>() / pit["suction_pa"].get<double>();
    const double atFifty = 50 / perPa + 61.27;
    char curve[160];
    std::snprintf(curve, sizeof curve, "static pressure (Pa),flow (cfm)\n%.6f,0\n%.6f,100\n", atFifty + 300,
                  atFifty - 300);
    dir.put("fifty.csv", curve);
    const BatchResult run =
        runRadonModel({"run", (dir / "house.json").string(), "--fan", (dir / "fifty.csv").string(), "--json",
                       "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const CaseJson installed = CaseJson::parse(run.out)["installed"];
    EXPECT_NEAR(installed["fan_flow_cfm"].get<double>(), 50, 0.01);
    EXPECT_NEAR(installed["branches"][0]["pipe_loss_pa"].get<double>(), 61.27, 0.03);
    EXPECT_NEAR(
        installed["fan_suction_pa"].get<double>() - installed["branches"][0]["suction_pa"].get<double>(),
        61.27, 0.03);
}

// With pipes the report shows the system as the fan, the pipes and the slab solved it: the inputs
// hold each pit's own suction, and a table the fan's point, the riser's loss and each pit's
// suction, flow and pipe loss, as the run's JSON gives them.
TEST(InstalledRun, TheReportShowsEachPitsSuctionFlowAndPipe) {
    TempDir dir, out;
    dir.put("house.json", kTwoPitCase);
    dir.put("fan.csv", kFanCurve);
    const BatchResult run =
        runRadonModel({"run", (dir / "house.json").string(), "--fan", (dir / "fan.csv").string(), "--json",
                       "--out", out.path().string(), "--report", (out / "r.html").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const CaseJson installed = CaseJson::parse(run.out)["installed"];
    const std::string html = out.read("r.html");
    const std::size_t table = html.find("id=\"installed-table\"");
    ASSERT_NE(table, std::string::npos);
    const auto shownAfter = [&](std::size_t from, const std::string& label, double value,
                                const char* format) {
        char digits[32];
        std::snprintf(digits, sizeof digits, format, value);
        const std::size_t at = html.find(label + "</td>", from);
        if (at == std::string::npos) return std::string("no ") + label;
        const std::size_t cell = html.find(">", html.find("<td", at + label.size())) + 1;
        const std::string shown = html.substr(cell, html.find("<", cell) - cell);
        return shown == digits ? std::string() : label + ": " + shown + " against " + digits;
    };
    EXPECT_EQ(shownAfter(table, "fan: suction at its inlet", installed["fan_suction_pa"], "%.4g"), "");
    EXPECT_EQ(shownAfter(table, "fan: flow drawn", installed["fan_flow_cfm"], "%.3g"), "");
    EXPECT_EQ(shownAfter(table, "riser: pressure loss", installed["riser_loss_pa"], "%.4g"), "");
    for (int i = 0; i < 2; ++i) {
        const CaseJson& pit = installed["branches"][static_cast<std::size_t>(i)];
        const std::string name = "pit " + std::to_string(i + 1);
        EXPECT_EQ(shownAfter(table, name + ": suction", pit["suction_pa"], "%.4g"), "");
        EXPECT_EQ(shownAfter(table, name + ": flow drawn", pit["flow_drawn_cfm"], "%.3g"), "");
        EXPECT_EQ(shownAfter(table, name + ": its pipe&#39;s loss", pit["pipe_loss_pa"], "%.4g"), "");
        // The inputs: each pit at the suction that reaches it.
        EXPECT_EQ(shownAfter(0, name + " suction", pit["suction_pa"], "%.4g"), "");
    }
}

// A study's report with a fan on piped cases shows each case as the installed system runs it:
// each pit at the suction that reaches it (not all at the fan's), with the system's table.
TEST(InstalledRun, AStudysReportShowsEachCaseAtItsPitsOwnSuctions) {
    TempDir dir, out, other;
    dir.put("house.json", kTwoPitCase);
    dir.put("fan.csv", kFanCurve);
    dir.put("study.json",
            std::string(R"({"base": )") + kTwoPitCase + R"(, "vary": {"pits[0].x_ft": [16, 20]}})");
    const BatchResult study =
        runRadonModel({"study", (dir / "study.json").string(), "--fan", (dir / "fan.csv").string(), "--out",
                       out.path().string(), "--report", (out / "r.html").string()});
    ASSERT_EQ(study.status, 0) << study.err;
    const BatchResult run =
        runRadonModel({"run", (dir / "house.json").string(), "--fan", (dir / "fan.csv").string(), "--json",
                       "--out", other.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const CaseJson installed = CaseJson::parse(run.out)["installed"];
    const std::string html = out.read("r.html");
    const std::size_t table = html.find("id=\"case-1-installed-table\"");
    ASSERT_NE(table, std::string::npos);
    for (int i = 0; i < 2; ++i) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.4g",
                      installed["branches"][static_cast<std::size_t>(i)]["suction_pa"].get<double>());
        const std::string label = "pit " + std::to_string(i + 1) + ": suction</td>";
        const std::size_t at = html.find(label, table);
        ASSERT_NE(at, std::string::npos) << label;
        const std::size_t cell = html.find(">", html.find("<td", at + label.size())) + 1;
        EXPECT_EQ(html.substr(cell, html.find("<", cell) - cell), digits) << label;
    }
    // The case's heading names the pits' own suctions, which differ.
    char fan[32];
    std::snprintf(fan, sizeof fan, "%.4g", installed["fan_suction_pa"].get<double>());
    const std::size_t heading = html.find("<h2>Case 1: pits at (16, 20) and (48, 12) ft, ");
    ASSERT_NE(heading, std::string::npos);
    const std::string line = html.substr(heading, html.find("</h2>", heading) - heading);
    EXPECT_EQ(line.find(fan), std::string::npos) << line;
    EXPECT_NE(line.find(" and 438."), std::string::npos) << line;
}

// The same house on the fine grid: the slab's response is each pit's cavity, its flow through every
// link of its cells, so the system's flows are those of two fine solves (one pit at 400 Pa, the
// other at 0) scaled by the solved suctions, and the run at those suctions draws their sum.
TEST(InstalledRun, TwoPitsOnAManifoldOnTheFineGridAgreeWithTwoFineSolves) {
    TempDir dir, out;
    dir.put("house.json", kTwoPitCase);
    dir.put("fan.csv", kFanCurve);
    const BatchResult run =
        runRadonModel({"run", (dir / "house.json").string(), "--fan", (dir / "fan.csv").string(), "--solver",
                       "converged", "--cell-cm", "30", "--json", "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const CaseJson json = CaseJson::parse(run.out);
    const CaseJson& installed = json["installed"];
    ASSERT_EQ(installed["branches"].size(), 2u);
    const double s1 = installed["branches"][0]["suction_pa"], s2 = installed["branches"][1]["suction_pa"];
    const double q1 = installed["branches"][0]["flow_drawn_cm3s"],
                 q2 = installed["branches"][1]["flow_drawn_cm3s"];
    EXPECT_GT(s1, s2 + 5);

    FineControls controls;
    const auto fineFlows = [&](float first, float second) {
        const std::optional<FineRun> solve =
            solveFineBox(finePitBox(twoPitInputs(first, second), 30), controls);
        return solve ? solve->eachCavityFlow_cm3s : std::vector<double>{};
    };
    const std::vector<double> first = fineFlows(400, 0), second = fineFlows(0, 400);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    const double direct1 = -(first[0] * s1 / 400 + second[0] * s2 / 400);
    const double direct2 = -(first[1] * s1 / 400 + second[1] * s2 / 400);
    EXPECT_NEAR(q1, direct1, 1e-6 * direct1);
    EXPECT_NEAR(q2, direct2, 1e-6 * direct2);
    // Not the models' grid's answer: the cavity draws otherwise than the pit's one cell.
    const std::vector<double> models = convergedPitFlows(400, 0);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_GT(std::fabs(-first[0] / models[0] - 1), 1e-3);

    const double whole = q1 + q2;
    EXPECT_NEAR(installed["fan_flow_cm3s"].get<double>(), whole, 1e-6 * whole);
    EXPECT_NEAR(installed["fan_suction_pa"].get<double>(), fanPa(whole), 1e-3);
    const double riser = pipeLoss(pipeOf(12, 2), whole).totalPa();
    EXPECT_NEAR(s1, fanPa(whole) - riser - pipeLoss(pipeOf(10, 1), q1).totalPa(), 2e-3);
    EXPECT_NEAR(s2, fanPa(whole) - riser - pipeLoss(pipeOf(40, 3, 0.5), q2).totalPa(), 2e-3);
    // The fine run at those suctions is the run: its flow is the system's.
    EXPECT_NEAR(-json["flow_out_cm3s"].get<double>(), whole, 1e-5 * whole);
}

TEST(InstalledRun, PipesThatCannotBeUsedAreRefusedWithTheirPlace) {
    const std::pair<std::string, std::string> bad[] = {
        {R"({"branches": [{"length_ft": 10, "nominal_in": 5}]})",
         "pipes.branches[0].nominal_in: 5 is no schedule 40 size here (1.5, 2, 3, 4 or 6 in.)"},
        {R"({"branches": [{"length_ft": 10, "nominal_in": 3, "diameter_in": 3}]})",
         "pipes.branches[0]: give diameter_in (the bore) or nominal_in (schedule 40 PVC), one of them"},
        {R"({"branches": [{"length_ft": 10}]})",
         "pipes.branches[0]: give diameter_in (the bore) or nominal_in (schedule 40 PVC), one of them"},
        {R"({"branches": [{"nominal_in": 3}]})", "pipes.branches[0].length_ft: missing"},
        {R"({"branches": [{"length_ft": 10, "nominal_in": 3, "elbows_90": 1.5}]})",
         "pipes.branches[0].elbows_90: give a whole number from 0 to 1000, not 1.5"},
        {R"({"branches": [{"length_ft": -1, "nominal_in": 3}]})",
         "pipes.branches[0]: the pipe's length must be 0 ft or more"},
        {R"({"branches": [{"length_ft": 10, "nominal_in": 3, "elbow_90": 2}]})",
         "pipes.branches[0].elbow_90: unknown field (did you mean elbows_90?)"},
        {R"({"riser": {"length_ft": 10, "diameter_in": 0}, "branches": [{"length_ft": 1, "nominal_in": 3}]})",
         "pipes.riser: the pipe's inside diameter must be above 0 in."},
        {R"({"branches": [{"length_ft": 10, "nominal_in": 3}, {"length_ft": 10, "nominal_in": 3}]})",
         "pipes.branches: give a list ([...]) of 1 pipe"},
        {R"([])", "pipes: give an object ({...}), not []"},
    };
    for (const auto& [pipes, message] : bad) {
        TempDir dir, out;
        dir.put("case.json",
                R"({"model": "pit", "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 400}], "pipes": )" +
                    pipes + "}");
        const BatchResult run =
            runRadonModel({"run", (dir / "case.json").string(), "--out", out.path().string()});
        EXPECT_EQ(run.status, 1) << pipes;
        EXPECT_EQ(run.err, "radon-model run: " + (dir / "case.json").string() + ": " + message + "\n")
            << pipes;
        EXPECT_TRUE(testing::namesIn(out).empty());
    }
}

// Power against flow, straight between the points of the curve's third column.
TEST(InstalledRun, TheFansPowerGivesItsEnergyAndCostAYear) {
    TempDir dir, out;
    dir.put("fan.csv",
            "static pressure (in. w.c.),flow (cfm),power (W)\n"
            "0,172,40\n0.5,146,50\n1.0,120,57\n1.5,87,62\n2.0,52,65\n2.5,14,66\n2.6,0,66\n");
    dir.put("house.json", kTwoPitCase);
    const BatchResult plain =
        runRadonModel({"pit", "--permeability", "3e-6", "--fan", (dir / "fan.csv").string(),
                       "--price-per-kwh", "0.2", "--json", "--out", out.path().string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const CaseJson fan = CaseJson::parse(plain.out)["fan"];
    const double cfm = fan["fan_flow_cfm"];
    const double flows[] = {0, 14, 52, 87, 120, 146, 172}, powers[] = {66, 66, 65, 62, 57, 50, 40};
    double watts = -1;
    for (int i = 1; i < 7; ++i)
        if (cfm >= flows[i - 1] && cfm <= flows[i])
            watts = powers[i - 1] +
                    (powers[i] - powers[i - 1]) * (cfm - flows[i - 1]) / (flows[i] - flows[i - 1]);
    ASSERT_GT(watts, 0) << cfm;
    EXPECT_NEAR(fan["fan_power_w"].get<double>(), watts, 1e-3);
    EXPECT_NEAR(fan["energy_kwh_per_year"].get<double>(), watts * 8766 / 1000, 1e-2);
    EXPECT_NEAR(fan["cost_per_year"].get<double>(), watts * 8.766 * 0.2, 1e-2);
    EXPECT_EQ(fan["price_per_kwh"], 0.2);

    // With pipes, at the installed system's flow and the stated default price.
    const BatchResult installed = runRadonModel({"run", (dir / "house.json").string(), "--fan",
                                                 (dir / "fan.csv").string(), "--out", out.path().string()});
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find(" kWh a year, "), std::string::npos) << installed.out;
    EXPECT_NE(installed.out.find(" a year at 0.15 a kWh\n"), std::string::npos) << installed.out;

    // A curve without power gives no cost, and a price is a number of 0 or more.
    dir.put("bare.csv", kFanCurve);
    const BatchResult bare =
        runRadonModel({"pit", "--fan", (dir / "bare.csv").string(), "--out", out.path().string()});
    ASSERT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.out.find("running"), std::string::npos) << bare.out;
    EXPECT_EQ(runRadonModel({"pit", "--price-per-kwh", "-1"}).status, 2);
}

TEST(Criterion, TheEfficiencyAtACriterionFallsAsTheCriterionDeepens) {
    TempDir out;
    double previous = 101;
    for (const char* criterion : {"-1", "-4", "-10", "-40"}) {
        const BatchResult run =
            runRadonModel({"pit", "--criterion-pa", criterion, "--json", "--out", out.path().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const CaseJson json = CaseJson::parse(run.out);
        EXPECT_EQ(json["criterion_pa"], std::stod(criterion));
        const double efficiency = json["efficiency_at_criterion"];
        EXPECT_LT(efficiency, previous) << criterion;
        previous = efficiency;
        if (std::string(criterion) == "-4") {
            EXPECT_EQ(json["efficiency_at_criterion"], json["efficiency"]) << "the models' own criterion";
        }
    }
    // On the fine grid the efficiency is the share of the whole area under the slab, and so is the
    // criterion's.
    const BatchResult fine = runRadonModel({"pit", "--solver", "converged", "--cell-cm", "30",
                                            "--criterion-pa", "-4", "--json", "--out", out.path().string()});
    ASSERT_EQ(fine.status, 0) << fine.err;
    const CaseJson fineJson = CaseJson::parse(fine.out);
    EXPECT_NEAR(fineJson["efficiency_at_criterion"].get<double>(), fineJson["efficiency"].get<double>(),
                0.05);
    const BatchResult text = runRadonModel({"pit", "--criterion-pa", "-10", "--out", out.path().string()});
    EXPECT_NE(text.out.find("\ncriterion    -10 Pa: efficiency "), std::string::npos) << text.out;
    // Without the option the summary is as ever.
    EXPECT_EQ(runRadonModel({"pit", "--out", out.path().string()}).out.find("criterion"), std::string::npos);
    EXPECT_EQ(runRadonModel({"pit", "--criterion-pa", "2"}).status, 2);
    EXPECT_EQ(runRadonModel({"pit", "--criterion-pa", "-3000"}).status, 2);
}

TEST(Criterion, ACasesCriterionCountsInItsStudyAndTheOptionWinsOverIt) {
    TempDir dir, out;
    dir.put("base.json", R"({"model": "pit", "criterion_pa": -10})");
    dir.put("study.json",
            R"({"base": {"model": "pit", "criterion_pa": -10}, "vary": {"pits[0].suction_pa": [200, 400]}})");
    const BatchResult alone =
        runRadonModel({"run", (dir / "base.json").string(), "--json", "--out", out.path().string()});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const CaseJson json = CaseJson::parse(alone.out);
    EXPECT_EQ(json["criterion_pa"], -10);
    const BatchResult option = runRadonModel({"run", (dir / "base.json").string(), "--criterion-pa", "-4",
                                              "--json", "--out", out.path().string()});
    EXPECT_EQ(CaseJson::parse(option.out)["efficiency_at_criterion"],
              CaseJson::parse(option.out)["efficiency"]);

    const BatchResult study =
        runRadonModel({"study", (dir / "study.json").string(), "--out", out.path().string()});
    ASSERT_EQ(study.status, 0) << study.err;
    const CaseJson table = CaseJson::parse(out.read("study.json"));
    const CaseJson& row = table["rows"][1];
    EXPECT_EQ(row["criterion_pa"], -10);
    EXPECT_NEAR(row["efficiency_pct"].get<double>(), json["efficiency_at_criterion"].get<double>(), 1e-4);
    EXPECT_LT(row["efficiency_pct"].get<double>(), json["efficiency"].get<double>());
}

// --criterion-pa on a study counts every case at it, over the cases' own criterion_pa, as a run of
// each case with the option does; the summary says which criterion its efficiency is at, and the
// shares of runs at different criteria are not merged.
TEST(Criterion, AStudysOptionCountsEveryCaseAtItsCriterion) {
    TempDir dir, out, other;
    dir.put("study.json", R"({"base": {"model": "pit", "criterion_pa": -2},
        "cases": [{"pits[0].suction_pa": 200}, {"pits[0].suction_pa": 400, "criterion_pa": -40}]})");
    dir.put(
        "case2.json",
        R"({"model": "pit", "criterion_pa": -40, "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 400}]})");
    const BatchResult study = runRadonModel({"study", (dir / "study.json").string(), "--criterion-pa", "-10",
                                             "--target", "10", "--out", out.path().string()});
    ASSERT_EQ(study.status, 0) << study.err;
    const CaseJson table = CaseJson::parse(out.read("study.json"));
    ASSERT_EQ(table["rows"].size(), 2u);
    for (const CaseJson& row : table["rows"]) EXPECT_EQ(row["criterion_pa"], -10) << row.dump();
    const BatchResult alone = runRadonModel({"run", (dir / "case2.json").string(), "--criterion-pa", "-10",
                                             "--json", "--out", other.path().string()});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(table["rows"][1]["efficiency_pct"], CaseJson::parse(alone.out)["efficiency_at_criterion"]);
    EXPECT_NE(study.out.find("best         case 2: efficiency "), std::string::npos) << study.out;
    EXPECT_NE(study.out.find(" % at or below -10 Pa ("), std::string::npos) << study.out;
    EXPECT_EQ(table["run"]["criterion_pa"], -10);

    // A share run at the models' criterion is another run.
    TempDir first, second;
    ASSERT_EQ(runRadonModel({"study", (dir / "study.json").string(), "--shard", "1/2", "--criterion-pa",
                             "-10", "--out", first.path().string()})
                  .status,
              0);
    ASSERT_EQ(runRadonModel(
                  {"study", (dir / "study.json").string(), "--shard", "2/2", "--out", second.path().string()})
                  .status,
              0);
    const BatchResult merged =
        runRadonModel({"merge", (first / "study.json").string(), (second / "study.json").string(), "--out",
                       other.path().string()});
    EXPECT_EQ(merged.status, 1);
    EXPECT_NE(merged.err.find("the criterion differs (none given against -10 Pa)"), std::string::npos)
        << merged.err;
}

// The report shows the efficiency at the criterion asked for beside the models' own, to 0.1 %.
TEST(Criterion, TheReportShowsTheEfficiencyAtTheCriterion) {
    TempDir out;
    const BatchResult run = runRadonModel({"pit", "--criterion-pa", "-10", "--json", "--out",
                                           out.path().string(), "--report", (out / "r.html").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f",
                  CaseJson::parse(run.out)["efficiency_at_criterion"].get<double>());
    const std::string html = out.read("r.html");
    EXPECT_NE(html.find(std::string("share of the slab at or below -10 Pa</td><td class=\"n\" "
                                    "data-figure=\"efficiency_at_criterion\" data-sort=\"") +
                        shown + "\">" + shown + "<"),
              std::string::npos);
}

// calibrate --criterion-pa: the calibrated run's efficiency at it, in the text and the JSON, is the
// saved calibrated case's run at it.
TEST(Criterion, CalibrateGivesTheCalibratedRunsEfficiencyAtTheCriterion) {
    TempDir dir, out;
    dir.put("test.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (in. w.c.),flow (cfm)\nT,25,25,46,1.5,1.2\n"
            "hole,x (ft),y (ft),vacuum (Pa)\nH1,15,25,14\nH2,5,25,2.5\n");
    const BatchResult json =
        runRadonModel({"calibrate", "--test", (dir / "test.csv").string(), "--criterion-pa", "-10", "--json",
                       "--save-case", (dir / "calibrated.json").string()});
    ASSERT_EQ(json.status, 0) << json.err;
    const CaseJson fit = CaseJson::parse(json.out);
    EXPECT_EQ(fit["run"]["criterion_pa"], -10);
    const BatchResult run = runRadonModel({"run", (dir / "calibrated.json").string(), "--criterion-pa", "-10",
                                           "--json", "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fit["run"]["efficiency_at_criterion"], CaseJson::parse(run.out)["efficiency_at_criterion"]);
    EXPECT_LT(fit["run"]["efficiency_at_criterion"].get<double>(),
              fit["run"]["efficiency_pct"].get<double>());
    const BatchResult text =
        runRadonModel({"calibrate", "--test", (dir / "test.csv").string(), "--criterion-pa", "-10"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("\ncriterion    -10 Pa: efficiency "), std::string::npos) << text.out;
    EXPECT_EQ(runRadonModel({"calibrate", "--test", (dir / "test.csv").string()}).out.find("criterion"),
              std::string::npos);
}

TEST(Layout, ThePlanShowsEachPitAndThePipesBeforeAnythingRuns) {
    TempDir dir, out;
    dir.put("house.json", kTwoPitCase);
    const BatchResult run =
        runRadonModel({"layout", (dir / "house.json").string(), "--map", (out / "plan.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing::namesIn(out), std::vector<std::string>{"plan.png"}) << "nothing runs";
    const std::optional<testing::RgbPicture> picture = testing::readRgbPng(out / "plan.png");
    ASSERT_TRUE(picture);
    // The key: a line for the pits and one for each pipe.
    const LayoutScale scale = layoutScale(64, 40, 4);
    EXPECT_EQ(picture->width, scale.width);
    EXPECT_EQ(picture->height, scale.height);
    // A 46 cm pit is 1.5 ft across: most of the square of 1 ft around its centre is the pit's
    // (the outline of its cell crosses it).
    const auto pitShare = [&](const testing::RgbPicture& image, const LayoutScale& s, double x, double y) {
        const int half = static_cast<int>(s.pixelsPerFoot / 2);
        int pit = 0, all = 0;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx, ++all)
                if (image.at(s.xPixel(x) + dx, s.yPixel(y) + dy) == kPlanPit) ++pit;
        return static_cast<double>(pit) / all;
    };
    EXPECT_GT(pitShare(*picture, scale, 16, 20), 0.6);
    EXPECT_GT(pitShare(*picture, scale, 48, 12), 0.6);
    EXPECT_EQ(pitShare(*picture, scale, 48, 20), 0);
    EXPECT_EQ(picture->at(scale.xPixel(32), scale.yPixel(35)), kPlanSlab);

    // A pit the run refuses is drawn all the same with --layout, before the run says why.
    const BatchResult refused = runRadonModel({"pit", "--pit", "0.5,25,400", "--layout",
                                               (out / "near.png").string(), "--out", out.path().string()});
    EXPECT_EQ(refused.status, 1);
    const std::optional<testing::RgbPicture> near = testing::readRgbPng(out / "near.png");
    ASSERT_TRUE(near);
    const LayoutScale square = layoutScale(50, 50, 2);
    EXPECT_GT(pitShare(*near, square, 0.5, 25), 0.4);

    // The mats over their cells.
    const BatchResult mat = runRadonModel({"mat", "--mat", "axial,30,25", "--layout",
                                           (out / "mat.png").string(), "--out", out.path().string()});
    ASSERT_EQ(mat.status, 0) << mat.err;
    const std::optional<testing::RgbPicture> mats = testing::readRgbPng(out / "mat.png");
    ASSERT_TRUE(mats);
    EXPECT_EQ(mats->at(square.xPixel(25), square.yPixel(25) + 1), kPlanMat);
    EXPECT_EQ(mats->at(square.xPixel(25), square.yPixel(37)), kPlanSlab);
}

TEST(Layout, WhatCannotBeDrawnIsSaid) {
    TempDir dir, out;
    dir.put("house.json", kTwoPitCase);
    const BatchResult noMap = runRadonModel({"layout", (dir / "house.json").string()});
    EXPECT_EQ(noMap.status, 2);
    EXPECT_NE(noMap.err.find("layout: give the picture to draw (--map plan.png)"), std::string::npos)
        << noMap.err;
    const BatchResult noCase =
        runRadonModel({"layout", (dir / "none.json").string(), "--map", (out / "p.png").string()});
    EXPECT_EQ(noCase.status, 1);
    EXPECT_EQ(noCase.err.rfind("radon-model layout: ", 0), 0u) << noCase.err;
    const BatchResult noDir =
        runRadonModel({"pit", "--layout", (out / "nodir" / "p.png").string(), "--out", out.path().string()});
    EXPECT_EQ(noDir.status, 1);
    EXPECT_EQ(noDir.err.rfind("radon-model pit: --layout ", 0), 0u) << noDir.err;
    EXPECT_TRUE(testing::namesIn(out).empty()) << "nothing runs";
}

}  // namespace
}  // namespace radon
