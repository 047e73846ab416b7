#pragma once

#include "model/pit_inputs.h"

namespace radon {

class Console;

// The screen on which the user types the pit inputs: the upper fields, a confirmation, the table
// of suction points and a second confirmation, which sets dataReady. Esc leaves at any time with
// dataReady as it was and the values stored so far in the inputs. Keeps nothing between calls.
void editEntryScreen(Console& console, PitInputs& inputs, bool& dataReady);

}  // namespace radon
