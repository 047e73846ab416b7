#include "pitsim/pit_refusal_screen.h"

#include <cctype>
#include <string>

#include "console/console.h"
#include "model/pit_refusal_text.h"
#include "model/pit_suction_place.h"

namespace radon {

namespace {

// A line of the refusal's explanation, in the manner of the message: a blank on either side.
void explanationLine(Console& console, int row, std::string text) {
    if (text.empty()) return;
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    console.moveTo(row, 20);
    console.write(" " + text + " ");
}

}  // namespace

void showPitRefusal(Console& console, PitRefusal refusal) {
    console.moveTo(13, 20);
    console.write(pitRefusalText(refusal));
    console.moveTo(15, 20);
    console.write(" Press any key to main menu ");
    console.waitKey();
}

void showPitRefusal(Console& console, const PitGrid& grid) {
    if (grid.refusal == PitRefusal::SuctionTooClose) {
        // Which point is at fault and where it may go, below the message.
        const SuctionPlaceText place = suctionPlaceText(grid);
        explanationLine(console, 17, place.where);
        explanationLine(console, 18, place.allowed);
    }
    showPitRefusal(console, grid.refusal);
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
