/*
 * Adds a report to a single run or a study by staging it as one more temporary in the run's
 * RunOutput, so that it is placed or dropped with the other outputs. For a single run the work
 * hangs on the session's stageOutputs hook and uses the finished run's figures. For a study it is
 * a closure that takes the finished table and runs the cases to be shown again. Such repeat runs
 * go into a scratch directory under a quiet session. A step that fails fills the problem text and
 * returns false, which ends the report there.
 */
#include "batch/report_run.h"

#include <filesystem>
#include <optional>

#include "batch/case_run.h"
#include "batch/fan_run.h"
#include "batch/installed_run.h"
#include "batch/report.h"
#include "batch/run_output.h"
#include "batch/scratch_directory.h"
#include "batch/study_file.h"
#include "batch/study_table.h"

namespace radon {

namespace {

// Passed to studyShownCases as the number of cases to show. Each case shown is run again, and with
// a fan its fan runs come on top, so a larger number makes the report slower.
constexpr std::size_t kStudyMapsShown = 3;

const char* modelName(BatchModel model) {
    return model == BatchModel::Pit ? "pit" : "mat";
}

// A run without files of its own, for its figures and map.
BatchSession quietSession(const BatchSession& session) {
    // Starts from a default session, not a copy, so that the caller's map pointer and stageOutputs
    // hook do not reach the inner run. The cancel member is carried over so that the inner run
    // answers to the same stop as the outer one.
    BatchSession quiet;
    quiet.cancel = session.cancel;
    quiet.keepDataFiles = false;
    return quiet;
}

// Returns false so that a caller can set the text and leave in one statement: "case 2: no
// operating point" becomes "--report case 2: no operating point".
bool reportProblem(std::string& problem, const std::string& why) {
    problem = "--report " + why;
    return false;
}

// The fan's operating point on the case, for the fan chart: the same runs give the same bits. With
// the case's pipes, also the installed system's point, each pit at its own suction.
bool fanFacts(const BatchRequest& request, const std::string& curveFile, const BatchSession& session,
              std::optional<FanReportFacts>& facts, std::optional<InstalledPoint>& installed,
              std::string& problem) {
    // The reasons set in this function carry no "--report", because the caller puts the case
    // number in front and then passes them to reportProblem.
    FanCurve curve;
    if (!readFanCurve(curveFile, curve, problem)) return false;
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        problem = "no directory for the fan's runs";
        return false;
    }
    const FanCase fan = runFanCase(request, curve, scratch.path().string(), quietSession(session));
    // The facts are filled even when the fan has no operating point, so a caller has to check
    // point.meets before it uses the suction.
    facts =
        FanReportFacts{curveFile, fan.point, fan.operatingRun.summary.flows, curve, slabFlowPerPaCm3s(fan)};
    installed = fan.installed;
    return true;
}

}  // namespace

int runWithReport(const BatchRequest& request, const std::string& reportFile,
                  const std::function<int(const BatchSession&)>& run, const BatchSession& session) {
    // The hook is set on a copy, which leaves the caller's session as it was. The closure holds
    // the request and file name by reference, which works because run() is called before this
    // function returns; it must not be kept for longer.
    BatchSession reported = session;
    reported.stageOutputs = [&request, &reportFile, earlier = session.stageOutputs](
                                RunOutput& output, const FinishedRun& finished, std::string& problem) {
        // A hook that was already set goes first, and if it fails its own reason stands, without
        // the "--report" prefix.
        if (earlier && !earlier(output, finished, problem)) return false;
        RunReportFacts facts;
        facts.summary = finished.summary;
        facts.map = finished.map;
        facts.caseName = request.caseName
                             ? *request.caseName
                             : std::string(modelName(request.model)) + " model, " + facts.map.suctionName;
        facts.project = request.project;
        // With a fan, the run finished is the one at the operating suction: its inputs are the
        // report's.
        std::string why;
        if (!settledCaseJson(finished.request, facts.inputs, why)) return reportProblem(problem, why);
        if (request.fanCurve && finished.fanPoint != nullptr) {
            FanCurve curve;
            if (!readFanCurve(*request.fanCurve, curve, why)) return reportProblem(problem, why);
            // The operating point lies on the slab's line, flow = k x suction.
            const FanOperatingPoint& point = *finished.fanPoint;
            // The slope k comes from the point itself: 500 cm3/s at 25 Pa gives 20 cm3/s per Pa.
            facts.fan = FanReportFacts{*request.fanCurve, point, finished.summary.flows, curve,
                                       point.flowCm3s / point.suctionPa};
        }
        if (finished.installed != nullptr) facts.installed = *finished.installed;
        // From here the output owns the temporary: commit() renames it to the report's place, and
        // the destructor removes it if the run fails. The final name is also given to the writer,
        // since the temporary has a different one.
        const std::filesystem::path temporary = output.temporaryFor(reportFile);
        if (temporary.empty()) return reportProblem(problem, reportFile + ": cannot be written");
        if (!writeRunReport(temporary, facts, why, reportFile))
            return reportProblem(problem, reportFile + ": " + why);
        return true;
    };
    return run(reported);
}

StudyOutputs studyReportOutput(const std::string& studyFile, const std::string& reportFile,
                               const std::optional<OptionNumber>& target, const ReportProject& project,
                               const std::optional<std::string>& fanCurve, const BatchSession& session) {
    // Captures by value, since the closure is called after this function has returned and its
    // reference parameters may be gone.
    return [=](RunOutput& output, const Study& study, const CaseJson& table, std::string& problem) {
        StudyReportFacts facts;
        facts.studyFile = studyFile;
        facts.table = table;
        facts.target = target;
        facts.project = project;
        std::string why;
        if (!readReportProject(study.writtenBase, facts.project, why)) return reportProblem(problem, why);
        // The study's own note is a fallback, taken when the options and the base case have left
        // none.
        if (!facts.project.note) facts.project.note = study.note;
        // One directory serves all the shown cases: they run one after another and keep no data
        // files.
        const ScratchDirectory scratch;
        if (scratch.path().empty())
            return reportProblem(problem, reportFile + ": no directory for the runs of the best cases");
        // The cases shown are those the summary names, judged at the fan's point when there is a fan.
        for (long long number : studyShownCases(table, target, kStudyMapsShown)) {
            // Case numbers start at 1 and the vector at 0, so case 1 is cases.at(0). A number
            // outside the study makes at() throw.
            const StudyCase& c = study.cases.at(static_cast<std::size_t>(number - 1));
            BatchRequest request;
            if (!caseToRequest(c.json, request, why)) return reportProblem(problem, why);
            request.outDir = scratch.path().string();
            request.caseName = "case " + std::to_string(number);
            RunReportFacts run;
            run.caseName = *request.caseName;
            if (fanCurve) {
                // With a fan the case is shown as the fan runs it: at its operating point.
                if (!fanFacts(request, *fanCurve, session, run.fan, run.installed, why))
                    return reportProblem(problem, "case " + std::to_string(number) + ": " + why);
                // With pipes each pit takes the suction that reaches it, not the fan's.
                std::vector<float> suctions;
                if (run.installed)
                    for (double s : run.installed->suctionPa) suctions.push_back(static_cast<float>(s));
                BatchRequest atPoint;
                // The test of meets comes first, so no request is built from the suction of a
                // point that was not met. With pipes the request takes one suction per pit,
                // otherwise the fan's single suction for all.
                const bool placed =
                    run.fan->point.meets &&
                    (run.installed ? requestAtSuctions(request, suctions, atPoint, why)
                                   : requestAtSuction(request, static_cast<float>(run.fan->point.suctionPa),
                                                      atPoint, why));
                if (!placed)
                    return reportProblem(problem, "case " + std::to_string(number) + ": no operating point");
                // The suction is now fixed in the request. Without the curve, the run below and
                // the settled inputs describe a plain case at that suction.
                atPoint.fanCurve.reset();
                request = atPoint;
            }
            BatchSession quiet = quietSession(session);
            // The run writes its map straight into run.map, so this has to be set before the call.
            // The finished facts are copied into the list only after the summary and inputs are in
            // too.
            quiet.map = &run.map;
            const CaseResult result = runCaseQuietly(request, quiet);
            if (result.status != kExitDone)
                return reportProblem(problem, "case " + std::to_string(number) + ": " + result.message);
            run.summary = result.summary;
            if (!settledCaseJson(request, run.inputs, why)) return reportProblem(problem, why);
            facts.shown.emplace_back(number, run);
        }
        const std::filesystem::path temporary = output.temporaryFor(reportFile);
        if (temporary.empty()) return reportProblem(problem, reportFile + ": cannot be written");
        if (!writeStudyReport(temporary, facts, why, reportFile))
            return reportProblem(problem, reportFile + ": " + why);
        return true;
    };
}

// On failure the facts may be partly filled, so use them only when this returns true. The project,
// fan and installed facts are left as the caller set them.
bool runCaseForReport(const CaseJson& json, const std::string& name, BatchSolver solver,
                      const BatchSession& session, RunReportFacts& facts, std::string& problem) {
    BatchRequest request;
    if (!caseToRequest(json, request, problem)) return false;
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        problem = "no directory for the run";
        return false;
    }
    request.outDir = scratch.path().string();
    request.caseName = name;
    request.solver = solver;
    BatchSession quiet = quietSession(session);
    quiet.map = &facts.map;
    const CaseResult result = runCaseQuietly(request, quiet);
    if (result.status != kExitDone) {
        problem = result.message;
        return false;
    }
    facts.caseName = name;
    facts.summary = result.summary;
    return settledCaseJson(request, facts.inputs, problem);
}

ReportProject projectWith(ReportProject given, const ReportProject& more) {
    // The loop goes over pointers to members, so the members listed must share one type, and a new
    // project member is merged only once it is added here. If both name a client and only `more`
    // has a date, the result keeps the client of `given` and takes that date.
    for (auto member : {&ReportProject::client, &ReportProject::address, &ReportProject::date,
                        &ReportProject::author, &ReportProject::note})
        if (!(given.*member)) given.*member = more.*member;
    return given;
}

}  // namespace radon
