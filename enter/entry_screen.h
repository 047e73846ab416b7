#pragma once

#include <string_view>

#include "model/mat_inputs.h"

namespace radon {

class Console;
class DataFiles;

enum class EntryOutcome {
    Stored,   // confirmed, checked, and MATSIM.TMP and FLAG.TMP (-1, -1) written
    Escaped,  // Esc on a field: nothing written
};

// The data-entry screen for the mat inputs: the fields with their help pages, then the
// confirmation question, the checks the mat program will apply, and the storing of the inputs.
// A problem or a failure to store is shown and the user stays on the screen. The inputs hold
// what the screen shows when it returns; maxCells is what the memory holds.
EntryOutcome runEntryScreen(Console& console, DataFiles& files, MatInputs& inputs, double maxCells);

// A message over the confirmation rows and a key, for the flow after the screen.
void showEntryMessage(Console& console, std::string_view message, std::string_view keyHint);

}  // namespace radon
