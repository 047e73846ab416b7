/*
 * Works out the suctions that a fan and its pipes leave at the pits or mats, runs the model at
 * them and adds the installed system's figures to the run's summary. runInstalledSystem leads: the
 * slab's response comes first, then the solved operating point, then a request rewritten to its
 * suctions, then the ordinary run with its print held back until the extra lines or JSON can join
 * it. Failures travel as a text in `problem`. Two values there are signals and not messages:
 * "stopped" ends with the interrupted status, and an empty text hands the request to the ordinary
 * run, which states its own refusal.
 */
#include "batch/installed_run.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "batch/case_run.h"
#include "batch/fine_batch.h"
#include "batch/flow_units.h"
#include "batch/json_text.h"
#include "batch/pit_batch.h"
#include "batch/scratch_directory.h"
#include "batch/study_table.h"
#include "batch/summary_numbers.h"
#include "model/converged_run.h"
#include "model/pit_grid.h"

namespace radon {

namespace {

// Three significant digits, not three decimals: 0.04567 gives "0.0457", and 1234 gives "1.23e+03",
// since %g turns to an exponent from 1000 up.
std::string threeDigits(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    // No "-0" for a figure that rounds to nothing.
    return std::string(text) == "-0" ? "0" : text;
}

std::string suctionText(double pascals) {
    return fourDigits(pascals) + " Pa (" + fourDigits(pascalsToInchesOfWater(pascals)) + " in. w.c.)";
}

std::string flowText(double cm3s) {
    return threeDigits(cubicCmPerSecondToCfm(cm3s)) + " cfm (" +
           threeDigits(cubicCmPerSecondToLitresPerSecond(cm3s)) + " L/s)";
}

const char* modelName(BatchModel model) {
    return model == BatchModel::Pit ? "pit" : "mat";
}

// The pits' response: the slab is linear in the suctions, so pit j alone at 1 Pa (the others held
// at atmospheric pressure) gives column j.
bool pitResponse(const BatchRequest& request, const BatchSession& session, SlabResponse& slab,
                 std::string& problem) {
    PitInputs inputs;
    // The options work on the inputs just loaded, so the order matters; whichever step fails first
    // leaves its reason in `problem`.
    if (!loadPitInputs(request, inputs, problem) || !applyPitOptions(request, inputs, problem)) return false;
    // On the fine grid the pits are the cavities under their holes, each with its own links.
    if (request.cellCm) return finePitResponse(request, inputs, session, slab.flowPerPa, problem);
    const PitGrid grid = setUpPitGrid(inputs);
    if (grid.refusal != PitRefusal::None) {
        problem = "";  // the run says why, as it always does
        return false;
    }
    const std::size_t pits = static_cast<std::size_t>(grid.activePoints);
    // Square, one row and one column per active pit: the row is the pit that draws, the column the
    // pit under suction.
    slab.flowPerPa.assign(pits, std::vector<double>(pits, 0.0));
    ConvergedControls controls;
    // Each solve can be long, and there is one per pit, so the session's cancel reaches into them.
    controls.cancel = session.cancel;
    for (std::size_t j = 0; j < pits; ++j) {
        // Every column starts from an untouched copy of the grid and a new pressure field, so
        // nothing of one pit's solve is carried into the next.
        PitGrid unit = grid;
        // Suction is pressure below atmospheric, hence -1 for the pit under test. The others are
        // set to 0 explicitly, which wipes the suctions of the case itself.
        for (std::size_t i = 0; i < pits; ++i) unit.suctionPressure[i] = i == j ? -1.0f : 0.0f;
        PressureField field(unit.depthCells, unit.widthCells, unit.lengthCells);
        const std::optional<ConvergedRun> run = runPitConverged(field, unit, controls);
        if (!run) {
            // runInstalledSystem compares this exact word to tell an interruption from a refusal;
            // change both together.
            problem = "stopped";
            return false;
        }
        // Into a held cell under suction the flow is negative; the response counts it as drawn.
        for (std::size_t i = 0; i < pits; ++i)
            slab.flowPerPa[i][j] = -run->heldRegionFlow[i] * kPhysicalFlowPerModelFlow;
    }
    return true;
}

// The mats' one column: the flow of the case's own run per Pa of its suction.
bool matResponse(const BatchRequest& request, const BatchSession& session, SlabResponse& slab,
                 std::string& problem) {
    CaseFacts facts;
    if (!caseFacts(request, facts, problem)) return false;
    // Has to live until the run below is over, as that run writes into its path.
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        problem = "no directory for the run of the slab's response can be made";
        return false;
    }
    // The extra run must leave no trace in the user's output: its folder is the scratch one, and
    // it draws no map. Without the fan curve it runs at the case's own suction, the one divided by
    // below.
    BatchRequest alone = request;
    alone.outDir = scratch.path().string();
    alone.mapFile.reset();
    alone.fanCurve.reset();
    BatchSession quiet = session;
    quiet.keepDataFiles = false;
    const CaseResult run = runCaseQuietly(alone, quiet);
    if (run.status != kExitDone) {
        problem = run.message;
        return false;
    }
    // A matrix of one entry, the size of the outflow per Pa: 500 cm3/s at 250 Pa gives 2. The sign
    // is dropped because the response counts drawn flow as positive.
    slab.flowPerPa = {{std::fabs(physicalFlowsOf(run.summary.flows).flowOutCm3s) / facts.suctionPa}};
    return true;
}

}  // namespace

bool slabResponseOf(const BatchRequest& request, const BatchSession& session, SlabResponse& slab,
                    std::string& problem) {
    return request.model == BatchModel::Pit ? pitResponse(request, session, slab, problem)
                                            : matResponse(request, session, slab, problem);
}

bool requestAtSuctions(const BatchRequest& request, const std::vector<float>& suctionPa,
                       BatchRequest& atSuctions, std::string& problem) {
    // The suctions go in by way of the case's JSON: the request is settled into it, the suction
    // fields are overwritten, and caseToRequest reads the result back.
    CaseJson json;
    if (!settledCaseJson(request, json, problem)) return false;
    if (request.model == BatchModel::Pit) {
        CaseJson& pits = json["pits"];
        // Stops at the shorter of the two lists, so a pit without a new suction keeps the one it
        // had.
        for (std::size_t i = 0; i < pits.size() && i < suctionPa.size(); ++i)
            pits[i]["suction_pa"] = floatJson(suctionPa[i]);
    } else if (!suctionPa.empty()) {
        json["suction_pa"] = floatJson(suctionPa.front());
    }
    atSuctions = request;
    // The settled JSON now supplies the case's inputs, so the copy drops its `from` before they
    // are read into it.
    atSuctions.from.reset();
    return caseToRequest(json, atSuctions, problem);
}

std::string runningCostLine(const RunningCost& cost, double pricePerKWh) {
    char price[32];
    // Money keeps two decimals whatever its size, unlike the rounded figures beside it: 60 W,
    // 525.6 kWh and 78.84 print as "60 W", "526 kWh" and "78.84".
    std::snprintf(price, sizeof price, "%.2f", cost.costPerYear);
    return "running      " + threeDigits(cost.powerW) +
           " W day and night: " + threeDigits(cost.energyKWhPerYear) + " kWh a year, " + price +
           " a year at " + fourDigits(pricePerKWh) + " a kWh\n";
}

std::string installedSummaryText(const InstalledResult& result, BatchModel model) {
    const InstalledPoint& p = result.point;
    std::string text = "fan          suction " + suctionText(p.fanSuctionPa) + " at its inlet, flow drawn " +
                       flowText(p.fanFlowCm3s) + (p.withinFanRange ? "" : ", beyond the fan's curve") + "\n";
    // A case without a riser (the fan at the manifold) has no riser's line.
    if (p.riserLossPa != 0) text += "riser        loses " + suctionText(p.riserLossPa) + "\n";
    // Indexes the flows and branch losses by the number of suctions, so the three lists must be
    // equally long, as solveInstalledSystem leaves them when it succeeds.
    for (std::size_t i = 0; i < p.suctionPa.size(); ++i) {
        std::string name = model == BatchModel::Pit ? "pit " + std::to_string(i + 1) : std::string("mats");
        // Pads the label to the 13 columns that the fan's, riser's and running cost's lines also
        // use, so the figures line up.
        name.resize(13, ' ');
        text += name + "suction " + suctionText(p.suctionPa[i]) + ", flow drawn " + flowText(p.flowCm3s[i]) +
                ", its pipe loses " + fourDigits(p.branchLossPa[i]) + " Pa\n";
    }
    if (result.hasPower) text += runningCostLine(result.cost, result.pricePerKWh);
    return text;
}

// Unlike the printed lines, the riser's loss is written even when it is 0. The power and cost
// fields are left out altogether when the fan's curve gives no power, so a reader must not expect
// them.
CaseJson installedJson(const InstalledResult& result) {
    const InstalledPoint& p = result.point;
    CaseJson json = CaseJson::object();
    json["fan_suction_pa"] = derivedJson(p.fanSuctionPa);
    json["fan_suction_inwc"] = derivedJson(pascalsToInchesOfWater(p.fanSuctionPa));
    json["fan_flow_cm3s"] = derivedJson(p.fanFlowCm3s);
    json["fan_flow_cfm"] = derivedJson(cubicCmPerSecondToCfm(p.fanFlowCm3s));
    json["fan_flow_Ls"] = derivedJson(cubicCmPerSecondToLitresPerSecond(p.fanFlowCm3s));
    json["within_fan_curve"] = p.withinFanRange;
    json["riser_loss_pa"] = derivedJson(p.riserLossPa);
    json["newton_iterations"] = p.iterations;
    CaseJson pits = CaseJson::array();
    // Entries stand in the order of the pits and carry no number of their own; the mats give a
    // single entry.
    for (std::size_t i = 0; i < p.suctionPa.size(); ++i) {
        CaseJson pit;
        pit["suction_pa"] = derivedJson(p.suctionPa[i]);
        pit["suction_inwc"] = derivedJson(pascalsToInchesOfWater(p.suctionPa[i]));
        pit["flow_drawn_cm3s"] = derivedJson(p.flowCm3s[i]);
        pit["flow_drawn_cfm"] = derivedJson(cubicCmPerSecondToCfm(p.flowCm3s[i]));
        pit["flow_drawn_Ls"] = derivedJson(cubicCmPerSecondToLitresPerSecond(p.flowCm3s[i]));
        pit["pipe_loss_pa"] = derivedJson(p.branchLossPa[i]);
        pits.push_back(pit);
    }
    json["branches"] = pits;
    if (result.hasPower) {
        json["fan_power_w"] = derivedJson(result.cost.powerW);
        json["energy_kwh_per_year"] = derivedJson(result.cost.energyKWhPerYear);
        json["cost_per_year"] = derivedJson(result.cost.costPerYear);
        json["price_per_kwh"] = derivedJson(result.pricePerKWh);
    }
    return json;
}

int runInstalledSystem(const BatchRequest& request, const FanCurve& curve, std::ostream& out,
                       std::ostream& err, const BatchSession& session) {
    // The request must have its pipes and its fan curve set: both are dereferenced below without a
    // test.
    const std::string prefix = std::string("radon-model ") + modelName(request.model) + ": ";
    SlabResponse slab;
    std::string problem;
    if (!slabResponseOf(request, session, slab, problem)) {
        if (problem == "stopped") return kExitInterrupted;
        // Inputs the run refuses: the run says why, in its own words.
        if (problem.empty()) return runModelRequest(request, out, err, session);
        err << prefix << problem << "\n";
        return kExitRefused;
    }
    // Tested ahead of the solver so that the message can give both counts. The mats' response has
    // one column, so they need exactly one pipe.
    if (slab.flowPerPa.size() != request.pipes->branches.size()) {
        err << prefix << "pipes.branches: give a pipe for each pit (" << slab.flowPerPa.size() << " pits, "
            << request.pipes->branches.size() << " pipes)\n";
        return kExitRefused;
    }
    InstalledResult result;
    result.point = solveInstalledSystem(slab, curve, *request.pipes);
    if (!result.point.solved) {
        err << prefix << "--fan " << *request.fanCurve << ": " << result.point.why << "\n";
        return kExitRefused;
    }
    // The solver works in double but the request takes floats, so the run is made at the nearest
    // float to each solved suction.
    std::vector<float> suctions;
    for (double s : result.point.suctionPa) suctions.push_back(static_cast<float>(s));
    BatchRequest operating;
    if (!requestAtSuctions(request, suctions, operating, problem)) {
        err << prefix << problem << "\n";
        return kExitRefused;
    }
    // The solved suctions already contain the fan's effect, so the run takes them as plain inputs.
    operating.fanCurve.reset();
    // Power is optional in a fan curve; without it `hasPower` stays false and both outputs skip
    // the cost. It is read at the whole flow, which is what passes through the fan.
    if (!curve.power.empty()) {
        result.hasPower = true;
        result.pricePerKWh = request.pricePerKWh ? request.pricePerKWh->exact : kDefaultPricePerKWh;
        result.cost = runningCost(fanPowerAt(curve.power, result.point.fanFlowCm3s), result.pricePerKWh);
    }
    // The summary is caught in a string because the JSON form has to be reopened before it is
    // shown. Errors still go straight to `err`, and a run that fails writes nothing to `out`.
    std::ostringstream printed;
    BatchSession atPoint = session;
    // Points into the local `result`, so it is valid only during this call.
    atPoint.installed = &result.point;
    const int status = runModelRequest(operating, printed, err, atPoint);
    if (status != kExitDone) return status;
    std::string text = printed.str();
    if (request.json) {
        // The last brace closes the summary's object. Cutting there and closing it again puts the
        // new member inside: {"a":1} becomes {"a":1,"installed":{...}}, still one object on
        // output.
        const std::size_t brace = text.rfind('}');
        text = text.substr(0, brace) + ",\"installed\":" + jsonOutput(installedJson(result)) + "}\n";
    } else {
        text += installedSummaryText(result, request.model);
    }
    out << text;
    return kExitDone;
}

}  // namespace radon
