#pragma once

#include <optional>
#include <string>

#include "batch/batch_options.h"
#include "batch/fine_summary.h"
#include "batch/flow_units.h"
#include "model/converged_run.h"
#include "solver/flow_summary.h"

namespace radon {

// What a batch run prints when it is done.
struct RunSummary {
    BatchModel model = BatchModel::Pit;
    long long cells = 0;  // of the whole pressure field
    // The models' own figures, as the files keep them and PITSIM and MATSIM show them: their flows
    // are a tenth of the physical flow (batch/flow_units.h physicalFlowsOf).
    FlowSummary flows;
    // For a run of the converged solver: its figures, which the summary then shows instead.
    std::optional<ConvergedRun> converged = std::nullopt;
    // For a run on the fine grid: its physical figures, which the summary then shows. `flows`
    // then holds the flows in the models' own unit (a tenth of the physical flow), as every other
    // run's do, so that what converts the models' figures converts these alike.
    std::optional<FineSummary> fine = std::nullopt;
    // With a criterion other than the models' own asked for (--criterion-pa, a case's
    // "criterion_pa"): the pressure and the share of the slab at or below it, %.
    std::optional<float> criterionPa = std::nullopt;
    float criterionEfficiency = 0;
};

// Cells, sweeps, the physical flows in and out (drawn, in cm3/s, L/s and cfm), the flow out as the
// model's program shows it, and the efficiency, with the numbers as the files write them.
// With a criterion asked for, a line of the efficiency at it after the rest.
std::string summaryText(const RunSummary& summary);
// The summary's line of the efficiency at --criterion-pa ("" when none is given).
std::string criterionLine(const RunSummary& summary);

// The same as one JSON object on one line: the physical flows (flow_in_cm3s, flow_out_cm3s, with
// the model's sign) exact, their L/s and cfm, the models' own figures (model_flow_in,
// model_flow_out) and the efficiency with every digit that tells the single-precision value apart.
std::string summaryJson(const RunSummary& summary);

// The parts both solvers' summaries share. A physical flow (cm3/s, the model's sign) as drawn: its
// size in cm3/s, what it passes through, its L/s and cfm.
std::string drawnFlowText(double physicalCm3s, const std::string& through);
// The flow lines of the text, "flow in" and "flow out", each physical and drawn, with what the
// flow passes through; the flow out line ends with the model's own figure and where it is seen
// ("as PITSIM shows it").
std::string flowInLine(const FlowSummary& modelFigures, const std::string& through);
std::string flowOutLine(const FlowSummary& modelFigures, const std::string& through,
                        const std::string& shownAs);
// PITSIM or MATSIM: the program whose figures the model's are.
const char* modelProgramName(BatchModel model);
// Physical flows as JSON fields, without braces: "flow_in_cm3s":... (every digit of the double)
// to "flow_out_cfm":... (seven significant digits).
std::string physicalFlowJsonFields(const PhysicalFlows& flows);
// The same from the models' figures, followed by them: ...,"model_flow_in":...,"model_flow_out":...
std::string flowJsonFields(const FlowSummary& modelFigures);

}  // namespace radon
