#pragma once

#include <string>

#include "model/pit_inputs.h"

namespace radon {

class Console;

// The two answers of the existing-data screen; the continue answer is asked only after an edit
// answer of "N" or "n" and is empty otherwise.
struct ExistingDataAnswers {
    std::string edit;
    std::string continueAnswer;
};

bool isYes(const std::string& answer);
bool isNo(const std::string& answer);

// Loads the default inputs, shows them and asks whether to edit them and whether to analyse them.
ExistingDataAnswers existingDataScreen(Console& console, PitInputs& inputs);

}  // namespace radon
