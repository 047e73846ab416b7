#pragma once

#include <atomic>

namespace radon {

// Ctrl+C (SIGINT), SIGTERM and SIGHUP all stop a run the same way: the model sees the flag between
// cells, the run writes nothing and cleans up, and the program ends with the signal's status.
const std::atomic<bool>& installStopSignals();

// The signal that stopped the run, or 0.
int stopSignal();

// How a message names it: "Ctrl+C" (also when no signal but a cancel flag stopped the run),
// "SIGTERM" or "SIGHUP".
const char* stopSignalName();

// The exit status for a run that ended with the given status: 128 + the signal when a signal
// stopped it, the status itself otherwise.
int statusAfterSignals(int status);

}  // namespace radon
