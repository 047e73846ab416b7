#pragma once

namespace radon {

class Console;

// The results of the last analysis as SUCTPIT.TMP holds them, and the offer to give CONTOUR.DAT
// a name of the user's choice.
void showPitResults(Console& console);

// The refusal shown before any analysis has finished.
void showNoResultsYet(Console& console);

}  // namespace radon
