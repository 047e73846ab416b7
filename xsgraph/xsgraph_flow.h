#pragma once

namespace radon {

class Console;
class DataFiles;

// XSGRAPH: loads the last mat run's top layer, asks for cross-sections and plots them, then
// hands back to MATSIM.
void runXsgraph(Console& console, DataFiles& files);

}  // namespace radon
