#pragma once

#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/case_file.h"
#include "batch/run_summary.h"

namespace radon {

// One run of either model from a request, as `radon-model pit|mat` makes it: the same checks,
// files, map and summary. Returns the exit status.
int runModelRequest(const BatchRequest& request, std::ostream& out, std::ostream& err,
                    const BatchSession& session);

// The inputs of a request once the defaults, --from and the options are settled: what a table
// reports besides the run's own summary. False, with the reason, when they cannot be settled (the
// run then says why as well).
struct CaseFacts {
    double slabAreaFt2 = 0;
    float suctionPa = 0;     // the highest suction of the pits, or the mats' suction
    long long cells = 0;     // of the pressure field, for choosing how many threads a case may use
    double memoryBytes = 0;  // what the run takes (runMemoryBytes), for running cases side by side
};
bool caseFacts(const BatchRequest& request, CaseFacts& facts, std::string& problem);

// The settled inputs as a case file (for --save-case). False, with the reason.
bool settledCaseJson(const BatchRequest& request, CaseJson& json, std::string& problem);

// What a run of one case inside a study gives: its status and how it ended (its inputs refused by
// the model, or a failure of anything else), the one-line message of a run not done (without the
// program's prefix), and the summary of a run that is done. A case run alone puts only its own
// files in place (never the outputs staged by the session).
struct CaseResult {
    int status = kExitRefused;
    RunEnding ending = RunEnding::Failed;
    std::string message;
    RunSummary summary;
};
CaseResult runCaseQuietly(const BatchRequest& request, const BatchSession& session);

}  // namespace radon
