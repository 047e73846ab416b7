#pragma once

#include "model/mat_inputs.h"
#include "solver/relaxation.h"

namespace radon {

class Console;
class DataFiles;

enum class MatAnalysisOutcome {
    Completed,  // PRES.DAT and OUTP.TMP hold the results of this run
    Refused,    // the inputs cannot be run: the user is to correct them in ENTER
    NotRun,     // a data file could not be read or written; the user has been told
};

// One analysis of MATSIM.TMP: arms the Ctrl+C trap, reads the inputs, runs the model's analysis
// (analyseMats: the rules, the run checks, the grid through MATDIM.TMP, the field, the run) with
// its progress screen and refusal screens, waits for a key and writes the run files. `current` becomes the
// inputs read. A Ctrl+C leaves the run by CtrlCTrapSprung, a SIGTERM or SIGHUP by ProgramTerminated (the run
// is guarded); they and any other way out but completion leave the run files and MATDIM.TMP of the earlier
// run as they were.
MatAnalysisOutcome runMatAnalysis(Console& console, DataFiles& files, MatInputs& current,
                                  PressureField& field);

}  // namespace radon
