// TEMPORARY: remove as soon as edit_entry_screen.cpp is in this folder. Lets the program link
// while the edit/entry screen is being written; the real screen replaces this weak definition.
#include "pit_inputs.h"

namespace radon {

class Console;

__attribute__((weak)) void editEntryScreen(Console&, PitInputs&, bool&) {}

}  // namespace radon
