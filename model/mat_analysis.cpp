#include "model/mat_analysis.h"

#include <unistd.h>

#include <cmath>
#include <limits>
#include <new>

namespace radon {

namespace {

// The grid the field is sized from: the counts as the record gave them back.
MatGrid gridOfCounts(const MatInputs& inputs, const MatGridCounts& counts) {
    MatGrid grid;
    grid.cellSize = inputs.matWidth;
    grid.nDepth = static_cast<float>(counts.nDepth);
    grid.nWidth = static_cast<float>(counts.nWidth);
    grid.nLength = static_cast<float>(counts.nLength);
    return grid;
}

MatAnalysis ended(MatAnalysisEnd end) {
    MatAnalysis analysis;
    analysis.end = end;
    return analysis;
}

MatAnalysis refused(const MatRunRefusal& refusal) {
    MatAnalysis analysis = ended(MatAnalysisEnd::Refused);
    analysis.refusal = refusal;
    return analysis;
}

// A count of the held record as the data files would give it back, or nothing for one they
// would not read.
std::optional<int> heldCount(float count) {
    if (!(std::fabs(count) < static_cast<float>(std::numeric_limits<int>::max() / 2))) return std::nullopt;
    return static_cast<int>(std::nearbyint(count));
}

}  // namespace

bool MatGridHeld::writeGrid() {
    const MatGrid grid = matGridOf(inputs_);
    const std::optional<int> depth = heldCount(grid.nDepth);
    const std::optional<int> width = heldCount(grid.nWidth);
    const std::optional<int> length = heldCount(grid.nLength);
    counts_.reset();
    if (depth && width && length) counts_ = MatGridCounts{*depth, *width, *length};
    return true;
}

std::optional<MatGridCounts> MatGridHeld::readGrid() {
    return counts_;
}

MatAnalysis analyseMats(const MatInputs& inputs, MatGridStore& grid, PressureField& field, double maxCells,
                        const MatAnalysisWatch& watch) {
    if (const std::optional<BrokenMatRule> rule = brokenMatRule(inputs)) {
        MatAnalysis analysis = ended(MatAnalysisEnd::RulesBroken);
        analysis.rule = *rule;
        return analysis;
    }
    if (const MatRunRefusal refusal = matRunRefusal(inputs, matGridOf(inputs), maxCells);
        refusal.problem != MatRunProblem::None)
        return refused(refusal);
    if (!grid.writeGrid()) return ended(MatAnalysisEnd::GridNotWritten);
    const std::optional<MatGridCounts> counts = grid.readGrid();
    if (!counts) return ended(MatAnalysisEnd::GridNotRead);
    // The field is sized from the record as read, so the record is held to the same bounds.
    if (const MatRunRefusal refusal = matRunRefusal(inputs, gridOfCounts(inputs, *counts), maxCells);
        refusal.problem != MatRunProblem::None)
        return refused(refusal);
    field = PressureField();  // the field of an earlier analysis is given back first
    try {
        field = PressureField(counts->nDepth, counts->nWidth, counts->nLength);
    } catch (const std::bad_alloc&) {
        field = PressureField();
        return refused({MatRunProblem::GridTooLarge});
    }

    if (watch.runStarting) watch.runStarting(field);
    MatAnalysis analysis;
    try {
        analysis.summary = watch.solve              ? watch.solve(field)
                           : matsInRun(inputs) == 1 ? solveSingleMat(inputs, field, watch.run, watch.cancel)
                                                    : solveTwoMats(inputs, field, watch.run, watch.cancel);
    } catch (const FlowBalanceNotFinite&) {
        return ended(MatAnalysisEnd::FlowNotFinite);
    }
    analysis.end = analysis.summary ? MatAnalysisEnd::Solved : MatAnalysisEnd::Cancelled;
    return analysis;
}

double matFieldCellLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 1 << 28;
    return static_cast<double>(pages) * static_cast<double>(pageSize) / 2 / sizeof(float);
}

}  // namespace radon
