#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/case_run.h"
#include "batch/fan_curve.h"
#include "batch/installed_system.h"

namespace radon {

// The request with every pit (or the mats) at the given suction, all other inputs as settled
// (the defaults, --from and the options). False, with the reason, when they cannot be settled.
bool requestAtSuction(const BatchRequest& request, float suctionPa, BatchRequest& atSuction,
                      std::string& problem);

// A fan on a case: one fan draws on every pit or mat, so all take one suction. The slab's line
// comes from a run of the case with every pit at the case's highest suction (the flows scale with
// the suction), the operating point from where it meets the fan's curve, and a second run at that
// suction confirms it.
// With the case's pipes the point is the installed system's: the fan's inlet suction and its whole
// flow, the pits each at the suction that reaches it.
struct FanCase {
    CaseResult slabRun;  // at the case's suction
    CaseFacts facts;
    FanOperatingPoint point;
    std::optional<InstalledPoint> installed;  // with pipes
    bool operatingRunDone = false;
    CaseResult operatingRun;  // at the operating suction, when the curves meet
};

// The slab's line, flow = k x suction: k in physical cm3/s per Pa, from the first run.
double slabFlowPerPaCm3s(const FanCase& fan);

// Both runs without files (in the scratch directory given). The first run's status says whether
// the case could be run at all.
FanCase runFanCase(const BatchRequest& request, const FanCurve& curve, const std::string& scratchDir,
                   const BatchSession& session);

// The operating point as a line of the summary ("fan          ..."), and as JSON fields.
std::string fanSummaryLine(const FanCase& fan);
CaseJson fanColumns(const FanCase& fan);

// radon-model pit|mat|run with --fan: the operating point found, then the run at its suction
// with the request's files, map and summary, and the fan's line after the summary. Returns the
// exit status.
int runWithFan(const BatchRequest& request, std::ostream& out, std::ostream& err,
               const BatchSession& session);

}  // namespace radon
