#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace radon {

struct RunSummary;
struct PressureMapData;
struct ParsedCommandLine;
struct BatchSession;

// The command serve: the workbench's web server lives in a layer above the batch tool, so the
// program hands it in.
using ServeCommand = std::function<int(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
                                       const BatchSession& session)>;

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;  // inputs refused, a file not read or not written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // as a shell reports a program ended by Ctrl+C

// What the program's surroundings give a run.
struct BatchSession {
    bool showProgress = false;                  // the error output is a terminal
    const std::atomic<bool>* cancel = nullptr;  // raised by Ctrl+C
    // A run inside a study: its summary is handed back here as well as printed, and with
    // keepDataFiles false the model's files stay in the scratch directory and go with it (a map
    // asked for is still put in place).
    RunSummary* result = nullptr;
    bool keepDataFiles = true;
    // The map of a run that is done is handed back here (for a report).
    PressureMapData* map = nullptr;
    ServeCommand serve = nullptr;  // empty: serve says that this program has no web server
};

// radon-model with the arguments after the program name: runs one model, writes its files and
// prints the summary on out; messages go to err. Returns the exit status.
int runBatch(std::vector<std::string> args, std::ostream& out, std::ostream& err,
             const BatchSession& session = {});

}  // namespace radon
