#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "batch/batch_run.h"

namespace {

// Raised by Ctrl+C; the model looks at it between cells and the run then writes nothing.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

}  // namespace

int main(int argc, char** argv) {
    static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    radon::BatchSession session;
    session.showProgress = ::isatty(STDERR_FILENO) == 1;
    session.cancel = &interrupted;
    const int status =
        radon::runBatch(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, session);
    std::cout.flush();
    return status;
}
