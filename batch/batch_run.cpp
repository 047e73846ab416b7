#include "batch/batch_run.h"

#include <filesystem>

#include "batch/batch_options.h"
#include "batch/calibration.h"
#include "batch/case_file.h"
#include "batch/case_run.h"
#include "batch/fan_run.h"
#include "batch/layout_run.h"
#include "batch/report_run.h"
#include "batch/shown_text.h"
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
    if (request.layoutFile) {
        // The plan goes first: a wrong slab or a pit in the wrong place shows before the run.
        std::string problem;
        if (!drawLayout(request, std::nullopt, *request.layoutFile, problem)) {
            err << "radon-model " << modelName(request.model) << ": --layout " << problem << "\n";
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

int runCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
               const BatchSession& session) {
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
        case BatchTask::Layout:
            return runLayoutCommand(parsed.files[0], parsed.request, parsed.calibrate.testFile, out, err);
        case BatchTask::Model:
            break;
    }
    if (parsed.report) return runWithReportCommand(parsed.request, *parsed.report, out, err, session);
    return runModel(parsed.request, out, err, session);
}

}  // namespace

int runBatch(std::vector<std::string> args, std::ostream& out, std::ostream& err,
             const BatchSession& session) {
    // Names and values from files reach the terminal in summaries and messages: whatever is
    // printed shows its control characters as \xNN.
    const ParsedCommandLine parsed = parseBatchArguments(args);
    ShownTextStream shownOut(out, parsed.request.json ? ShownText::Json : ShownText::Plain);
    ShownTextStream shownErr(err);
    const int status = runCommand(parsed, shownOut, shownErr, session);
    shownOut.flush();
    shownErr.flush();
    return status;
}

}  // namespace radon
