#pragma once

#include <string>

namespace radon {

class Console;

// A label at a place and its value as a number item ending the line: the screens' usual line.
void writeLabelledNumber(Console& console, int row, int column, const std::string& label, float value);

// Ends a results screen's rename dialogue: the message over the answered rows 21 and 22, the
// bell, "Press any key to return to MAIN MENU" and a key press.
void endRenameDialogue(Console& console, const std::string& message);

}  // namespace radon
