/*
 * Shows a page of text in a window and puts the covered characters back. The order matters:
 * saveScreenBlock before showTextWindow, then restoreScreenBlock with the saved block.
 */
#include "pitsim/help_window.h"

#include <string>

#include "console/console.h"
#include "console/frames.h"

namespace radon {

ScreenBlock saveScreenBlock(const Console& console, int top, int left, int bottom, int right) {
    // Both corners belong to the block: rows 5 to 7 and columns 10 to 13 give 3 * 4 = 12
    // characters.
    ScreenBlock block{top, left, bottom, right, {}};
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            block.characters.push_back(static_cast<std::int16_t>(console.screenChar(row, column)));
    return block;
}

void showTextWindow(Console& console, int top, int left, int bottom, int right, const HelpPage& page) {
    console.setColour(kBlue, kLightGrey);
    for (int row = top; row <= bottom; ++row) {
        console.moveTo(row, left);
        console.writeBlanks(right - left + 1);
    }
    ScreenFrame(console, left, right, top, bottom);
    for (std::size_t k = 0; k < page.size(); ++k) {
        // Text starts one cell inside the frame, so nine lines need a window of eleven rows.
        console.moveTo(top + 1 + static_cast<int>(k), left + 1);
        console.write(page[k]);
    }
    console.waitKey();
    console.setColour(kLightGrey, kBlue);
}

void restoreScreenBlock(Console& console, const ScreenBlock& block) {
    console.setColour(kLightGrey, kBlue);
    // Runs on across the rows, in the order saveScreenBlock filled the block.
    std::size_t next = 0;
    for (int row = block.top; row <= block.bottom; ++row) {
        console.moveTo(row, block.left);
        std::string characters;
        for (int column = block.left; column <= block.right; ++column)
            characters += static_cast<char>(block.characters[next++]);
        console.write(characters);
    }
}

}  // namespace radon
