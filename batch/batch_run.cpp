#include "batch/batch_run.h"

#include <filesystem>

#include "batch/batch_options.h"
#include "batch/calibration.h"
#include "batch/case_file.h"
#include "batch/case_run.h"
#include "batch/fan_run.h"
#include "batch/report_run.h"
#include "batch/study_run.h"

namespace radon {

namespace {

const char* modelName(BatchModel model) {
    return model == BatchModel::Pit ? "pit" : "mat";
}

// A run of a model: the inputs are written as a case first when asked for (a run the model then
// refuses keeps them too), then the run as ever.
int runModel(const BatchRequest& request, std::ostream& out, std::ostream& err, const BatchSession& session) {
    if (request.saveCase) {
        CaseJson json;
        std::string problem;
        // Inputs that cannot be settled are the run's to report.
        if (settledCaseJson(request, json, problem) && !writeJsonFile(*request.saveCase, json, problem)) {
            err << "radon-model " << modelName(request.model) << ": --save-case " << problem << "\n";
            return kExitRefused;
        }
    }
    if (request.fanCurve) return runWithFan(request, out, err, session);
    return runModelRequest(request, out, err, session);
}

// --report and calibrate: the run as ever, then the report (batch/report_run.h).
int runWithReportCommand(const BatchRequest& request, const std::string& reportFile, std::ostream& out,
                         std::ostream& err, const BatchSession& session) {
    return runWithReport(
        request, reportFile,
        [&](const BatchSession& reported) { return runModel(request, out, err, reported); }, err, session);
}

int runStudy(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
             const BatchSession& session) {
    if (!parsed.report) return runStudyCommand(parsed, out, err, session);
    return runStudyWithReport(
        parsed, *parsed.report, [&](const BatchSession& s) { return runStudyCommand(parsed, out, err, s); },
        err, session);
}

int runCaseFile(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
                const BatchSession& session) {
    const std::string& file = parsed.files[0];
    std::string problem;
    const std::optional<CaseJson> json = readJsonFile(file, problem);
    if (!json) {
        err << "radon-model run: " << problem << "\n";
        return kExitRefused;
    }
    BatchRequest request = parsed.request;
    if (!caseToRequest(*json, request, problem)) {
        err << "radon-model run: " << file << ": " << problem << "\n";
        return kExitRefused;
    }
    request.caseName = std::filesystem::path(file).filename().string();
    if (parsed.report) return runWithReportCommand(request, *parsed.report, out, err, session);
    return runModel(request, out, err, session);
}

}  // namespace

int runBatch(std::vector<std::string> args, std::ostream& out, std::ostream& err,
             const BatchSession& session) {
    const ParsedCommandLine parsed = parseBatchArguments(args);
    switch (parsed.command) {
        case BatchCommand::Help:
            out << (parsed.helpText.empty() ? batchUsageText() : parsed.helpText);
            return kExitDone;
        case BatchCommand::Version:
            out << "radon-model " << RADON_VERSION << "\n";
            return kExitDone;
        case BatchCommand::UsageError:
            err << "radon-model: " << parsed.error << "\n"
                << batchUsageSynopsis() << "Run 'radon-model --help' for the options.\n";
            return kExitUsage;
        case BatchCommand::Run:
            break;
    }
    switch (parsed.task) {
        case BatchTask::Case:
            return runCaseFile(parsed, out, err, session);
        case BatchTask::Study:
            return runStudy(parsed, out, err, session);
        case BatchTask::Calibrate:
            return runCalibrate(calibrateRequestOf(parsed), out, err, session);
        case BatchTask::Merge:
            return runMergeCommand(parsed, out, err);
        case BatchTask::Serve:
            if (session.serve) return session.serve(parsed, out, err, session);
            err << "radon-model serve: this program was built without the web server\n";
            return kExitRefused;
        case BatchTask::Model:
            break;
    }
    if (parsed.report) return runWithReportCommand(parsed.request, *parsed.report, out, err, session);
    return runModel(parsed.request, out, err, session);
}

}  // namespace radon
