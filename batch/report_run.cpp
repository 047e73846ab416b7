#include "batch/report_run.h"

#include <filesystem>
#include <optional>

#include "batch/case_run.h"
#include "batch/fan_run.h"
#include "batch/report.h"
#include "batch/report_pdf.h"
#include "batch/scratch_directory.h"
#include "batch/study_file.h"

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

// The fan's operating point on the case, for the fan chart: the same runs give the same bits.
bool fanFacts(const BatchRequest& request, const std::string& curveFile, const BatchSession& session,
              std::optional<FanReportFacts>& facts, std::string& problem) {
    FanCurve curve;
    if (!readFanCurve(curveFile, curve, problem)) return false;
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        problem = "no directory for the fan's runs";
        return false;
    }
    const FanCase fan = runFanCase(request, curve, scratch.path().string(), quietSession(session));
    facts =
        FanReportFacts{curveFile, fan.point, fan.operatingRun.summary.flows, curve, slabFlowPerPaCm3s(fan)};
    return true;
}

}  // namespace

int runWithReport(const BatchRequest& request, const std::string& reportFile,
                  const std::function<int(const BatchSession&)>& run, std::ostream& err,
                  const BatchSession& session) {
    const std::string command = modelName(request.model);
    if (const std::string pdf = pdfReportProblem(reportFile); !pdf.empty()) return failed(err, command, pdf);
    RunReportFacts facts;
    BatchSession reported = session;
    reported.result = &facts.summary;
    reported.map = &facts.map;
    const int status = run(reported);
    if (status != kExitDone) return status;
    facts.caseName = request.caseName ? *request.caseName : command + " model, " + facts.map.suctionName;
    facts.project = request.project;
    std::string problem;
    if (request.fanCurve) {
        // The operating point again (the same runs give the same bits), for its figures.
        FanCurve curve;
        const ScratchDirectory scratch;
        if (!readFanCurve(*request.fanCurve, curve, problem) || scratch.path().empty())
            return failed(err, command, problem.empty() ? "no directory for the fan's runs" : problem);
        const FanCase fan = runFanCase(request, curve, scratch.path().string(), quietSession(session));
        facts.summary = fan.operatingRun.summary;
        facts.fan = FanReportFacts{*request.fanCurve, fan.point, fan.operatingRun.summary.flows, curve,
                                   slabFlowPerPaCm3s(fan)};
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
    if (const std::string pdf = pdfReportProblem(reportFile); !pdf.empty()) return failed(err, "study", pdf);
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
    facts.project = parsed.request.project;
    if (json && json->is_object() &&
        !readReportProject(json->value("base", CaseJson::object()), facts.project, problem))
        return failed(err, "study", problem);
    if (json && json->is_object() && json->contains("note") && (*json)["note"].is_string() &&
        !facts.project.note)
        facts.project.note = (*json)["note"].get<std::string>();
    const ScratchDirectory scratch;
    if (scratch.path().empty()) return failed(err, "study", "no directory for the runs of the best cases");
    for (long long number : studyCasesToShow(*table, parsed.study.target, kStudyMapsShown)) {
        const StudyCase& c = study.cases.at(static_cast<std::size_t>(number - 1));
        BatchRequest request;
        if (!caseToRequest(c.json, request, problem)) return failed(err, "study", problem);
        request.outDir = scratch.path().string();
        request.caseName = "case " + std::to_string(number);
        RunReportFacts run;
        run.caseName = *request.caseName;
        BatchSession quiet = quietSession(session);
        quiet.map = &run.map;
        const CaseResult result = runCaseQuietly(request, quiet);
        if (result.status != kExitDone)
            return failed(err, "study", "case " + std::to_string(number) + ": " + result.message);
        run.summary = result.summary;
        if (!settledCaseJson(request, run.inputs, problem)) return failed(err, "study", problem);
        if (parsed.request.fanCurve &&
            !fanFacts(request, *parsed.request.fanCurve, session, run.fan, problem))
            return failed(err, "study", "case " + std::to_string(number) + ": " + problem);
        facts.shown.emplace_back(number, run);
    }
    if (!writeStudyReport(reportFile, facts, problem)) return failed(err, "study", problem);
    return kExitDone;
}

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
    for (auto member : {&ReportProject::client, &ReportProject::address, &ReportProject::date,
                        &ReportProject::author, &ReportProject::note})
        if (!(given.*member)) given.*member = more.*member;
    return given;
}

}  // namespace radon
