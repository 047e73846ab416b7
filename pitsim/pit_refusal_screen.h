#pragma once

#include "model/pit_grid.h"

namespace radon {

class Console;

// The message of a refused analysis (pitRefusalText) at rows 13 and 15 of the cleared screen,
// then a key press.
void showPitRefusal(Console& console, PitRefusal refusal);
// The same for the refusal of a grid; a point too close to the edge is told where it lies and
// where it may, on rows 17 and 18.
void showPitRefusal(Console& console, const PitGrid& grid);

// A run stopped because its flow balance was no longer a finite number: the screen cleared, the
// message in the refusal's place, then a key press.
void showPitRunStopped(Console& console);

}  // namespace radon
