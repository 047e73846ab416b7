#include "pitsim/pit_refusal_screen.h"

#include "console/console.h"
#include "model/pit_refusal_text.h"

namespace radon {

void showPitRefusal(Console& console, PitRefusal refusal) {
    console.moveTo(13, 20);
    console.write(pitRefusalText(refusal));
    console.moveTo(15, 20);
    console.write(" Press any key to main menu ");
    console.waitKey();
}

void showPitRunStopped(Console& console) {
    console.clearScreen();
    console.moveTo(13, 20);
    console.write(" The flows grew too large to count: run stopped ");
    console.moveTo(14, 20);
    console.write(" No file was written ");
    console.moveTo(15, 20);
    console.write(" Press any key to main menu ");
    console.waitKey();
}

}  // namespace radon
