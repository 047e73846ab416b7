#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/fan_curve.h"
#include "batch/installed_system.h"
#include "batch/json_text.h"
#include "batch/running_cost.h"

namespace radon {

// The system as installed: the fan, the case's pipes and the slab solved together, then the run at
// the suctions that reach the pits.

// How the slab of a pit case answers its pits' suctions: one converged solve per pit, that pit at
// 1 Pa and the others held at 0 Pa, the flow drawn into each pit's cell of the models' grid, or
// into its cavity on the fine grid (physical cm3/s). For the mats (drawn on by one pipe) the one column is
// the flow of the case's own run per Pa of its suction. False, with the reason.
bool slabResponseOf(const BatchRequest& request, const BatchSession& session, SlabResponse& slab,
                    std::string& problem);

// The request with each pit at its own suction (the mats at the first), all other inputs as
// settled. False, with the reason.
bool requestAtSuctions(const BatchRequest& request, const std::vector<float>& suctionPa,
                       BatchRequest& atSuctions, std::string& problem);

// The price of electricity when none is given (a currency unit per kWh).
inline constexpr double kDefaultPricePerKWh = 0.15;

// The operating point of the installed system, with the fan's running cost when its curve gives the
// power. The heat of the conditioned room air the system exhausts goes here too once the building
// has leaks to the rooms (`roomAirCm3s` stays 0 until then).
struct InstalledResult {
    InstalledPoint point;
    bool hasPower = false;
    RunningCost cost;
    double pricePerKWh = kDefaultPricePerKWh;
    double roomAirCm3s = 0;
};

// The lines after the run's summary: the fan's, the riser's and each pit's (or the mat's).
std::string installedSummaryText(const InstalledResult& result, BatchModel model);
// The same as the JSON object "installed".
CaseJson installedJson(const InstalledResult& result);
// The fan's running cost as a line, and as JSON fields ("" / nothing when the curve has no power).
std::string runningCostLine(const RunningCost& cost, double pricePerKWh);

// radon-model pit|mat|run with --fan and a case's pipes: the system solved, then the run at its
// suctions with the request's files, map and summary, the installed system's lines after it.
int runInstalledSystem(const BatchRequest& request, const FanCurve& curve, std::ostream& out,
                       std::ostream& err, const BatchSession& session);

}  // namespace radon
