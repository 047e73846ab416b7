#pragma once

#include <optional>
#include <string>

#include "batch/batch_options.h"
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
};

// Five lines: cells, sweeps, flow in, flow out, efficiency, with the numbers as the files write them.
std::string summaryText(const RunSummary& summary);

// The same as one JSON object on one line; the flows and the efficiency with every digit that
// tells the single-precision value apart.
std::string summaryJson(const RunSummary& summary);

}  // namespace radon
