#pragma once

#include <string>
#include <vector>

#include "console/frames.h"

namespace radon {

class Console;

// The highlight-bar menu: shows the title and numbered items, lets the user move the bar with the
// cursor keys or a digit, and returns the number (from 1) of the item chosen with Enter. On return
// the screen is cleared and the colours are 7 on 1.
int MenuBox(Console& console, const std::string& title, const std::vector<std::string>& items,
            const Rectangle& box, bool drawsFrame);

}  // namespace radon
