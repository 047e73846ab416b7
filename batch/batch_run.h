#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace radon {

struct RunSummary;
struct PressureMapData;
struct BatchRequest;
struct FanOperatingPoint;
class RunOutput;
struct MemoryLimit;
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

// How a run ended: done, its inputs refused by the model, failed for any other reason (a file not
// written, no memory), or stopped by Ctrl+C. A study's rows tell a refusal from a failure.
enum class RunEnding { Done, Refused, Failed, Stopped };

// A run that is done, for the outputs put in place with its files (a report, a saved case).
struct InstalledPoint;

struct FinishedRun {
    const BatchRequest& request;
    const RunSummary& summary;
    const PressureMapData& map;         // titled, as --map draws it
    const FanOperatingPoint* fanPoint;  // when a fan's curve chose the suction
    const InstalledPoint* installed;    // when the fan, the pipes and the slab chose the suctions
};
// Writes more outputs into temporaries of the run's output; false, with the reason, to put nothing
// in place.
using StageOutputs = std::function<bool(RunOutput& output, const FinishedRun& run, std::string& problem)>;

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
    // Outputs put in place together with the run's own files, or not at all (--report, --save-case).
    StageOutputs stageOutputs = nullptr;
    // The fan's operating point, when the run is the one at the suction a fan's curve chose.
    const FanOperatingPoint* fanPoint = nullptr;
    // The installed system's point, when the run is the one at the suctions it solved.
    const InstalledPoint* installed = nullptr;
    // How the run ended is told here as well.
    RunEnding* ending = nullptr;
    // Starts a worker thread of a study running the job; throws std::system_error when the
    // system makes no more threads, as std::thread does. Empty: a std::thread.
    std::function<std::thread(std::function<void()>)> startThread = nullptr;
    // The memory a run may take: a run estimated to take more is refused. Null: what this
    // process can have (processMemoryLimit).
    const MemoryLimit* memoryLimit = nullptr;
    ServeCommand serve = nullptr;  // empty: serve says that this program has no web server
};

// radon-model with the arguments after the program name: runs one model, writes its files and
// prints the summary on out; messages go to err. Returns the exit status.
int runBatch(std::vector<std::string> args, std::ostream& out, std::ostream& err,
             const BatchSession& session = {});

}  // namespace radon
