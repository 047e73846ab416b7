#include "batch/report_run.h"

#include "batch/case_run.h"
#include "batch/report.h"
#include "batch/run_output.h"
#include "batch/scratch_directory.h"

namespace radon {

namespace {

constexpr std::size_t kStudyMapsShown = 3;

const char* modelName(BatchModel model) {
    return model == BatchModel::Pit ? "pit" : "mat";
}

// A run without files of its own, for its figures and map.
BatchSession quietSession(const BatchSession& session) {
    BatchSession quiet;
    quiet.cancel = session.cancel;
    quiet.keepDataFiles = false;
    return quiet;
}

bool reportProblem(std::string& problem, const std::string& why) {
    problem = "--report " + why;
    return false;
}

}  // namespace

int runWithReport(const BatchRequest& request, const std::string& reportFile,
                  const std::function<int(const BatchSession&)>& run, const BatchSession& session) {
    BatchSession reported = session;
    reported.stageOutputs = [&request, &reportFile, earlier = session.stageOutputs](
                                RunOutput& output, const FinishedRun& finished, std::string& problem) {
        if (earlier && !earlier(output, finished, problem)) return false;
        RunReportFacts facts;
        facts.summary = finished.summary;
        facts.map = finished.map;
        facts.caseName = request.caseName
                             ? *request.caseName
                             : std::string(modelName(request.model)) + " model, " + facts.map.suctionName;
        // With a fan, the run finished is the one at the operating suction: its inputs are the
        // report's.
        std::string why;
        if (!settledCaseJson(finished.request, facts.inputs, why)) return reportProblem(problem, why);
        if (request.fanCurve && finished.fanPoint != nullptr)
            facts.fan = FanReportFacts{*request.fanCurve, *finished.fanPoint, finished.summary.flows};
        const std::filesystem::path temporary = output.temporaryFor(reportFile);
        if (temporary.empty()) return reportProblem(problem, reportFile + ": cannot be written");
        if (!writeRunReport(temporary, facts, why))
            return reportProblem(problem, reportFile + ": cannot be written");
        return true;
    };
    return run(reported);
}

StudyOutputs studyReportOutput(const std::string& studyFile, const std::string& reportFile,
                               const std::optional<OptionNumber>& target, const BatchSession& session) {
    return [=](RunOutput& output, const Study& study, const CaseJson& table, std::string& problem) {
        StudyReportFacts facts;
        facts.studyFile = studyFile;
        facts.table = table;
        facts.target = target;
        const ScratchDirectory scratch;
        if (scratch.path().empty())
            return reportProblem(problem, reportFile + ": no directory for the runs of the best cases");
        for (long long number : studyCasesToShow(table, target, kStudyMapsShown)) {
            const StudyCase& c = study.cases.at(static_cast<std::size_t>(number - 1));
            BatchRequest request;
            std::string why;
            if (!caseToRequest(c.json, request, why)) return reportProblem(problem, why);
            request.outDir = scratch.path().string();
            request.caseName = "case " + std::to_string(number);
            RunReportFacts run;
            run.caseName = *request.caseName;
            BatchSession quiet = quietSession(session);
            quiet.map = &run.map;
            const CaseResult result = runCaseQuietly(request, quiet);
            if (result.status != kExitDone)
                return reportProblem(problem, "case " + std::to_string(number) + ": " + result.message);
            run.summary = result.summary;
            if (!settledCaseJson(request, run.inputs, why)) return reportProblem(problem, why);
            facts.shown.emplace_back(number, run);
        }
        const std::filesystem::path temporary = output.temporaryFor(reportFile);
        std::string why;
        if (temporary.empty() || !writeStudyReport(temporary, facts, why))
            return reportProblem(problem, reportFile + ": cannot be written");
        return true;
    };
}

}  // namespace radon
