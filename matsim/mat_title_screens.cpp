/*
 * Paints the two opening text screens of the mat program by writing fixed text at fixed positions.
 * The title screen paints and returns at once, so its caller decides how long it stays, while the
 * introduction holds the program until a key is pressed. They share nothing but the console and
 * its current colour, which each sets before it writes.
 */
#include "matsim/mat_title_screens.h"

#include <array>

#include "console/console.h"
#include "console/frames.h"

namespace radon {

void showMatTitleScreen(Console& console) {
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    console.setColour(kBlack, kLightGrey);
    // The frame takes its two columns first and then its two rows, the reverse of moveTo's row and
    // column: columns 15 to 65 and rows 5 to 18, around the text on rows 7 to 15.
    ScreenFrame(console, 15, 65, 5, 18);
    console.setColour(kLightGrey, kBlue);
    console.moveTo(7, 36);
    console.write("DRAINMAT");
    console.moveTo(9, 34);
    console.write("Version 2.1 April 1992");
    console.moveTo(10, 29);
    console.write("Sub-slab depressurization model");
    console.moveTo(12, 32);
    console.write("Radon mitigation engineering");
    console.setColour(kRed, kBlue);
    console.moveTo(14, 23);
    console.write("Authors: the model development team");
    console.moveTo(15, 36);
    console.write("drainage-mat modelling");
    console.setColour(kLightGrey, kBlue);
}

void showMatIntroduction(Console& console) {
    console.setTextMode();
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    console.moveTo(3, 34);
    console.write("INTRODUCTION");
    ScreenFrame(console, 5, 76, 2, 21);
    static const std::array<const char*, 15> lines{
        "    This program predicts pressure field extension which result",
        "from the operation of sub-slab depressurization system using",
        "drainmat used for indoor radon mitigation.",
        "    Development of this model was accomplished through the use",
        "of a control volume approach to discritize a three dimensional",
        "sub-slab volume, and finite difference techniques to solve the",
        "resulting system of differential equations in three-dimension.",
        "The system flow rate and pressure field are provided as ",
        "outputs and are indicators of mitigation system performance.",
        "    The user may enter or edit data through the keyboard, or",
        "may use the default values of the data.   The output of this",
        "program is automaticaly stored in a file which can be renamed.",
        "A graph represent the cross section curve of the control ",
        "volume position vs. pressure extention is available. A help",
        "menu is provided for each input by typing F1. ",
    };
    // Fifteen lines from row 5 end on row 19, inside the frame that closes on row 21; a
    // seventeenth line would land on the frame's lower edge.
    int row = 5;
    for (const char* line : lines) {
        console.moveTo(row++, 9);
        console.write(line);
    }
    console.moveTo(23, 7);
    console.write("Press any key to continue...");
    console.waitKey();
}

}  // namespace radon
