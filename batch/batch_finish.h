#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_messages.h"
#include "batch/batch_options.h"
#include "batch/pressure_map.h"
#include "batch/run_output.h"
#include "batch/run_summary.h"

namespace radon {

// The end of a run whose data files are written in the output's scratch directory: the map if
// one was asked for, every file put in place (or none), then the summary. Returns the exit status.
int finishBatchRun(RunOutput& output, const std::vector<std::string>& dataFileNames,
                   const BatchRequest& request, const PressureMapData& map, const RunSummary& summary,
                   std::ostream& out, BatchMessages& messages, const BatchSession& session);

// Whether Ctrl+C has been pressed.
inline bool cancelled(const BatchSession& session) {
    return session.cancel != nullptr && session.cancel->load();
}

}  // namespace radon
