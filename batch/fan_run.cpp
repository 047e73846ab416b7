/*
 * Finds the suction at which a fan and a slab agree and runs the case there. A quiet run of the
 * slab gives its flow per pascal, the fan's curve is met with that line, and the case is run again
 * at the point found. For a single request a last run then writes the real output, to which the
 * fan's line or JSON object is added. A FanCase carries the results and must be read in order: the
 * status of the slab's run, then whether the curves meet, then the operating run.
 */
#include "batch/fan_run.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "batch/flow_units.h"
#include "batch/installed_run.h"
#include "batch/json_text.h"
#include "batch/scratch_directory.h"
#include "batch/study_table.h"
#include "batch/summary_numbers.h"
#include "model/plain_number.h"

namespace radon {

// The flow out is negative when air is drawn, hence the absolute value: -472 cm3/s at a suction of
// 200 Pa gives 2.36 cm3/s per Pa.
double slabFlowPerPaCm3s(const FanCase& fan) {
    return std::fabs(physicalFlowsOf(fan.slabRun.summary.flows).flowOutCm3s) / fan.facts.suctionPa;
}

bool requestAtSuction(const BatchRequest& request, float suctionPa, BatchRequest& atSuction,
                      std::string& problem) {
    // The suction is changed in the case's JSON form, which is then read back into a request, so
    // the new value is read the way a case's own is.
    CaseJson json;
    if (!settledCaseJson(request, json, problem)) return false;
    if (request.model == BatchModel::Pit) {
        // Each pit gets the same suction, whatever it had before; only then can one ratio of flow
        // to suction describe the slab.
        for (CaseJson& pit : json["pits"]) pit["suction_pa"] = floatJson(suctionPa);
    } else {
        json["suction_pa"] = floatJson(suctionPa);
    }
    atSuction = request;
    atSuction.from.reset();
    return caseToRequest(json, atSuction, problem);
}

FanCase runFanCase(const BatchRequest& request, const FanCurve& curve, const std::string& scratchDir,
                   const BatchSession& session) {
    FanCase fan;
    BatchSession quiet = session;
    quiet.keepDataFiles = false;
    BatchRequest slab;
    std::string problem;
    // If either step fails, the request is run as it stands, so that the reason for the refusal
    // reaches the caller in slabRun.
    if (!caseFacts(request, fan.facts, problem) ||
        !requestAtSuction(request, fan.facts.suctionPa, slab, problem)) {
        // The run itself says why.
        slab = request;
    }
    // The slab's run is only a means to its flow, so its files go to the scratch directory and it
    // writes no map.
    slab.outDir = scratchDir;
    slab.mapFile.reset();
    fan.slabRun = runCaseQuietly(slab, quiet);
    // The point is still unset here, with no reason given, which is why callers look at the slab's
    // status first.
    if (fan.slabRun.status != kExitDone) return fan;
    BatchRequest operating;
    // With pipes a single suction no longer serves: the installed system is solved from the slab's
    // response, and the operating run takes a list of suctions from that solution. The fan's own
    // suction and flow are what go into the point.
    if (request.pipes) {
        SlabResponse response;
        if (!slabResponseOf(slab, quiet, response, problem)) {
            fan.point.why = problem.empty() ? "the slab's response could not be found" : problem;
            return fan;
        }
        fan.installed = solveInstalledSystem(response, curve, *request.pipes);
        fan.point.meets = fan.installed->solved;
        fan.point.why = fan.installed->why;
        fan.point.suctionPa = fan.installed->fanSuctionPa;
        fan.point.flowCm3s = fan.installed->fanFlowCm3s;
        if (!fan.point.meets) return fan;
        std::vector<float> suctions;
        for (double s : fan.installed->suctionPa) suctions.push_back(static_cast<float>(s));
        if (!requestAtSuctions(slab, suctions, operating, problem)) return fan;
        operating.fanCurve.reset();
        fan.operatingRun = runCaseQuietly(operating, quiet);
        fan.operatingRunDone = true;
        return fan;
    }
    // The fan's curve is of physical flows, and so is the slab's line.
    fan.point = fanOperatingPoint(curve, slabFlowPerPaCm3s(fan));
    if (!fan.point.meets) return fan;
    if (!requestAtSuction(slab, static_cast<float>(fan.point.suctionPa), operating, problem)) return fan;
    fan.operatingRun = runCaseQuietly(operating, quiet);
    // This tells that a run was made, not that it succeeded; the status of operatingRun tells
    // that.
    fan.operatingRunDone = true;
    return fan;
}

std::string fanSummaryLine(const FanCase& fan) {
    if (!fan.point.meets)
        return "fan          the fan's curve does not meet the slab's inside the fan's range: " +
               fan.point.why + "\n";
    if (fan.operatingRun.status != kExitDone) return "fan          " + fan.operatingRun.message + "\n";
    const FlowSummary& flows = fan.operatingRun.summary.flows;
    const double drawn = -physicalFlowsOf(flows).flowOutCm3s;
    // Narrowed to a float as it was for the run, so that the suction shown is the one that was
    // run.
    const float suction = static_cast<float>(fan.point.suctionPa);
    return "fan          " + plainNumber(suction) + " Pa (" + fourDigits(pascalsToInchesOfWater(suction)) +
           " in. w.c.), flow drawn " + fourDigits(cubicCmPerSecondToCfm(drawn)) + " cfm (" +
           fourDigits(cubicCmPerSecondToLitresPerSecond(drawn)) + " L/s), efficiency " +
           plainNumber(flows.efficiency) + " %\n";
}

CaseJson fanColumns(const FanCase& fan) {
    CaseJson columns = CaseJson::object();
    // A case without an operating point, or whose run failed, gets a note in place of all the
    // figures.
    if (!fan.point.meets) {
        columns["fan_note"] =
            "the fan's curve does not meet the slab's inside the fan's range: " + fan.point.why;
        return columns;
    }
    if (fan.operatingRun.status != kExitDone) {
        columns["fan_note"] = fan.operatingRun.message;
        return columns;
    }
    const FlowSummary& flows = fan.operatingRun.summary.flows;
    const double drawn = -physicalFlowsOf(flows).flowOutCm3s;
    const float suction = static_cast<float>(fan.point.suctionPa);
    columns["fan_suction_pa"] = floatJson(suction);
    columns["fan_suction_inwc"] = derivedJson(pascalsToInchesOfWater(suction));
    // The fan's flow: what the pits or mats draw, as a positive number.
    columns["fan_flow_cfm"] = derivedJson(cubicCmPerSecondToCfm(drawn));
    columns["fan_flow_Ls"] = derivedJson(cubicCmPerSecondToLitresPerSecond(drawn));
    const RunSummary& summary = fan.operatingRun.summary;
    // When the case has a criterion of its own, the efficiency in this column is the one counted
    // at that criterion.
    columns["fan_efficiency_pct"] =
        floatJson(summary.criterionPa ? summary.criterionEfficiency : flows.efficiency);
    return columns;
}

int runWithFan(const BatchRequest& request, std::ostream& out, std::ostream& err,
               const BatchSession& session) {
    const std::string prefix = "radon-model " + commandName(request) + ": ";
    FanCurve curve;
    std::string problem;
    if (!readFanCurve(*request.fanCurve, curve, problem)) {
        err << prefix << "--fan " << problem << "\n";
        return kExitRefused;
    }
    // Requests with pipes leave here, before a scratch directory is made; nothing below deals with
    // them.
    if (request.pipes) return runInstalledSystem(request, curve, out, err, session);
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        err << prefix << "no directory for the run of the slab's line can be made\n";
        return kExitRefused;
    }
    const FanCase fan = runFanCase(request, curve, scratch.path().string(), session);
    // This check goes first because a failed slab run also leaves the point unmet, but with an
    // empty reason.
    if (fan.slabRun.status != kExitDone) {
        err << prefix << fan.slabRun.message << "\n";
        return fan.slabRun.status;
    }
    if (!fan.point.meets) {
        err << prefix << "--fan " << *request.fanCurve
            << ": the fan's curve does not meet the slab's inside the fan's range: " << fan.point.why << "\n";
        return kExitRefused;
    }
    // The run at the operating suction is the run of the request: its files, its map, its summary.
    BatchRequest operating;
    // Built from the request and not from the slab's run, whose output folder and map had been
    // replaced.
    if (!requestAtSuction(request, static_cast<float>(fan.point.suctionPa), operating, problem)) {
        err << prefix << problem << "\n";
        return kExitRefused;
    }
    RunSummary summary;
    BatchSession withResult = session;
    withResult.result = &summary;
    withResult.fanPoint = &fan.point;
    // The output is held back because the fan's fields have to go inside the JSON object; a run
    // that fails thus prints nothing to out.
    std::ostringstream printed;
    const int status = runModelRequest(operating, printed, err, withResult);
    if (status != kExitDone) return status;
    // The fan's power at the flow of the run at its operating point, when its curve gives it.
    const bool hasPower = !curve.power.empty();
    const double price = request.pricePerKWh ? request.pricePerKWh->exact : kDefaultPricePerKWh;
    // The power is taken at the flow this last run gave, not at the flow where the curves were
    // found to meet.
    const RunningCost cost =
        runningCost(fanPowerAt(curve.power, std::fabs(physicalFlowsOf(summary.flows).flowOutCm3s)), price);
    // The last run takes the place of the quiet one, so that the fan's line agrees with the
    // summary printed above it.
    FanCase confirmed = fan;
    confirmed.operatingRun.status = kExitDone;
    confirmed.operatingRun.summary = summary;
    std::string text = printed.str();
    if (request.json) {
        // One object still: the fan's fields go in before its closing brace.
        const std::size_t brace = text.rfind('}');
        CaseJson fields = fanColumns(confirmed);
        fields["fan_slab_flow_per_pa_cm3s"] = derivedJson(slabFlowPerPaCm3s(fan));
        if (hasPower) {
            fields["fan_power_w"] = derivedJson(cost.powerW);
            fields["energy_kwh_per_year"] = derivedJson(cost.energyKWhPerYear);
            fields["cost_per_year"] = derivedJson(cost.costPerYear);
            fields["price_per_kwh"] = derivedJson(price);
        }
        // All from the last brace on is cut and written anew: {"a":1} becomes {"a":1,"fan":{...}}.
        // The comma is right only because the object already has fields.
        text = text.substr(0, brace) + ",\"fan\":" + jsonOutput(fields) + "}\n";
    } else {
        text += fanSummaryLine(confirmed);
        if (hasPower) text += runningCostLine(cost, price);
    }
    out << text;
    return kExitDone;
}

}  // namespace radon
