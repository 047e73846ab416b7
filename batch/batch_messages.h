#pragma once

#include <ostream>
#include <string>

#include "batch/batch_run.h"
#include "batch/stop_signals.h"

namespace radon {

// The one-line messages of a run on the error output, each naming the program and the model.
class BatchMessages {
  public:
    // How the run ended is told to `ending` as well, when given.
    BatchMessages(std::ostream& err, const std::string& model, RunEnding* ending = nullptr)
        : err_(err), prefix_("radon-model " + model + ": "), ending_(ending) {}

    // Inputs the interactive program would refuse as well.
    int refused(const std::string& why) {
        err_ << prefix_ << "refused: " << why << "\n";
        return ended(RunEnding::Refused, kExitRefused);
    }
    // A file that could not be read or written.
    int failed(const std::string& what) {
        err_ << prefix_ << what << "\n";
        return ended(RunEnding::Failed, kExitRefused);
    }
    // What the user should know before a long run (its size), on a line of its own.
    void note(const std::string& what) { err_ << prefix_ << what << "\n"; }
    // The run stopped because its flow balance was no longer a finite number.
    int flowNotFinite() {
        err_ << prefix_
             << "stopped: the flows grew beyond single precision and the flow balance is no longer a "
                "finite number; no files written\n";
        return ended(RunEnding::Refused, kExitRefused);
    }
    // Ctrl+C, SIGTERM or SIGHUP stopped the run; main gives the signal's own exit status.
    int interrupted() {
        err_ << prefix_ << "stopped by " << stopSignalName() << "; no files written\n";
        return ended(RunEnding::Stopped, kExitInterrupted);
    }

  private:
    int ended(RunEnding ending, int status) {
        if (ending_ != nullptr) *ending_ = ending;
        return status;
    }

    std::ostream& err_;
    std::string prefix_;
    RunEnding* ending_;
};

}  // namespace radon
