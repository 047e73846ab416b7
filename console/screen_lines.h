#pragma once

#include <string>

namespace radon {

class Console;

// A label at a place and its value as a number item ending the line: the screens' usual line.
void writeLabelledNumber(Console& console, int row, int column, const std::string& label, float value);

// Why a name typed at a results screen's name prompt cannot name the file (the name with the
// extension the screen adds); empty when it can. An empty name would give a hidden file.
std::string renameNameProblem(const std::string& name, const std::string& fileName);

// A message of the rename dialogue with the bell, on row 21 over the answered question; the name
// typed on row 22 is wiped for the next try.
void askForAnotherName(Console& console, const std::string& message);

// Ends a results screen's rename dialogue: the message over the answered rows 21 and 22, the
// bell, "Press any key to return to MAIN MENU" and a key press.
void endRenameDialogue(Console& console, const std::string& message);

}  // namespace radon
