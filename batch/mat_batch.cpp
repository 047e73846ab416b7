/*
 * Runs one mat analysis from the command line, taking a request to result files and a printed
 * summary. The inputs start from defaults or a record file, take the typed options on top, and
 * then pass a series of refusals ordered so that a refused request returns before the output
 * folder is prepared. A request with its own cell size or refinement leaves for the fine-grid run;
 * the rest go through analyseMats, whose callbacks drive the progress line and may swap in the
 * converged solver. Result files are written to the run's own file set first, and finishBatchRun
 * is reached only once they are all stored.
 */
#include "batch/mat_batch.h"

#include <cmath>
#include <optional>

#include "batch/batch_finish.h"
#include "batch/converged_batch.h"
#include "batch/fine_batch.h"
#include "batch/memory_limit.h"
#include "batch/progress_line.h"
#include "batch/record_file.h"
#include "batch/run_size.h"
#include "batch/typed_number.h"
#include "model/mat_analysis.h"
#include "model/mat_model.h"
#include "model/mat_rule_text.h"
#include "model/mat_run_check.h"
#include "model/plain_number.h"
#include "records/mat_grid_record.h"
#include "records/mat_inputs_record.h"
#include "records/mat_run_files.h"
#include "solver/relaxation.h"

namespace radon {

namespace {

std::string refusalLine(const MatRunRefusal& refusal) {
    return "There has been an error detected: " + matRunRefusalText(refusal);
}

// MATSIM runs a negative pressure (an overpressure) or permeability for one sweep with positive
// flows; neither is a suction design, so the batch tool refuses them. A value is named as typed
// when it was given as an option, as stored when it came from the defaults or a file.
std::optional<std::string> negativeInputProblem(const BatchRequest& request, const MatInputs& inputs) {
    // The inputs already hold the options' values, so it is the presence of the option, not a
    // difference in value, that decides which wording is used.
    const auto named = [](const std::optional<OptionNumber>& option, float value, const char* unit) {
        return option ? numberWithUnit(*option, unit) : plainNumber(value) + " " + unit;
    };
    // With both values negative only the pressure is reported. Zero passes both tests here.
    if (inputs.pressure < 0) {
        return "pressure " + named(request.pressure, inputs.pressure, "Pa") +
               " is an overpressure: the mat model analyses a suction, a pressure above 0 Pa";
    }
    if (inputs.permeability < 0) {
        return "permeability " + named(request.permeability, inputs.permeability, "cm2") +
               " is negative: a soil's permeability is above 0 cm2";
    }
    return std::nullopt;
}

// The cast drops any fraction, towards zero: 7.0 gives 7, and 7.9 would give 7 too.
int whole(float value) {
    return static_cast<int>(value);
}

// Width runs down the rows and length along the columns, and the suction rectangles are given in
// the same order, the j range before the k range.
PressureMapData matMapData(const MatInputs& inputs, const PressureField& field) {
    PressureMapData map;
    map.title = "MATSIM: pressure under the slab";
    map.cellSize = inputs.matWidth;
    map.rows = field.width();
    map.columns = field.length();
    // The field counts from 1 while the map's list counts from 0, filled row by row from layer 1.
    // With 3 columns, the cell j = 2, k = 1 lands at index (2 - 1) x 3 + (1 - 1) = 3, so swapping
    // the loops would transpose the map.
    for (int j = 1; j <= map.rows; ++j)
        for (int k = 1; k <= map.columns; ++k) map.pressure.push_back(field.at(1, j, k));
    for (const MatCells& mat : matRunGrid(inputs, field).mats)
        map.suction.push_back({whole(mat.jFirst), whole(mat.jLast), whole(mat.kFirst), whole(mat.kLast)});
    map.slabLengthFt = std::fabs(inputs.slabLength);
    map.slabWidthFt = std::fabs(inputs.slabWidth);
    return map;
}

}  // namespace

// Without --from the defaults stand as they are. When the record cannot be read, the inputs are
// left at the defaults and the problem names the option and its path.
bool loadMatInputs(const BatchRequest& request, MatInputs& inputs, std::string& problem) {
    inputs = defaultMatInputs();
    if (!request.from) return true;
    std::optional<MatInputs> record;
    // The lambda moves the parsed record out to the local variable and reports whether there was
    // one, so the dereference after the check relies on a true result meaning that the lambda
    // succeeded.
    const bool read = readRecordFile(
        *request.from, "MATSIM.TMP", "the 12 numbers of a MATSIM.TMP inputs record",
        [&](DataFiles& files) { return (record = readMatInputs(files)).has_value(); }, problem);
    if (!read) {
        problem = "--from " + *request.from + ": " + problem;
        return false;
    }
    inputs = *record;
    return true;
}

// Must follow loadMatInputs, which overwrites the whole structure and would undo the options.
void applyMatOptions(const BatchRequest& request, MatInputs& inputs) {
    const auto take = [](const std::optional<OptionNumber>& option, float& field) {
        if (option) field = option->value;
    };
    take(request.slabLength, inputs.slabLength);
    take(request.slabWidth, inputs.slabWidth);
    take(request.permeability, inputs.permeability);
    take(request.pressure, inputs.pressure);
    take(request.matWidth, inputs.matWidth);
    // Mats are replaced as a set, never merged: with no mat typed, those of the defaults or the
    // record stay. With two typed over a record of three, the count becomes 2 and the fills clear
    // the third one's numbers.
    if (request.mats.empty()) return;
    inputs.matCount = static_cast<float>(request.mats.size());
    inputs.matPosition.fill(0);
    inputs.matLength.fill(0);
    inputs.matDistance.fill(0);
    for (std::size_t m = 0; m < request.mats.size(); ++m) {
        inputs.matPosition[m] = request.mats[m].position.value;
        inputs.matLength[m] = request.mats[m].length.value;
        inputs.matDistance[m] = request.mats[m].distance.value;
    }
}

int runMatBatch(const BatchRequest& request, std::ostream& out, std::ostream& err,
                const BatchSession& session) {
    BatchMessages messages(err, commandName(request), session.ending);
    MatInputs given;
    std::string problem;
    if (!loadMatInputs(request, given, problem)) return messages.failed(problem);
    applyMatOptions(request, given);
    if (const std::string building = buildingGridProblem(request); !building.empty())
        return messages.refused(building);
    if (const std::optional<std::string> negative = negativeInputProblem(request, given))
        return messages.refused(*negative);
    // Asking for a large run lifts only this range check; the negative-input refusal above and the
    // rule and memory checks below still apply.
    if (!request.large) {
        if (const std::string beyond = matRunBeyondRanges(given, request.solver); !beyond.empty())
            return messages.refused(beyond);
    }
    // The rules are tested here because this path returns before analyseMats, which reports them
    // for an ordinary run.
    if (request.cellCm || request.refine) {
        if (const std::optional<BrokenMatRule> broken = brokenMatRule(given))
            return messages.refused("There has been an error detected: " + matRuleText(given, *broken));
        return runFineMatBatch(request, given, out, err, session);
    }

    // A field larger than the process can have is refused before anything is made (the model's
    // own refusals of the inputs come first).
    if (!brokenMatRule(given) &&
        matRunRefusal(given, matGridOf(given), matFieldCellLimit()).problem == MatRunProblem::None) {
        // Inputs that break a rule or exceed the cell limit skip this estimate, so that
        // analyseMats gives the reason for them instead of a message about memory.
        const MatGrid grid = matGridOf(given);
        const FieldShape shape{grid.nDepth, grid.nWidth, grid.nLength};
        if (const std::string tooLarge =
                memoryProblem(runMemoryBytes(shape, request.solver), runSizeText(shape, request.solver),
                              session.memoryLimit ? *session.memoryLimit : processMemoryLimit());
            !tooLarge.empty())
            return messages.refused(tooLarge);
    }

    // Comes after the refusals above so that they leave no output behind.
    RunOutput output(request.outDir);
    if (!output.ready()) return messages.failed(output.problem());
    DataFiles& files = output.files();
    // MATSIM analyses the inputs as MATSIM.TMP holds them, so they take the same way here: into
    // the scratch directory's MATSIM.TMP and back (which is not put in place afterwards).
    if (!writeMatInputs(files, given))
        return messages.failed("the inputs could not be stored for the run; no files written");
    // From here on the analysis, the map and the converged solver use the values read back, not
    // the given ones, so that all of them describe the same stored numbers.
    const std::optional<MatInputs> read = readMatInputs(files);
    if (!read) return messages.failed("the inputs could not be read back for the run; no files written");
    const MatInputs& inputs = *read;

    // Empty until runStarting creates it, since the size note has to be printed before the
    // progress line begins. The pass callbacks and the converged solver dereference it, so they
    // depend on runStarting having been called first.
    std::optional<ProgressLine> progress;
    MatAnalysisWatch watch;
    watch.runStarting = [&](const PressureField& sized) {
        if (session.showProgress)
            messages.note(runSizeText({static_cast<double>(sized.depth()), static_cast<double>(sized.width()),
                                       static_cast<double>(sized.length())},
                                      request.solver));
        progress.emplace(err, session.showProgress);
    };
    watch.run.passStarted = [&](const FlowSummary& summary) { progress->update(summary); };
    watch.run.passSeen = [&progress] { return progress->due(); };
    watch.cancel = session.cancel;
    // Filled by the converged solver only; it stays empty for the other solver and goes into the
    // printed summary that way.
    std::optional<ConvergedRun> converged;
    if (request.solver == BatchSolver::Converged) {
        watch.solve = [&](PressureField& sized) {
            return solveMatConverged(inputs, sized, *progress, session, converged);
        };
    }
    MatGridFiles grid(files);
    PressureField field;
    const MatAnalysis analysis = analyseMats(inputs, grid, field, matFieldCellLimit(), watch);
    // The first four endings return without touching the progress line, which may not exist yet.
    // The last three go on to finish it, so they count on the run having started.
    switch (analysis.end) {
        case MatAnalysisEnd::RulesBroken:
            return messages.refused("There has been an error detected: " +
                                    matRuleText(inputs, analysis.rule));
        case MatAnalysisEnd::Refused:
            return messages.refused(refusalLine(analysis.refusal));
        case MatAnalysisEnd::GridNotWritten:
            return messages.failed("MATDIM.TMP could not be written; no files written");
        case MatAnalysisEnd::GridNotRead:
            return messages.failed("MATDIM.TMP could not be read back; no files written");
        case MatAnalysisEnd::Solved:
        case MatAnalysisEnd::Cancelled:
        case MatAnalysisEnd::FlowNotFinite:
            break;
    }
    progress->finish();
    // Tested before the summary, so that a flow that is not finite is reported as such and not as
    // an interruption.
    if (analysis.end == MatAnalysisEnd::FlowNotFinite) return messages.flowNotFinite();
    const std::optional<FlowSummary>& summary = analysis.summary;
    // The cancel flag is looked at again as well as the summary, so an interrupt that arrives
    // after the last pass still ends the run before any result file is written.
    if (!summary || cancelled(session)) return messages.interrupted();

    const MatRunFilesResult stored = writeMatRunFiles(files, field, *summary);
    if (stored != MatRunFilesResult::Stored) {
        return messages.failed(
            std::string(stored == MatRunFilesResult::PressuresNotStored ? "PRES.DAT" : "OUTP.TMP") +
            " could not be written; no files written");
    }
    const RunSummary printed{BatchModel::Mat, static_cast<long long>(field.cellCount()), *summary, converged};
    // The list leaves out MATSIM.TMP, which served only to pass the inputs through the record
    // format.
    return finishBatchRun(output, {"MATDIM.TMP", "PRES.DAT", "OUTP.TMP"}, request, matMapData(inputs, field),
                          printed, out, messages, session);
}

}  // namespace radon
