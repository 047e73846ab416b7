/*
 * Carries one command line from its arguments to an exit status. Help, version and usage errors
 * are answered at once; any other command first claims its output places and is then dispatched by
 * task. Plain runs, case files and runs with a report all end in runModel, which picks the fan run
 * or the simple one. The session travels down by const reference, and runModel copies it to chain
 * one more output hook, so a report and a saved case are staged together with the run's files.
 */
#include "batch/batch_run.h"

#include <filesystem>

#include "batch/batch_options.h"
#include "batch/calibration.h"
#include "batch/case_file.h"
#include "batch/case_run.h"
#include "batch/fan_run.h"
#include "batch/layout_run.h"
#include "batch/output_plan.h"
#include "batch/report_pdf.h"
#include "batch/report_run.h"
#include "batch/run_output.h"
#include "batch/shown_text.h"
#include "batch/study_run.h"

namespace radon {

namespace {

const char* modelName(BatchModel model) {
    return model == BatchModel::Pit ? "pit" : "mat";
}

// A run of a model: the inputs as given are saved as a case when asked for, put in place with the
// run's files (a run refused or failed saves nothing).
int runModel(const BatchRequest& request, std::ostream& out, std::ostream& err, const BatchSession& session) {
    // A copy, since the caller's session is const and the hook added below belongs to this run
    // alone.
    BatchSession saving = session;
    CaseJson json;
    std::string problem;
    // Inputs that cannot be settled are the run's to report.
    if (request.saveCase && settledCaseJson(request, json, problem)) {
        // The hook owns its data: the earlier hook, the file name and the JSON text are captured
        // by value. The text is made now, before the run, so the file holds the inputs as settled
        // here, whatever the run does later.
        saving.stageOutputs = [earlier = session.stageOutputs, file = *request.saveCase,
                               text = jsonOutput(json, 2) + "\n"](RunOutput& output, const FinishedRun& run,
                                                                  std::string& why) {
            // A hook already in the session, such as a report's, goes first. When it fails, its
            // own reason is passed on as it stands and the case is not staged.
            if (earlier && !earlier(output, run, why)) return false;
            if (output.stageText(file, text, why)) return true;
            why = "--save-case " + why;
            return false;
        };
    }
    // The plan is drawn directly, not through the staging hook, so nothing here takes it back if
    // the run is refused afterwards.
    if (request.layoutFile) {
        // The plan goes first: a wrong slab or a pit in the wrong place shows before the run.
        std::string problem;
        if (!drawLayout(request, std::nullopt, *request.layoutFile, problem)) {
            err << "radon-model " << commandName(request) << ": --layout " << problem << "\n";
            return kExitRefused;
        }
    }
    // Both calls must get the copy: with the original session the run would succeed but
    // --save-case would write nothing.
    if (request.fanCurve) return runWithFan(request, out, err, saving);
    return runModelRequest(request, out, err, saving);
}

// Names the command for messages printed before a request has its own command name: a case file is
// "run" here, while request.command is set later, in runCaseFile. The switch has no default, so a
// compiler that checks enum switches can point out a task added without a name.
const char* commandName(const ParsedCommandLine& parsed) {
    switch (parsed.task) {
        case BatchTask::Case:
            return "run";
        case BatchTask::Study:
            return "study";
        case BatchTask::Merge:
            return "merge";
        case BatchTask::Calibrate:
            return "calibrate";
        case BatchTask::Serve:
            return "serve";
        case BatchTask::Layout:
            return "layout";
        case BatchTask::Model:
            break;
    }
    return modelName(parsed.request.model);
}

// --report: the run as ever, its report put in place with its files (batch/report_run.h).
int runWithReportCommand(const BatchRequest& request, const std::string& reportFile, std::ostream& out,
                         std::ostream& err, const BatchSession& session) {
    // The run is handed over as a callback so that it can be given a session extended for the
    // report. It must pass on that session, not the outer one; runModel then chains --save-case
    // behind whatever hook it finds there. The lambda refers to this call's arguments and must not
    // be kept beyond it.
    return runWithReport(
        request, reportFile,
        [&](const BatchSession& reported) { return runModel(request, out, err, reported); }, session);
}

int runStudy(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
             const BatchSession& session) {
    if (!parsed.report) return runStudyCommand(parsed, out, err, session);
    // Needs at least one entry in parsed.files, which is not checked here.
    return runStudyCommand(parsed, out, err, session,
                           studyReportOutput(parsed.files[0], *parsed.report, parsed.study.target,
                                             parsed.request.project, parsed.request.fanCurve, session));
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
    // The request starts as a copy of the command line's, so the case is laid over the options
    // already given and flags such as solverGiven can tell which of them win.
    BatchRequest request = parsed.request;
    if (!caseToRequest(*json, request, problem)) {
        err << "radon-model run: " << file << ": " << problem << "\n";
        return kExitRefused;
    }
    // The file name without its folders: cases/house.json gives house.json.
    request.caseName = std::filesystem::path(file).filename().string();
    // From here on the messages say "run"; left empty, commandName would fall back to "pit" or
    // "mat".
    request.command = "run";
    if (parsed.report) return runWithReportCommand(request, *parsed.report, out, err, session);
    return runModel(request, out, err, session);
}

int runCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
               const BatchSession& session) {
    // These three answers return before any folder is locked, so help works even where the outputs
    // could not be written.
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
    // The outputs' places checked and their folders held for the whole run, before anything runs.
    std::vector<FolderLock> held;
    // The vector of locks is declared outside this if so that it lives until the function returns,
    // through whichever task is chosen below.
    if (std::string problem; !holdOutputs(parsed, held, problem)) {
        err << "radon-model " << commandName(parsed) << ": " << problem << "\n";
        return kExitRefused;
    }
    // A PDF needs the browser that prints it: without one nothing runs.
    if (parsed.report) {
        if (const std::string pdf = pdfReportProblem(*parsed.report); !pdf.empty()) {
            err << "radon-model " << commandName(parsed) << ": --report " << pdf << "\n";
            return kExitRefused;
        }
    }
    // Merge and layout are called without the session, so its cancel flag and hooks do not reach
    // them through these calls.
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
            // The server is a std::function that may be empty, and calling an empty one throws
            // std::bad_function_call, hence the test.
            if (session.serve) return session.serve(parsed, out, err, session);
            err << "radon-model serve: this program was built without the web server\n";
            return kExitRefused;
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
    // Parsing comes first because the --json flag decides how control characters are shown on the
    // output.
    ShownTextStream shownOut(out, parsed.request.json ? ShownText::Json : ShownText::Plain);
    ShownTextStream shownErr(err);
    // The status is held back until both wrapping streams are flushed, so their text has reached
    // the caller's streams when it reads the result.
    const int status = runCommand(parsed, shownOut, shownErr, session);
    shownOut.flush();
    shownErr.flush();
    return status;
}

}  // namespace radon
