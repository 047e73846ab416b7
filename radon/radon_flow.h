#pragma once

namespace radon {

class Console;
class DataFiles;

// The launcher: a menu of the two model programs and Quit; hands over to the chosen model.
void runRadon(Console& console, DataFiles& files);

}  // namespace radon
