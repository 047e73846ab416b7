#pragma once

namespace radon {

class Console;
class DataFiles;

// The results of the last analysis as SUCTPIT.TMP holds them, and the offer to give CONTOUR.DAT
// a name of the user's choice.
void showPitResults(Console& console, DataFiles& files);

// The refusal shown before any analysis has finished.
void showNoResultsYet(Console& console);

}  // namespace radon
