/*
 * Runs the suction-pit model for one command, from its inputs to its output files. runPitBatch
 * loads the starting inputs, lays the options over them and checks the result, then hands a run
 * with a cell size or refinement to runFinePitBatch. Otherwise analysePit does the work and calls
 * back through a PitAnalysisWatch, whose lambdas share the output, progress and memory-refusal
 * variables of runPitBatch. The files are written only after a finished, uncancelled analysis, and
 * finishBatchRun gets the map and the summary.
 */
#include "batch/pit_batch.h"

#include <cmath>
#include <optional>

#include "batch/batch_finish.h"
#include "batch/converged_batch.h"
#include "batch/fine_batch.h"
#include "batch/memory_limit.h"
#include "batch/pit_input_ranges.h"
#include "batch/progress_line.h"
#include "batch/record_file.h"
#include "batch/run_size.h"
#include "batch/typed_number.h"
#include "model/pit_analysis.h"
#include "model/pit_refusal_text.h"
#include "model/pit_suction_place.h"
#include "model/plain_number.h"
#include "records/contour_file.h"
#include "records/run_record.h"
#include "solver/relaxation.h"

namespace radon {

namespace {

// A value to hold to the range of its input: as typed when it was given as an option
// (the entry screen checks the exact decimal), as stored when it came from the defaults or a file.
struct RangeCheck {
    // Must point at the shared constant itself, not a copy: applyPitOptions tells slab and place
    // checks apart by comparing addresses.
    const PitInputRange* input;
    int point;  // 0 for point 1; 0 for the fields of the slab and the soil
    double value;
    std::string text;
};

// Collects a check for each input while the options are being stored, so that the checking can
// wait until all values, and the slab's size with them, are in place.
class PitInputsBuilder {
  public:
    void take(const std::optional<OptionNumber>& option, float& member, const PitInputRange& input,
              int point = 0) {
        if (option) member = option->value;
        // A check is queued even without an option, so values from a file are checked too. The
        // exact number matters because the member is a float: 75.000001 would be stored as 75 and
        // slip under a limit of 75.
        checks.push_back({&input, point, option ? option->exact : static_cast<double>(member),
                          option ? numberWithUnit(*option, input.unit)
                                 : plainNumber(member) + (*input.unit ? std::string(" ") + input.unit : "")});
    }
    // Kept in the order of the take calls, which decides which of several problems is reported.
    std::vector<RangeCheck> checks;
};

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    // For "  ab " first is 2 and the last non-space is at 3, so 3 - 2 + 1 = 2 characters are kept.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The interactive program's message, and for a pit too near the edge where it lies and where it may.
std::string refusalLine(PitRefusal refusal, const PitGrid& grid) {
    std::string line = trimmed(pitRefusalText(refusal));
    if (refusal != PitRefusal::SuctionTooClose) return line;
    const SuctionPlaceText place = suctionPlaceText(grid);
    if (place.where.empty()) return line;
    line += " (" + place.where;
    if (!place.allowed.empty()) line += "; " + place.allowed;
    return line + ")";
}

PressureMapData pitMapData(const PressureField& field, const PitGrid& grid, const PitInputs& inputs) {
    PressureMapData map;
    map.title = "PITSIM: pressure under the slab";
    map.cellSize = grid.cellSize;
    map.rows = field.width();
    map.columns = field.length();
    // Cells are numbered from 1 and stored row by row from layer 1, so cell (y, x) lands at index
    // (y - 1) * columns + x - 1. A row runs along the slab's length.
    for (int y = 1; y <= map.rows; ++y)
        for (int x = 1; x <= map.columns; ++x) map.pressure.push_back(field.at(1, y, x));
    // The row and the column are each given twice, as the first and last of a span one cell wide.
    for (int i = 0; i < grid.activePoints; ++i)
        map.suction.push_back(
            {grid.suctionRow[i], grid.suctionRow[i], grid.suctionColumn[i], grid.suctionColumn[i]});
    map.slabLengthFt = std::fabs(inputs.slabLength);
    map.slabWidthFt = std::fabs(inputs.slabWidth);
    for (int i = 0; i < grid.activePoints; ++i)
        map.pits.push_back({std::fabs(inputs.suctionX[i]), std::fabs(inputs.suctionY[i])});
    return map;
}

}  // namespace

bool loadPitInputs(const BatchRequest& request, PitInputs& inputs, std::string& problem) {
    inputs = defaultPitInputs();
    if (!request.from) return true;
    std::optional<PitRunRecord> record;
    // The lambda fills record as a side effect and reports whether a whole record was read. The
    // dereference below relies on readRecordFile returning true only after that succeeded.
    const bool read = readRecordFile(
        *request.from, "SUCTPIT.TMP", "the 17 numbers of a SUCTPIT.TMP run record",
        [&](DataFiles& files) { return (record = readRunRecord(files)).has_value(); }, problem);
    if (!read) {
        problem = "--from " + *request.from + ": " + problem;
        return false;
    }
    inputs = record->inputs;
    return true;
}

bool applyPitOptions(const BatchRequest& request, PitInputs& inputs, std::string& problem) {
    PitInputsBuilder builder;
    builder.take(request.slabLength, inputs.slabLength, kSlabLengthInput);
    builder.take(request.slabWidth, inputs.slabWidth, kSlabWidthInput);
    builder.take(request.permeability, inputs.permeability, kPermeabilityInput);
    builder.take(request.pitRadius, inputs.pitRadius, kPitRadiusInput);
    // Pits given as options replace the whole set. Clearing the arrays keeps points of a loaded
    // record from surviving beside them, and the count must be set before the loop below asks for
    // the active points.
    if (!request.pits.empty()) {
        inputs.suctionCount = static_cast<float>(request.pits.size());
        inputs.suctionX.fill(0);
        inputs.suctionY.fill(0);
        inputs.appliedPressure.fill(0);
    }
    // No option sets the count directly, but it is checked here whether it came from the pits
    // given, a file or the defaults.
    builder.take(std::nullopt, inputs.suctionCount, kSuctionCountInput);
    for (int i = 0; i < activeSuctionPoints(inputs); ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // Null when no pit was given for this point; take then leaves the loaded value and only
        // queues its check.
        const PitPointOption* pit = at < request.pits.size() ? &request.pits[at] : nullptr;
        builder.take(pit ? std::optional(pit->x) : std::nullopt, inputs.suctionX[at], kSuctionXInput, i);
        builder.take(pit ? std::optional(pit->y) : std::nullopt, inputs.suctionY[at], kSuctionYInput, i);
        builder.take(pit ? std::optional(pit->pressure) : std::nullopt, inputs.appliedPressure[at],
                     kAppliedPressureInput, i);
    }
    // The inputs have already been changed by now, so a caller must not use them after a false
    // return.
    for (const RangeCheck& check : builder.checks) {
        if (check.input->range.contains(check.value)) continue;
        // The slab and the places of the pits may go beyond the entry screen's 75 ft when asked.
        const bool slab = check.input == &kSlabLengthInput || check.input == &kSlabWidthInput;
        const bool place = check.input == &kSuctionXInput || check.input == &kSuctionYInput;
        const bool aboveOnly = check.value > check.input->range.high;
        // --large lifts only the upper bound, and only for the slab and the pit places. A 100 ft
        // slab then passes, while one below the range, or a permeability above its own, is still
        // refused.
        if ((slab || place) && aboveOnly && request.large) continue;
        problem = pitRangeProblem(*check.input, check.point, check.text);
        if (slab && aboveOnly) problem += "; give --large to run a larger slab";
        return false;
    }
    // A pit off the slab is said as such, as a case file says it, not as a cell too near the edge.
    for (const RangeCheck& check : builder.checks) {
        // This pass follows the range checks, so the slab's sides compared here have already
        // passed theirs. X is held to the length and Y to the width: on a 40 by 30 ft slab a pit
        // at 35, 35 passes along the length and is refused across the width.
        const bool alongLength = check.input == &kSuctionXInput;
        if (!alongLength && check.input != &kSuctionYInput) continue;
        const float slab = alongLength ? inputs.slabLength : inputs.slabWidth;
        if (check.value >= 0 && check.value <= slab) continue;
        // Points are counted from 0 in the checks and from 1 in messages.
        problem = "point " + std::to_string(check.point + 1) + " " + check.input->name + " " + check.text +
                  " is beyond the slab (0 to " + plainNumber(slab) + " ft)";
        return false;
    }
    return true;
}

int runPitBatch(const BatchRequest& request, std::ostream& out, std::ostream& err,
                const BatchSession& session) {
    BatchMessages messages(err, commandName(request), session.ending);
    PitInputs inputs;
    std::string problem;
    if (!loadPitInputs(request, inputs, problem)) return messages.failed(problem);
    if (!applyPitOptions(request, inputs, problem)) return messages.refused(problem);
    if (const std::string building = buildingGridProblem(request); !building.empty())
        return messages.refused(building);
    // The fine run starts from inputs already loaded and checked here, but makes no use of the
    // watch set up below.
    if (request.cellCm || request.refine) return runFinePitBatch(request, inputs, out, err, session);
    // The output directory is made ready once the grid is accepted: a refusal is told first.
    std::optional<RunOutput> output;
    // Empty until runStarting fills it. passStarted, passSeen and the converged solver dereference
    // it, so they depend on runStarting having been called first.
    std::optional<ProgressLine> progress;
    PitAnalysisWatch watch;
    std::string tooLarge;
    watch.gridAccepted = [&](const PitGrid& accepted) {
        const FieldShape shape{static_cast<double>(accepted.depthCells),
                               static_cast<double>(accepted.widthCells),
                               static_cast<double>(accepted.lengthCells)};
        // A limit given by the session takes the place of the process's own. The text is kept
        // outside the lambda because the Held branch below needs it to tell a memory refusal from
        // an output failure.
        tooLarge = memoryProblem(runMemoryBytes(shape, request.solver), runSizeText(shape, request.solver),
                                 session.memoryLimit ? *session.memoryLimit : processMemoryLimit());
        // The order matters: a run that is too large stops at the first test, so no RunOutput is
        // constructed for it.
        return tooLarge.empty() && output.emplace(request.outDir).ready();
    };
    watch.runStarting = [&](const PitGrid& sized) {
        if (session.showProgress)
            messages.note(
                runSizeText({static_cast<double>(sized.depthCells), static_cast<double>(sized.widthCells),
                             static_cast<double>(sized.lengthCells)},
                            request.solver));
        // Made even when progress is not shown, because the later calls go through it regardless.
        progress.emplace(err, session.showProgress);
    };
    watch.passStarted = [&](const FlowSummary& summary) {
        progress->update(summary);
        // Returning false asks the analysis to stop.
        return !cancelled(session);
    };
    watch.passSeen = [&progress] { return progress->due(); };
    watch.cancel = session.cancel;
    std::optional<ConvergedRun> converged;
    if (request.solver == BatchSolver::Converged) {
        // Replaces the analysis's own solve. It also fills converged, which stays empty for the
        // other solver and is passed on that way in the summary.
        watch.solve = [&](PressureField& sized, const PitGrid& accepted) {
            return solvePitConverged(sized, accepted, *progress, session, converged);
        };
    }
    PressureField field;
    const PitAnalysis analysis = analysePit(inputs, field, watch);
    const PitGrid& grid = analysis.grid;
    if (analysis.end == PitAnalysisEnd::Refused) return messages.refused(refusalLine(grid.refusal, grid));
    // Held means gridAccepted returned false. With tooLarge empty, the output was constructed but
    // not ready, so output->problem() can be read on the next line.
    if (analysis.end == PitAnalysisEnd::Held && !tooLarge.empty()) return messages.refused(tooLarge);
    if (analysis.end == PitAnalysisEnd::Held) return messages.failed(output->problem());
    // Must stay below the Refused and Held returns, where the run never started and progress may
    // be empty.
    progress->finish();
    if (analysis.end == PitAnalysisEnd::FlowNotFinite) return messages.flowNotFinite();
    const std::optional<FlowSummary>& summary = analysis.summary;
    // A cancelled run is dropped even if a summary exists, before anything is written.
    if (!summary || cancelled(session)) return messages.interrupted();

    if (!writeContourFile(output->files(), field))
        return messages.failed("CONTOUR.DAT could not be written; no files written");
    // The record holds the inputs with the options applied, so a later run can start from them
    // through --from.
    if (!writeRunRecord(output->files(), inputs, *summary))
        return messages.failed("SUCTPIT.TMP could not be written; no files written");
    const RunSummary printed{BatchModel::Pit, grid.cellCount, *summary, converged};
    return finishBatchRun(*output, {"contour.dat", "suctpit.tmp"}, request, pitMapData(field, grid, inputs),
                          printed, out, messages, session);
}

}  // namespace radon
