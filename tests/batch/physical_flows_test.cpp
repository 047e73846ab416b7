// The workbench's flows are physical: ten times the figure the models compute and PITSIM and
// MATSIM show (their pressures are in Pa, 10 g/(cm s2), and their mobility in cm3 s/g), exactly
// in double, in the summary and in the study table; the models' own figure stays as it is.
#include <gtest/gtest.h>

#include <sstream>

#include "batch/case_file.h"
#include "model/mat_analysis.h"
#include "model/pit_analysis.h"
#include "model/plain_number.h"
#include "tests/batch/batch_fixture.h"
#include "tests/batch/report_html.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// The defaults as the model layer runs them, with no workbench in between.
FlowSummary modelsOwnFigures(const std::string& model) {
    PressureField field;
    if (model == "pit") {
        const PitAnalysis analysis = analysePit(defaultPitInputs(), field);
        EXPECT_EQ(analysis.end, PitAnalysisEnd::Solved);
        return analysis.summary.value_or(FlowSummary{});
    }
    MatGridHeld grid(defaultMatInputs());
    const MatAnalysis analysis = analyseMats(defaultMatInputs(), grid, field, matFieldCellLimit());
    EXPECT_EQ(analysis.end, MatAnalysisEnd::Solved);
    return analysis.summary.value_or(FlowSummary{});
}

struct DefaultCase {
    const char* model;
    const char* shownByItsProgram;  // the flow out as the results screen shows it
    const char* study;              // one case, the defaults again
};

TEST(PhysicalFlows, TheDefaultRunsGiveTenTimesTheModelsFigureInTheSummaryAndTheTable) {
    const DefaultCase cases[] = {
        {"pit", "-209.2339", R"({"base": {"model": "pit"}, "cases": [{"pits[0].suction_pa": 400}]})"},
        {"mat", "-1167.256", R"({"base": {"model": "mat"}, "cases": [{"suction_pa": 400}]})"},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.model);
        const FlowSummary model = modelsOwnFigures(c.model);
        EXPECT_EQ(plainNumber(model.flowOut), c.shownByItsProgram) << "the models' figure is as it was";
        const double flowIn = 10.0 * static_cast<double>(model.flowIn);
        const double flowOut = 10.0 * static_cast<double>(model.flowOut);

        TempDir dir, out;
        const BatchResult run = runRadonModel({c.model, "--json", "--out", dir.path().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const CaseJson summary = CaseJson::parse(run.out);
        EXPECT_EQ(summary["flow_in_cm3s"].get<double>(), flowIn);
        EXPECT_EQ(summary["flow_out_cm3s"].get<double>(), flowOut);
        EXPECT_EQ(summary["model_flow_in"].get<float>(), model.flowIn);
        EXPECT_EQ(summary["model_flow_out"].get<float>(), model.flowOut);
        EXPECT_NEAR(summary["flow_out_cfm"].get<double>(), flowOut / 471.947443, 5e-7 * std::fabs(flowOut));
        EXPECT_NEAR(summary["flow_out_Ls"].get<double>(), flowOut / 1000, 5e-7 * std::fabs(flowOut));
        EXPECT_FALSE(summary.contains("flowOut")) << "no field of the earlier name, with its tenth";

        dir.put("study.json", c.study);
        ASSERT_EQ(
            runRadonModel({"study", (dir / "study.json").string(), "--out", out.path().string()}).status, 0);
        const CaseJson row = CaseJson::parse(out.read("study.json"))["rows"][0];
        EXPECT_EQ(row["flow_in_cm3s"].get<double>(), flowIn);
        EXPECT_EQ(row["flow_out_cm3s"].get<double>(), flowOut);
        EXPECT_EQ(row["model_flow_in"].get<float>(), model.flowIn);
        EXPECT_EQ(row["model_flow_out"].get<float>(), model.flowOut);
        EXPECT_NEAR(row["flow_in_cfm"].get<double>(), flowIn / 471.947443, 5e-7 * std::fabs(flowIn));
        // The CSV carries the same digits as the JSON.
        const std::string csv = out.read("study.csv");
        EXPECT_NE(csv.find("," + row["flow_out_cm3s"].dump() + ","), std::string::npos) << csv;
    }
}

// The converged solver's flows and the exact solver's measures of its field are physical too.
TEST(PhysicalFlows, TheConvergedSolversSummaryGivesTenTimesItsModelsFigures) {
    TempDir dir;
    const BatchResult run =
        runRadonModel({"mat", "--solver", "converged", "--json", "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const CaseJson summary = CaseJson::parse(run.out);
    for (const CaseJson& flows : {summary, summary["exactSolverMeasures"]}) {
        EXPECT_EQ(flows["flow_in_cm3s"].get<double>(), 10.0 * flows["model_flow_in"].get<float>());
        EXPECT_EQ(flows["flow_out_cm3s"].get<double>(), 10.0 * flows["model_flow_out"].get<float>());
    }
    // The files keep the converged field's figures as MATSIM writes them: OUTP.TMP's flow out.
    std::istringstream outp(dir.read("OUTP.TMP"));
    double fileFlowIn = 0, fileFlowOut = 0;
    ASSERT_TRUE(outp >> fileFlowIn >> fileFlowOut);
    EXPECT_NEAR(fileFlowOut, summary["model_flow_out"].get<double>(), 1e-3);
}

// The models' figure is shown once, named after the program that shows it, and the files keep it
// as the interactive programs write it.
TEST(PhysicalFlows, TheFilesKeepTheModelsFigureAndTheSummaryNamesIt) {
    TempDir dir;
    const BatchResult pit = runRadonModel({"pit", "--out", dir.path().string()});
    ASSERT_EQ(pit.status, 0) << pit.err;
    EXPECT_NE(dir.read("suctpit.tmp").find(" -209.2339 "), std::string::npos);
    EXPECT_EQ(testing::occurrences(pit.out, "209.2339"), 1u) << pit.out;
    const BatchResult mat = runRadonModel({"mat", "--out", dir.path().string()});
    ASSERT_EQ(mat.status, 0) << mat.err;
    EXPECT_EQ(dir.read("OUTP.TMP"), "-1167.336     -1167.256      231 \r\n");
    EXPECT_NE(mat.out.find("flow out     11672.56 cm3/s drawn at the suction (11.67 L/s, 24.73 cfm); "
                           "-1167.256 as MATSIM shows it\n"),
              std::string::npos)
        << mat.out;
}

}  // namespace
}  // namespace radon
