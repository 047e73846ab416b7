#pragma once

#include "model/pit_inputs.h"

namespace radon {

class Console;
class DataFiles;
class PressureField;

enum class AnalysisOutcome {
    Stored,     // the run ended by its stop rule and CONTOUR.DAT and SUCTPIT.TMP hold it
    NotStored,  // the run ended but its files could not be written; the user was told
    Abandoned,  // the user pressed Esc during the run; nothing was written
    Refused,    // the grid cannot be run, or its run stopped with flows beyond count; the user was told
};

// The model's analysis (analysePit) on the cleared screen: a refusal's message, or the progress
// screen while it sweeps until the flows balance, then the output files and a key press.
AnalysisOutcome runAnalysisScreen(Console& console, DataFiles& files, const PitInputs& inputs,
                                  PressureField& field);

}  // namespace radon
