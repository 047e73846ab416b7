#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace radon {

class Console;

// The lines of a help page, shown from the second row of the window on.
using HelpPage = std::array<std::string_view, 9>;

// The character codes of a block of cells, row by row, as saveScreenBlock read them.
struct ScreenBlock {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    std::vector<std::int16_t> characters;
};

// Reads the characters (not the colours) of the cells from top-left to bottom-right.
ScreenBlock saveScreenBlock(const Console& console, int top, int left, int bottom, int right);

// A framed window in blue on light grey with the page in it, until a key is pressed (the key is
// used up). Leaves the colours 7 on 1.
void showTextWindow(Console& console, int top, int left, int bottom, int right, const HelpPage& page);

// Writes the saved characters back in 7 on 1: the colours under the window are not restored.
void restoreScreenBlock(Console& console, const ScreenBlock& block);

}  // namespace radon
