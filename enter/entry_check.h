#pragma once

#include <optional>
#include <string>

#include "enter/entry_fields.h"
#include "model/mat_inputs.h"

namespace radon {

// Why the inputs on the screen cannot be handed to the mat program, and the field to correct.
struct EntryProblem {
    EntryField field;
    std::string message;  // names the field; at most 75 characters
};

// The first problem of the inputs in the order of the fields, or nothing when the mat program
// will take and run them: every field in use within its range, each mat leaving the margin of
// the slab side it runs along, each mat's cells inside the grid and clear of every open side
// (ends included), two mats not on the same cells (crossing is fine), and then the mat
// program's own rules and run checks (maxCells is what the memory holds).
std::optional<EntryProblem> entryProblem(const MatInputs& inputs, double maxCells);

// The distances from edge (ft, to the hundredth) at which the mat lies inside the grid clear of
// the open sides, the other inputs as they are; nothing when no distance does.
struct DistanceSpan {
    float low = 0;
    float high = 0;
};
std::optional<DistanceSpan> matDistanceSpan(const MatInputs& inputs, int mat);

}  // namespace radon
