/*
 * Ends a finished run by turning its pressure map and summary into the requested outputs, ordered
 * so that a failure can still leave nothing behind. The map picture and the session's further
 * outputs are staged through the RunOutput, then cancellation is checked one last time, and only
 * then does commit put the files in place. The session's result and map and the printed summary
 * follow a successful commit, so an early return touches none of them.
 */
#include "batch/batch_finish.h"

#include "batch/criterion.h"
#include "picture/picture_png.h"

namespace radon {

namespace {

// The map with a title that names the case and a subtitle with the run's flow and efficiency.
PressureMapData titledMap(const PressureMapData& map, const BatchRequest& request,
                          const RunSummary& summary) {
    PressureMapData titled = map;
    const bool pit = summary.model == BatchModel::Pit;
    const std::size_t marks = map.suction.size();
    titled.suctionName = pit ? (marks == 1 ? "pit" : "pits") : (marks == 1 ? "mat" : "mats");
    // Built after suctionName is set: without a case name, a run with two pits is called "2 pits".
    const std::string name =
        request.caseName ? *request.caseName : std::to_string(marks) + " " + titled.suctionName;
    titled.title = mapTitle(pit ? "Pit" : "Mat", name);
    titled.subtitle = mapSubtitle(summary.flows.flowOut, summary.flows.efficiency);
    return titled;
}

}  // namespace

int finishBatchRun(RunOutput& output, const std::vector<std::string>& dataFileNames,
                   const BatchRequest& request, const PressureMapData& map, const RunSummary& summary,
                   std::ostream& out, BatchMessages& messages, const BatchSession& session) {
    const PressureMapData titled = titledMap(map, request, summary);
    // A copy, since the caller's summary is const; the printed summary and session.result both
    // come from it, criterion figures included.
    RunSummary counted = summary;
    if (request.criterionPa) {
        counted.criterionPa = request.criterionPa->value;
        counted.criterionEfficiency =
            summary.fine ? static_cast<float>(areaShareAtCriterion(map, request.criterionPa->value))
                         : efficiencyAtCriterion(map, request.criterionPa->value);
    }
    if (request.mapFile) {
        const std::filesystem::path temporary = output.temporaryFor(*request.mapFile);
        if (!writeRgbPng(renderPressureMap(titled), temporary).written())
            return messages.failed("--map " + *request.mapFile +
                                   ": the map could not be written; no files written");
    }
    if (session.stageOutputs) {
        std::string problem;
        if (!session.stageOutputs(output, {request, counted, titled, session.fanPoint, session.installed},
                                  problem))
            return messages.failed(problem + "; no files written");
    }
    // Past this point the run is kept: a Ctrl+C now would come after the last moment to stop.
    if (cancelled(session)) return messages.interrupted();
    // With keepDataFiles off, commit gets an empty list in place of the data files' names.
    if (!output.commit(session.keepDataFiles ? dataFileNames : std::vector<std::string>{}))
        return messages.failed(output.problem() + "; no files written");
    if (session.ending != nullptr) *session.ending = RunEnding::Done;
    if (session.result != nullptr) *session.result = counted;
    if (session.map != nullptr) *session.map = titled;
    out << (request.json ? summaryJson(counted) : summaryText(counted));
    return kExitDone;
}

}  // namespace radon
