#pragma once

namespace radon {

class Console;

// The framed title of PITSIM with its version, credit and author lines; left in red on blue.
void showTitleScreen(Console& console);

// The introduction to the model; waits for a key.
void showIntroduction(Console& console);

}  // namespace radon
