#pragma once

#include <functional>
#include <string>

namespace radon {

class Console;
class DataFiles;

// The body of every program's main: makes the terminal console and the data files of the current
// directory, runs the program's flow on them, restores the terminal on every way out, and starts
// the program the flow handed over to (from the directory of the running executable, in the
// current directory, without arguments) once every file is closed.
int runOnTerminal(const std::string& programName, const std::function<void(Console&, DataFiles&)>& flow,
                  int argc, char** argv);

}  // namespace radon
