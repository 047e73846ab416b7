#pragma once

#include <ostream>
#include <string>

#include "batch/batch_run.h"
#include "batch/stop_signals.h"

namespace radon {

// The one-line messages of a run on the error output, each naming the program and the model.
class BatchMessages {
  public:
    BatchMessages(std::ostream& err, const std::string& model)
        : err_(err), prefix_("radon-model " + model + ": ") {}

    // Inputs the interactive program would refuse as well.
    int refused(const std::string& why) {
        err_ << prefix_ << "refused: " << why << "\n";
        return kExitRefused;
    }
    // A file that could not be read or written.
    int failed(const std::string& what) {
        err_ << prefix_ << what << "\n";
        return kExitRefused;
    }
    // What the user should know before a long run (its size), on a line of its own.
    void note(const std::string& what) { err_ << prefix_ << what << "\n"; }
    // The run stopped because its flow balance was no longer a finite number.
    int flowNotFinite() {
        err_ << prefix_
             << "stopped: the flows grew beyond single precision and the flow balance is no longer a "
                "finite number; no files written\n";
        return kExitRefused;
    }
    // Ctrl+C, SIGTERM or SIGHUP stopped the run; main gives the signal's own exit status.
    int interrupted() {
        err_ << prefix_ << "stopped by " << stopSignalName() << "; no files written\n";
        return kExitInterrupted;
    }

  private:
    std::ostream& err_;
    std::string prefix_;
};

}  // namespace radon
