#include "batch/report_run.h"

#include <filesystem>

#include "batch/case_run.h"
#include "batch/fan_run.h"
#include "batch/report.h"
#include "batch/scratch_directory.h"
#include "batch/study_file.h"
#include "batch/study_table.h"

namespace radon {

namespace {

constexpr std::size_t kStudyMapsShown = 3;

const char* modelName(BatchModel model) {
    return model == BatchModel::Pit ? "pit" : "mat";
}

int failed(std::ostream& err, const std::string& command, const std::string& problem) {
    err << "radon-model " << command << ": --report " << problem << "\n";
    return kExitRefused;
}

// A run without files of its own, for its figures and map.
BatchSession quietSession(const BatchSession& session) {
    BatchSession quiet;
    quiet.cancel = session.cancel;
    quiet.keepDataFiles = false;
    return quiet;
}

}  // namespace

int runWithReport(const BatchRequest& request, const std::string& reportFile,
                  const std::function<int(const BatchSession&)>& run, std::ostream& err,
                  const BatchSession& session) {
    const std::string command = modelName(request.model);
    RunReportFacts facts;
    BatchSession reported = session;
    reported.result = &facts.summary;
    reported.map = &facts.map;
    const int status = run(reported);
    if (status != kExitDone) return status;
    facts.caseName = request.caseName ? *request.caseName : command + " model, " + facts.map.suctionName;
    std::string problem;
    if (request.fanCurve) {
        // The operating point again (the same runs give the same bits), for its figures.
        FanCurve curve;
        const ScratchDirectory scratch;
        if (!readFanCurve(*request.fanCurve, curve, problem) || scratch.path().empty())
            return failed(err, command, problem.empty() ? "no directory for the fan's runs" : problem);
        const FanCase fan = runFanCase(request, curve, scratch.path().string(), quietSession(session));
        facts.summary = fan.operatingRun.summary;
        facts.fan = FanReportFacts{*request.fanCurve, fan.point, fan.operatingRun.summary.flows};
        BatchRequest atSuction;
        if (!requestAtSuction(request, static_cast<float>(fan.point.suctionPa), atSuction, problem) ||
            !settledCaseJson(atSuction, facts.inputs, problem))
            return failed(err, command, problem);
    } else if (!settledCaseJson(request, facts.inputs, problem)) {
        return failed(err, command, problem);
    }
    if (!writeRunReport(reportFile, facts, problem)) return failed(err, command, problem);
    return kExitDone;
}

int runStudyWithReport(const ParsedCommandLine& parsed, const std::string& reportFile,
                       const std::function<int(const BatchSession&)>& run, std::ostream& err,
                       const BatchSession& session) {
    // The study as it was run (its table may be written over the file).
    std::string problem;
    const std::optional<CaseJson> json = readJsonFile(parsed.files[0], problem);
    const int status = run(session);
    if (status != kExitDone) return status;
    Study study;
    if (!json || !readStudy(*json, study, problem)) return failed(err, "study", problem);
    const std::filesystem::path tableFile = std::filesystem::path(parsed.request.outDir) / "study.json";
    const std::optional<CaseJson> table = readJsonFile(tableFile, problem);
    if (!table) return failed(err, "study", problem);
    StudyReportFacts facts;
    facts.studyFile = parsed.files[0];
    facts.table = *table;
    facts.target = parsed.study.target;
    const ScratchDirectory scratch;
    if (scratch.path().empty()) return failed(err, "study", "no directory for the runs of the best cases");
    std::optional<FanCurve> curve;
    if (parsed.request.fanCurve && !readFanCurve(*parsed.request.fanCurve, curve.emplace(), problem))
        return failed(err, "study", problem);
    for (long long number : studyShownCases(*table, parsed.study.target, kStudyMapsShown)) {
        const StudyCase& c = study.cases.at(static_cast<std::size_t>(number - 1));
        BatchRequest request;
        if (!caseToRequest(c.json, request, problem)) return failed(err, "study", problem);
        request.outDir = scratch.path().string();
        request.caseName = "case " + std::to_string(number);
        RunReportFacts run;
        run.caseName = *request.caseName;
        BatchSession quiet = quietSession(session);
        if (curve) {
            // With a fan the case is shown as the fan runs it: at its operating point.
            const FanCase fan = runFanCase(request, *curve, scratch.path().string(), quiet);
            BatchRequest atPoint;
            if (!fan.point.meets ||
                !requestAtSuction(request, static_cast<float>(fan.point.suctionPa), atPoint, problem))
                return failed(err, "study", "case " + std::to_string(number) + ": no operating point");
            run.fan = FanReportFacts{*parsed.request.fanCurve, fan.point, fan.operatingRun.summary.flows};
            request = atPoint;
        }
        quiet.map = &run.map;
        const CaseResult result = runCaseQuietly(request, quiet);
        if (result.status != kExitDone)
            return failed(err, "study", "case " + std::to_string(number) + ": " + result.message);
        run.summary = result.summary;
        if (!settledCaseJson(request, run.inputs, problem)) return failed(err, "study", problem);
        facts.shown.emplace_back(number, run);
    }
    if (!writeStudyReport(reportFile, facts, problem)) return failed(err, "study", problem);
    return kExitDone;
}

}  // namespace radon
