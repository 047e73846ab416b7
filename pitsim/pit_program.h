#pragma once

namespace radon {

class Console;

// PITSIM: title, introduction and the main menu until Quit, which hands over to RADON.
void runPitsim(Console& console);

}  // namespace radon
