#pragma once

#include "model/pit_grid.h"

namespace radon {

class Console;

// The message of a refused analysis at rows 13 and 15 of the cleared screen, then a key press.
void showPitRefusal(Console& console, PitRefusal refusal);

// The message line of a refusal (empty for None).
const char* pitRefusalText(PitRefusal refusal);

}  // namespace radon
