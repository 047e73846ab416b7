#pragma once

#include <string_view>

#include "model/mat_inputs.h"
#include "model/mat_run_check.h"

namespace radon {

class Console;

// The rules of the inputs (matInputsBreakRules): on a broken rule, the error message and a key.
// True when a rule is broken.
bool checkMatInputs(Console& console, const MatInputs& inputs);

// Why inputs that keep the rules cannot be run (matRunRefusalText), under the error message, and
// a key.
void showMatRunRefusal(Console& console, const MatRunRefusal& refusal);

// A run stopped because its flow balance was no longer a finite number, on a cleared screen, and
// a key.
void showMatRunStopped(Console& console);

// A data file that could not be read or written, on a cleared screen, and a key.
void showMatFileProblem(Console& console, std::string_view problem);

}  // namespace radon
