#pragma once

namespace radon {

class Console;

// The DRAINMAT title, shown during the title pause.
void showMatTitleScreen(Console& console);

// The introduction, left with a key press.
void showMatIntroduction(Console& console);

}  // namespace radon
