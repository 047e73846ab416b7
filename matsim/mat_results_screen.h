#pragma once

namespace radon {

class Console;
class DataFiles;

// The inputs and flows of the last analysis, and the offer to give PRES.DAT a name of the user's
// own; records the name of the file holding the pressures in NFILE.NMA.
void showMatResults(Console& console, DataFiles& files);

// The refusal of the results screen before any analysis of this program run.
void showNoMatResultsYet(Console& console);

}  // namespace radon
