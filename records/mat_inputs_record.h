#pragma once

#include <optional>

#include "model/mat_inputs.h"

namespace radon {

class DataFiles;

// Reads MATSIM.TMP (as file 1): nothing when it is missing or holds fewer than twelve numbers.
std::optional<MatInputs> readMatInputs(DataFiles& files);

// Writes MATSIM.TMP (as file 1) as one line of twelve zone-separated numbers, whole or not at
// all. False when it could not be stored.
bool writeMatInputs(DataFiles& files, const MatInputs& inputs);

}  // namespace radon
