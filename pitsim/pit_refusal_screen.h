#pragma once

#include "model/pit_grid.h"

namespace radon {

class Console;

// The message of a refused analysis (pitRefusalText) at rows 13 and 15 of the cleared screen,
// then a key press.
void showPitRefusal(Console& console, PitRefusal refusal);

// A run stopped because its flow balance was no longer a finite number: the screen cleared, the
// message in the refusal's place, then a key press.
void showPitRunStopped(Console& console);

}  // namespace radon
