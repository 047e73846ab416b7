/*
 * Turns a request for a pit or mat model into a run, into the figures a study table needs, or back
 * into a case file. Figures and case file both settle the inputs first, by loading them and then
 * laying the options over them, and stop with the reason if that fails. A run inside a study goes
 * through the same entry point as a single run, but with a private copy of the session and with
 * its text captured.
 */
#include "batch/case_run.h"

#include <algorithm>
#include <sstream>

#include "batch/mat_batch.h"
#include "batch/pit_batch.h"
#include "batch/run_size.h"
#include "model/mat_grid.h"
#include "model/pit_grid.h"

namespace radon {

namespace {

// The load must come first, because the options change what it filled in; when it fails, they are
// never applied and its reason stands in the problem.
bool settledPitInputs(const BatchRequest& request, PitInputs& inputs, std::string& problem) {
    return loadPitInputs(request, inputs, problem) && applyPitOptions(request, inputs, problem);
}

// Unlike the pit options, the mat options report no failure here, so only the load can refuse.
bool settledMatInputs(const BatchRequest& request, MatInputs& inputs, std::string& problem) {
    if (!loadMatInputs(request, inputs, problem)) return false;
    applyMatOptions(request, inputs);
    return true;
}

// The line of a message after "radon-model pit: ", without its line end.
std::string messageLine(const std::string& err) {
    // Only the first line is kept, and the prefix is cut just when the line starts with the
    // program's name: "radon-model pit: too wide" becomes "too wide", while "slab: too wide" stays
    // whole.
    std::string line = err.substr(0, err.find('\n'));
    if (const std::size_t colon = line.find(": ");
        line.rfind("radon-model ", 0) == 0 && colon != std::string::npos)
        line.erase(0, colon + 2);
    return line;
}

}  // namespace

int runModelRequest(const BatchRequest& request, std::ostream& out, std::ostream& err,
                    const BatchSession& session) {
    if (request.model == BatchModel::Pit) return runPitBatch(request, out, err, session);
    return runMatBatch(request, out, err, session);
}

// The facts are written only after the inputs settle, so a false return leaves them as the caller
// passed them.
bool caseFacts(const BatchRequest& request, CaseFacts& facts, std::string& problem) {
    if (request.model == BatchModel::Pit) {
        PitInputs inputs;
        if (!settledPitInputs(request, inputs, problem)) return false;
        facts.slabAreaFt2 = static_cast<double>(inputs.slabLength) * inputs.slabWidth;
        const int points = activeSuctionPoints(inputs);
        // The search stops at the active points, so a pressure stored beyond them cannot become
        // the reported suction.
        facts.suctionPa =
            *std::max_element(inputs.appliedPressure.begin(), inputs.appliedPressure.begin() + points);
        const PitGrid grid = setUpPitGrid(inputs);
        facts.cells = grid.cellCount;
        facts.memoryBytes =
            runMemoryBytes({static_cast<double>(grid.depthCells), static_cast<double>(grid.widthCells),
                            static_cast<double>(grid.lengthCells)},
                           request.solver);
        return true;
    }
    MatInputs inputs;
    if (!settledMatInputs(request, inputs, problem)) return false;
    facts.slabAreaFt2 = static_cast<double>(inputs.slabLength) * inputs.slabWidth;
    facts.suctionPa = inputs.pressure;
    const MatGrid grid = matGridOf(inputs);
    // The product is formed in double and only then cut to a whole count.
    facts.cells = static_cast<long long>(static_cast<double>(grid.nDepth) * grid.nWidth * grid.nLength);
    facts.memoryBytes = runMemoryBytes({grid.nDepth, grid.nWidth, grid.nLength}, request.solver);
    return true;
}

bool settledCaseJson(const BatchRequest& request, CaseJson& json, std::string& problem) {
    if (request.model == BatchModel::Pit) {
        PitInputs inputs;
        if (!settledPitInputs(request, inputs, problem)) return false;
        json = pitCaseJson(inputs);
    } else {
        MatInputs inputs;
        if (!settledMatInputs(request, inputs, problem)) return false;
        json = matCaseJson(inputs);
    }
    // The exact solver is the default, so only the converged one is written.
    if (request.solver == BatchSolver::Converged) json["solver"] = "converged";
    if (request.cellCm) json["grid"]["cell_cm"] = request.cellCm->exact;
    if (request.refine) json["grid"]["refine"] = true;
    // The building's fields as the case gave them, into the objects they belong to.
    const CaseJson building =
        request.buildingJson.empty() ? CaseJson::object() : CaseJson::parse(request.buildingJson);
    // Slab and soil are merged field by field, because assigning the whole object would drop the
    // model's own fields, such as the slab's length; a field present in both takes the building's
    // value.
    for (const auto& [name, value] : building.items()) {
        if (name == "slab" || name == "soil") {
            for (const auto& [inner, given] : value.items()) json[name][inner] = given;
        } else {
            json[name] = value;
        }
    }
    // Written after the building's fields, so the request's pipes and criterion win over entries
    // of the same name.
    if (request.pipes) json["pipes"] = pipesCaseJson(*request.pipes);
    if (request.criterionPa) json["criterion_pa"] = request.criterionPa->exact;
    return true;
}

CaseResult runCaseQuietly(const BatchRequest& request, const BatchSession& session) {
    CaseResult result;
    // The caller's session stays unchanged; the copy points into the local result, so those
    // pointers serve only for the run below.
    BatchSession quiet = session;
    quiet.showProgress = false;
    quiet.result = &result.summary;
    quiet.stageOutputs = nullptr;
    quiet.fanPoint = nullptr;
    quiet.ending = &result.ending;
    std::ostringstream out, err;
    result.status = runModelRequest(request, out, err, quiet);
    // The ending starts as Failed, so a finished run has to set it to Done here.
    if (result.status == kExitDone) result.ending = RunEnding::Done;
    if (result.status != kExitDone) result.message = messageLine(err.str());
    return result;
}

}  // namespace radon
