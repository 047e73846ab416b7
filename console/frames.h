#pragma once

namespace radon {

class Console;

struct Rectangle {
    int left = 1;
    int right = 80;
    int top = 1;
    int bottom = 25;
    int innerWidth() const { return right - left - 1; }
};

// A double-line rectangle in the current colours.
void ScreenFrame(Console& console, int left, int right, int top, int bottom);
// A menu frame: the double-line rectangle with title and prompt bands and "Enter Selection:  ".
void MenuFrame(Console& console, int left, int right, int top, int bottom);
// A full-width single-line separator joined to the sides of a full-screen frame.
void SeparatorLine(Console& console, int row);

// Column of the menu prompt "Enter Selection:  " in a box from left to right.
int menuPromptColumn(int left, int right);

}  // namespace radon
