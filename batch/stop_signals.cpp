/*
 * A signal handler notes in two atomics that a stop was asked for and by which signal. Code
 * holding the reference from installStopSignals polls the flag, and the signal is read afterwards
 * for the message and the exit status. Until the handlers are installed the flag stays false.
 */
#include "batch/stop_signals.h"

#include <csignal>

namespace radon {

namespace {

std::atomic<bool> gStopRequested{false};
std::atomic<int> gStopSignal{0};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler needs lock-free flags");

extern "C" void onStopSignal(int signal) {
    int none = 0;
    // Just the first signal is kept: SIGTERM after Ctrl+C leaves SIGINT here. It is stored before
    // the flag, so whoever sees the flag raised also finds the signal.
    gStopSignal.compare_exchange_strong(none, signal);
    gStopRequested.store(true);
}

}  // namespace

const std::atomic<bool>& installStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    return gStopRequested;
}

int stopSignal() {
    return gStopSignal.load();
}

const char* stopSignalName() {
    switch (stopSignal()) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "Ctrl+C";
    }
}

int statusAfterSignals(int status) {
    const int signal = stopSignal();
    // An interrupted run ends with 128 + 2 = 130 for SIGINT; a run that had already succeeded
    // keeps its 0 though a signal came late.
    return signal != 0 && status != 0 ? 128 + signal : status;
}

}  // namespace radon
