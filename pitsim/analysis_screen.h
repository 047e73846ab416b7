#pragma once

#include "model/pit_grid.h"
#include "model/pit_inputs.h"

namespace radon {

class Console;
class DataFiles;
class PressureField;

enum class AnalysisOutcome {
    Stored,     // the run ended by its stop rule and CONTOUR.DAT and SUCTPIT.TMP hold it
    NotStored,  // the run ended but its files could not be written; the user was told
    Abandoned,  // the user pressed Esc during the run; nothing was written
};

// The analysis with its progress screen: sweeps until the flows balance, then the output files
// and a key press. The screen has been cleared by the grid set-up; the field has the grid's sizes.
AnalysisOutcome runAnalysisScreen(Console& console, DataFiles& files, const PitInputs& inputs,
                                  const PitGrid& grid, PressureField& field);

}  // namespace radon
