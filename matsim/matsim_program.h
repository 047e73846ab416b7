#pragma once

namespace radon {

class Console;
class DataFiles;

// The drainage-mat program: title, main menu, hand-overs to ENTER, XSGRAPH and RADON, and the
// Ctrl+C trap that brings any action back to the menu once the first analysis has started.
void runMatsim(Console& console, DataFiles& files);

}  // namespace radon
