/*
 * Shows the launcher menu in a loop and starts the chosen model program; only Quit leaves the
 * loop.
 */
#include "radon/radon_flow.h"

#include "console/console.h"
#include "console/frames.h"
#include "console/menu_box.h"

namespace radon {

// The launcher keeps no files of its own.
void runRadon(Console& console, DataFiles& /*files*/) {
    console.setTextMode();
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    const std::vector<std::string> items{"SUCTION PIT", "DRAINMAT", "Quit"};
    const Rectangle box{22, 58, 8, 17};
    for (;;) {
        // Colours and frame are set on every turn, so the menu is drawn afresh whenever runProgram
        // comes back here.
        console.setColour(kLightGrey, kBlue);
        MenuFrame(console, box.left, box.right, box.top, box.bottom);
        const int choice = MenuBox(console, "RADON PROGRAMS", items, box, false);
        if (choice == 1) console.runProgram("PITSIM");
        if (choice == 2) console.runProgram("MATSIM");
        if (choice == 3) return;
    }
}

}  // namespace radon
