/*
 * Words the size of a run, and the refusal of a mat run that is too large. The refusal checks the
 * inputs against the ranges, then builds the grid to count its cells and has the size text state
 * them. Memory is an estimate from the cell count, with a different cost per cell for each kind of
 * solver.
 */
#include "batch/run_size.h"

#include <cmath>
#include <cstdio>

#include "model/mat_grid.h"
#include "model/mat_input_ranges.h"
#include "model/plain_number.h"

namespace radon {

namespace {

// What the converged solve holds per cell, measured: the operator and five vectors in double
// precision, the coarser levels, and the model's own field.
constexpr double kConvergedBytesPerCell = 88;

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

// Steps by 1000, not 1024, and stops at TB. One decimal is kept below 100 except for plain bytes:
// 999 gives "999 bytes", 2500 gives "2.5 kB" and 250000 gives "250 kB".
std::string bytesText(double bytes) {
    const char* const units[] = {"bytes", "kB", "MB", "GB", "TB"};
    int unit = 0;
    while (bytes >= 1000 && unit < 4) {
        bytes /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 || bytes >= 100 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

}  // namespace

std::string runSizeText(double cells, BatchSolver solver) {
    if (solver == BatchSolver::Converged)
        return groupedWhole(cells) + " cells, about " + bytesText(cells * kConvergedBytesPerCell) +
               " for the converged solve";
    return groupedWhole(cells) + " cells, " + bytesText(cells * sizeof(float)) + " for the pressure field";
}

// The slab is checked first, so when both slab and mat width are out of range only the slab is
// named.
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
    // The first factor is made a double so that the whole product is taken in floating point and
    // cannot overflow an integer.
    const double cells = static_cast<double>(grid.nDepth) * grid.nWidth * grid.nLength;
    // A count that is not finite or not positive is left out of the text, but the run is still
    // refused.
    if (std::isfinite(cells) && cells > 0) beyond += " (" + runSizeText(cells, solver) + ")";
    return beyond + "; give --large to run it";
}

}  // namespace radon
