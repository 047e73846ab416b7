#pragma once

#include <functional>
#include <string>

namespace radon {

class Console;

// The body of every program's main: makes the terminal console, runs the program's flow on it,
// restores the terminal on every way out, and starts the program the flow handed over to (from
// the directory of the running executable, in the current directory, without arguments).
int runOnTerminal(const std::string& programName, const std::function<void(Console&)>& flow, int argc,
                  char** argv);

}  // namespace radon
