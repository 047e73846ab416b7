/*
 * Sets up crash cleanup and stop signals, runs the arguments as one batch, then lets
 * statusAfterSignals settle the exit status.
 */
#include <unistd.h>

#include <iostream>

#include "batch/batch_run.h"
#include "batch/crash_cleanup.h"
#include "batch/stop_signals.h"
#include "web/serve_command.h"

int main(int argc, char** argv) {
    radon::installCrashCleanup();
    radon::BatchSession session;
    // Off when standard error goes to a file or pipe.
    session.showProgress = ::isatty(STDERR_FILENO) == 1;
    session.cancel = &radon::installStopSignals();
    session.serve = radon::web::serveCommand;
    const int status =
        radon::runBatch(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, session);
    std::cout.flush();
    return radon::statusAfterSignals(status);
}
