/*
 * Paints the two opening screens at fixed rows and columns. The title screen returns at once and
 * leaves it to the caller how long it stays visible, while the introduction waits for a key. Each
 * clears the screen itself, and the introduction also sets its own colours because the title
 * leaves red as the current one.
 */
#include "pitsim/title_screens.h"

#include <array>
#include <utility>

#include "console/console.h"
#include "console/frames.h"

namespace radon {

void showTitleScreen(Console& console) {
    console.clearScreen();
    console.setColour(kBlack, kLightGrey);
    ScreenFrame(console, 15, 65, 5, 18);
    // Only the frame is drawn in black on light grey; the text needs the normal colours back.
    console.setColour(kLightGrey, kBlue);
    console.moveTo(7, 34);
    console.write("SUCTION PIT");
    console.moveTo(9, 34);
    console.write("Version 2.1  July 1992");
    console.moveTo(10, 29);
    console.write("Sub-slab depressurization model");
    console.moveTo(12, 32);
    console.write("Radon mitigation engineering");
    console.setColour(kRed, kBlue);
    console.moveTo(14, 23);
    console.write("Authors: the model development team");
    console.moveTo(15, 36);
    console.write("soil-gas flow modelling");
    console.moveTo(16, 36);
    console.write("indoor radon research");
}

void showIntroduction(Console& console) {
    console.setTextMode();
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    console.moveTo(3, 34);
    console.write("INTRODUCTION");
    ScreenFrame(console, 5, 77, 2, 22);
    // Each entry is a screen row and its text; skipped row numbers make the gaps between
    // paragraphs. The size must match the entries, since a missing one would be row 0 with a null
    // text. Text starts at column 7 and the frame's right side is at 77, so a line can have at
    // most 70 characters. Row 23 puts the prompt below the frame, which ends at row 22.
    static const std::array<std::pair<int, const char*>, 15> lines{{
        {4, "------ COMPUTER MODELING OF SUB SLAB DEPRESSURIZATION SYSTEM ------"},
        {6, "This program  predicts  pressure field extension which result from"},
        {7, "the operation of sub-slab depressurization systems used for indoor"},
        {8, "radon mitigation."},
        {10, "Development of this model was accomplished through the use of a"},
        {11, "control volume approach to discretize a three-dimensional sub-slab"},
        {12, "volume, and finite difference techniques to solve the resulting "},
        {13, "systems of differential equations in three-dimensions. The system"},
        {14, "flow rate and pressure field extension are provided as outputs, and"},
        {15, "are indicators of mitigation system performance."},
        {17, "The user may enter or edit data through the keyboard, or may use the"},
        {18, "devault values of the data. The output of this program is automaticaly"},
        {19, "stored in a file which can be renamed.  A help menu is available for"},
        {20, "each input by typing F1."},
        {23, "Press any key to continue..."},
    }};
    for (const auto& [row, text] : lines) {
        console.moveTo(row, 7);
        console.write(text);
    }
    console.waitKey();
}

}  // namespace radon
