#pragma once

#include <optional>
#include <string>

#include "batch/batch_options.h"
#include "batch/fine_summary.h"
#include "model/converged_run.h"
#include "solver/flow_summary.h"

namespace radon {

// What a batch run prints when it is done.
struct RunSummary {
    BatchModel model = BatchModel::Pit;
    long long cells = 0;  // of the whole pressure field
    FlowSummary flows;
    // For a run of the converged solver: its figures, which the summary then shows instead.
    std::optional<ConvergedRun> converged = std::nullopt;
    // For a run on the fine grid: its physical figures, which the summary then shows. `flows`
    // then holds the flows in the models' own unit (a tenth of the physical flow), as every other
    // run's do, so that what converts the models' figures converts these alike.
    std::optional<FineSummary> fine = std::nullopt;
};

// Five lines: cells, sweeps, flow in, flow out, efficiency, with the numbers as the files write them.
std::string summaryText(const RunSummary& summary);

// The same as one JSON object on one line; the flows and the efficiency with every digit that
// tells the single-precision value apart.
std::string summaryJson(const RunSummary& summary);

}  // namespace radon
