#pragma once

namespace radon {

class Console;
class DataFiles;

// PITSIM: title, introduction and the main menu until Quit, which hands over to RADON.
void runPitsim(Console& console, DataFiles& files);

}  // namespace radon
