#include "enter/entry_check.h"

#include <algorithm>
#include <cmath>

#include "model/mat_grid.h"
#include "model/mat_rule_text.h"
#include "model/mat_run_check.h"
#include "model/num_text.h"
#include "model/units.h"

namespace radon {

namespace {

std::string shown(float value) {
    const std::string text = numText(value);
    return text.front() == ' ' ? text.substr(1) : text;
}

std::size_t matIndex(int mat) {
    return static_cast<std::size_t>(mat - 1);
}

// The mat's ends clear of the open ends of the run it lies along (a mat that reaches into the
// cells of an open side draws flow that never balances, and the run would never stop).
bool endsClear(const MatCells& cells, const MatGrid& grid) {
    if (cells.position == kAxial) return cells.kFirst >= 2 && cells.kLast <= grid.nLength - 1;
    return cells.jFirst >= 2 && cells.jLast <= grid.nWidth - 1;
}

// The mat inside the grid, clear of every open side: the mat program's own condition, and the
// ends of the mat as well.
bool clearOfSides(const MatInputs& inputs, int mat) {
    const MatGrid grid = matGridOf(inputs);
    const MatCells cells = placeMat(inputs, mat, grid.cellSize);
    return matLiesInGrid(cells, grid.nWidth, grid.nLength) && endsClear(cells, grid);
}

bool endsClear(const MatInputs& inputs, int mat) {
    const MatGrid grid = matGridOf(inputs);
    return endsClear(placeMat(inputs, mat, grid.cellSize), grid);
}

// The largest value to the hundredth from the highest down to the lowest that keeps the test,
// and the smallest from the lowest up; nothing when none does.
template <typename Test>
std::optional<float> largestKeeping(double highest, double lowest, Test keeps) {
    for (auto hundredths = std::floor(highest * 100); hundredths >= std::ceil(lowest * 100); --hundredths) {
        const auto value = static_cast<float>(hundredths / 100);
        if (keeps(value)) return value;
    }
    return std::nullopt;
}

template <typename Test>
std::optional<float> smallestKeeping(double lowest, double highest, Test keeps) {
    for (auto hundredths = std::ceil(lowest * 100); hundredths <= std::floor(highest * 100); ++hundredths) {
        const auto value = static_cast<float>(hundredths / 100);
        if (keeps(value)) return value;
    }
    return std::nullopt;
}

// The mat program's length rule: the mat leaves the margin of the slab side it runs along.
std::optional<EntryProblem> lengthProblem(const MatInputs& inputs, int mat) {
    const float margin = matMargin(mat);
    const bool axial = inputs.matPosition[matIndex(mat)] == kAxial;
    const float side = axial ? inputs.slabLength : inputs.slabWidth;
    const float limit = side - margin;
    const std::string label(entryFieldDescription(lengthField(mat)).label);
    if (inputs.matLength[matIndex(mat)] > limit) {
        return EntryProblem{lengthField(mat), label + " must be at most " + shown(limit) + ": the slab " +
                                                  (axial ? "length" : "width") + " less " + shown(margin) +
                                                  " ft"};
    }
    if (endsClear(inputs, mat)) return std::nullopt;
    const std::optional<float> longest =
        largestKeeping(limit, entryFieldDescription(lengthField(mat)).edit.range.low, [&](float length) {
            MatInputs shorter = inputs;
            shorter.matLength[matIndex(mat)] = length;
            return endsClear(shorter, mat);
        });
    if (!longest) return EntryProblem{lengthField(mat), label + ": the drainmat does not fit on this slab"};
    return EntryProblem{lengthField(mat),
                        label + " must be at most " + shown(*longest) + ": ends clear of the edge cells"};
}

std::optional<EntryProblem> distanceProblem(const MatInputs& inputs, int mat) {
    if (clearOfSides(inputs, mat)) return std::nullopt;
    const EntryField field = distanceField(mat);
    const std::string label(entryFieldDescription(field).label);
    const std::optional<DistanceSpan> span = matDistanceSpan(inputs, mat);
    if (!span) return EntryProblem{field, label + ": the drainmat does not fit on this slab"};
    return EntryProblem{
        field, label + " must be from " + shown(span->low) + " to " + shown(span->high) + " on this slab"};
}

// Two mats laid along the same line of cells share them: their flows count those cells twice,
// never balance the inflow, and the run would never stop. Mats that cross share one cell only.
std::optional<EntryProblem> sharedCellsProblem(const MatInputs& inputs) {
    if (inputs.matPosition[0] != inputs.matPosition[1]) return std::nullopt;
    const MatGrid grid = matGridOf(inputs);
    const MatCells first = placeMat(inputs, 1, grid.cellSize);
    const MatCells second = placeMat(inputs, 2, grid.cellSize);
    const bool share = first.jFirst <= second.jLast && second.jFirst <= first.jLast &&
                       first.kFirst <= second.kLast && second.kFirst <= first.kLast;
    if (!share) return std::nullopt;
    return EntryProblem{
        EntryField::Distance2,
        std::string(entryFieldDescription(EntryField::Distance2).label) + " puts it on drainmat 1"};
}

EntryField fieldOfRefusal(const MatRunRefusal& refusal) {
    switch (refusal.problem) {
        case MatRunProblem::MatPosition:
            return positionField(refusal.mat);
        case MatRunProblem::NoPressure:
            return EntryField::Pressure;
        case MatRunProblem::NoPermeability:
        case MatRunProblem::NoFlow:
        case MatRunProblem::FlowTooLarge:
            return EntryField::Permeability;
        case MatRunProblem::MatOutsideGrid:
        case MatRunProblem::MatsShareCells:
            return distanceField(refusal.mat);
        default:
            return EntryField::MatWidth;
    }
}

}  // namespace

std::optional<DistanceSpan> matDistanceSpan(const MatInputs& inputs, int mat) {
    const MatGrid grid = matGridOf(inputs);
    const bool axial = inputs.matPosition[matIndex(mat)] == kAxial;
    const double cells = axial ? grid.nWidth : grid.nLength;
    const double cellFeet = grid.cellSize / kCmPerFootExact;
    const FieldRange& range = entryFieldDescription(distanceField(mat)).edit.range;
    // The mat's line of cells is the second or later (the first is the open side, and the
    // index is the distance in whole cells) and short of the last, which is open too.
    const double lowest = std::max(2 * cellFeet, range.low);
    const double highest = std::min(cells * cellFeet, range.high);
    auto fits = [&](float distance) {
        MatInputs moved = inputs;
        moved.matDistance[matIndex(mat)] = distance;
        return clearOfSides(moved, mat);
    };
    const std::optional<float> low = smallestKeeping(lowest, highest, fits);
    if (!low) return std::nullopt;
    return DistanceSpan{*low, *largestKeeping(highest, *low, fits)};
}

std::optional<EntryProblem> entryProblem(const MatInputs& inputs, double maxCells) {
    for (EntryField field : allEntryFields()) {
        if (!fieldInUse(inputs, field)) continue;
        const EntryFieldDescription& described = entryFieldDescription(field);
        if (!inFieldRange(field, entryValue(inputs, field)))
            return EntryProblem{
                field, std::string(described.label) + " must be " + std::string(described.rangeText)};
        const int mat = matOfField(field);
        if (mat == 0) continue;
        if (field == lengthField(mat)) {
            if (auto problem = lengthProblem(inputs, mat)) return problem;
        }
        if (field == distanceField(mat)) {
            if (auto problem = distanceProblem(inputs, mat)) return problem;
        }
        if (field == EntryField::Distance2) {
            if (auto problem = sharedCellsProblem(inputs)) return problem;
        }
    }
    // The mat program checks the inputs again before every run; whatever it would refuse is
    // refused here, so that the user is not sent back and forth between the two programs.
    if (matInputsBreakRules(inputs))
        return EntryProblem{EntryField::SlabLength, "These data break a rule of the drainmat analysis"};
    const MatRunRefusal refusal = matRunRefusal(inputs, matGridOf(inputs), maxCells);
    if (refusal.problem != MatRunProblem::None)
        return EntryProblem{fieldOfRefusal(refusal), matRunRefusalText(refusal)};
    return std::nullopt;
}

}  // namespace radon
