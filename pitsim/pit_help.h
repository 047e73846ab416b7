#pragma once

#include "model/pit_inputs.h"
#include "pitsim/help_window.h"

namespace radon {

class Console;

// The help page of the field at a position of the edit/entry screen; nullptr for no field.
const HelpPage* pitHelpPage(int row, int column);

// F1 on a field: its help page in a window over the middle of the screen until a key is
// pressed, then the characters under the window put back and the fields it covered redrawn in
// their colours, the field under edit highlighted with its stored value.
void showFieldHelp(Console& console, const PitInputs& inputs, int row, int column);

}  // namespace radon
