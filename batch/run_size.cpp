#include "batch/run_size.h"

#include <cmath>
#include <cstdio>

#include "model/mat_grid.h"
#include "model/mat_input_ranges.h"
#include "model/plain_number.h"

namespace radon {

namespace {

// What the converged solve holds per cell, measured (84 to 86 bytes at the peak of runs of 1.8 to
// 14 million cells): the operator and five vectors in double precision, the coarser levels, and
// the model's own field.
constexpr double kConvergedBytesPerCell = 88;
// What the exact solver holds per cell under the slab besides the field, measured (80 to 112
// bytes): the fixed cells, the map's pressures and the pressure file's text.
constexpr double kExactBytesPerTopCell = 128;
// The program itself, its libraries and the threads' stacks as used (10 MB resident at the peak
// of a small run).
constexpr double kProgramBytes = 12e6;

double fieldBytes(const FieldShape& field) {
    return sizeof(float) * field.depth * (field.width + field.depth - 1) * field.length;
}

}  // namespace

// A whole number with thousands separated by commas.
std::string groupedWhole(double value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    std::string text = digits;
    // Goes from the right, so a comma put in does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3)
        text.insert(static_cast<std::size_t>(at), ",");
    return text;
}

std::string bytesText(double bytes) {
    const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    int unit = 0;
    while (bytes >= 1000 && unit < 6) {
        bytes /= 1000;
        ++unit;
    }
    char text[48];
    std::snprintf(text, sizeof text, unit == 0 || bytes >= 100 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

double runMemoryBytes(const FieldShape& field, BatchSolver solver) {
    if (solver == BatchSolver::Converged) return kProgramBytes + field.cells() * kConvergedBytesPerCell;
    return kProgramBytes + fieldBytes(field) + field.width * field.length * kExactBytesPerTopCell;
}

std::string runSizeText(const FieldShape& field, BatchSolver solver) {
    const double cells = field.cells();
    if (solver == BatchSolver::Converged)
        return groupedWhole(cells) + " cells, about " + bytesText(cells * kConvergedBytesPerCell) +
               " for the converged solve";
    return groupedWhole(cells) + " cells, " + bytesText(fieldBytes(field)) + " for the pressure field";
}

std::string matRunBeyondRanges(const MatInputs& inputs, BatchSolver solver) {
    std::string beyond;
    if (!kMatSlabRange.contains(inputs.slabLength) || !kMatSlabRange.contains(inputs.slabWidth)) {
        beyond = "a slab of " + plainNumber(inputs.slabLength) + " x " + plainNumber(inputs.slabWidth) +
                 " ft is beyond the mat program's 10 to 150 ft";
    } else if (!kMatWidthRange.contains(inputs.matWidth)) {
        beyond =
            "a mat width of " + plainNumber(inputs.matWidth) + " cm is beyond the mat program's 20 to 60 cm";
    } else {
        return "";
    }
    const MatGrid grid = matGridOf(inputs);
    const FieldShape field{grid.nDepth, grid.nWidth, grid.nLength};
    if (std::isfinite(field.cells()) && field.cells() > 0) beyond += " (" + runSizeText(field, solver) + ")";
    return beyond + "; give --large to run it";
}

}  // namespace radon
