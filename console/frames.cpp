/*
 * Draws frames from line-drawing character codes in the console's current colours, using absolute
 * rows and columns with both ends included. Separators are laid over the sides of a frame, so the
 * frame has to be drawn before them.
 */
#include "console/frames.h"

#include <cmath>
#include <string>

#include "console/console.h"

namespace radon {

namespace {

void putAt(Console& console, int row, int column, int code) {
    console.moveTo(row, column);
    console.write(std::string(1, static_cast<char>(code)));
}

void horizontal(Console& console, int row, int column, int count, int code) {
    // A box without inner columns gives zero or less; a negative count cast to size_t would ask
    // for an enormous string.
    if (count <= 0) return;
    console.moveTo(row, column);
    console.write(std::string(static_cast<std::size_t>(count), static_cast<char>(code)));
}

void innerSeparator(Console& console, int row, int left, int right) {
    putAt(console, row, left, 199);
    putAt(console, row, right, 182);
    horizontal(console, row, left + 1, right - left - 1, 196);
}

}  // namespace

void ScreenFrame(Console& console, int left, int right, int top, int bottom) {
    putAt(console, top, left, 201);
    putAt(console, top, right, 187);
    putAt(console, bottom, left, 200);
    putAt(console, bottom, right, 188);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        putAt(console, row, left, 186);
        putAt(console, row, right, 186);
    }
    horizontal(console, top, left + 1, right - left - 1, 205);
    horizontal(console, bottom, left + 1, right - left - 1, 205);
}

int menuPromptColumn(int left, int right) {
    const int width = right - left - 1;
    // 18 is the length of the prompt with its two trailing blanks. For 1 to 80 this gives (78 -
    // 18) / 2 + 1 = 31. Halves go to the even column in the default rounding mode: 1 to 79 gives
    // 30.5, hence 30.
    return static_cast<int>(std::nearbyint((width - 18) / 2.0 + left));
}

void MenuFrame(Console& console, int left, int right, int top, int bottom) {
    ScreenFrame(console, left, right, top, bottom);
    // Comes after ScreenFrame, whose side characters in these two rows are replaced by the joints.
    innerSeparator(console, top + 2, left, right);
    innerSeparator(console, bottom - 2, left, right);
    console.moveTo(bottom - 1, menuPromptColumn(left, right));
    console.write("Enter Selection:  ");
}

void SeparatorLine(Console& console, int row) {
    innerSeparator(console, row, 1, 80);
}

}  // namespace radon
