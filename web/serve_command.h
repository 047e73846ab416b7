#pragma once

#include <ostream>

#include "batch/batch_run.h"

namespace radon::web {

// radon-model serve: starts the workbench's server on the options' folder, host and port, prints
// the address to open (with --open, starts the browser on it) and serves until the session's
// cancel flag (Ctrl+C) is raised; then every run is stopped and the program ends with status 0.
int serveCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
                 const BatchSession& session);

}  // namespace radon::web
