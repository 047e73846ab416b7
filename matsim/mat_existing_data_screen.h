#pragma once

#include <string>

#include "model/mat_inputs.h"

namespace radon {

class Console;
class DataFiles;

// The two answers of the existing-data screen; the continue answer is asked only after an edit
// answer of "N" or "n" and is empty otherwise.
struct ExistingDataAnswers {
    std::string edit;
    std::string continueAnswer;
};

// Sets the first nine fields of the current inputs to the defaults, shows the defaults and asks
// whether to edit them and, if not, whether to analyse them. Writes MATSIM.TMP when the user
// accepts them; when it cannot be stored, says so and returns a continue answer of "N".
ExistingDataAnswers showExistingData(Console& console, DataFiles& files, MatInputs& current);

}  // namespace radon
