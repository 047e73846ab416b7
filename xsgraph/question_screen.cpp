/*
 * Asks for the direction and the position of a slice and repeats both questions until the answers
 * fit the grid. Every text has a fixed place on the screen, so a new round overwrites the old one
 * and only the answers and the message have to be wiped.
 */
#include "xsgraph/question_screen.h"

#include <cmath>
#include <string>

#include "console/console.h"
#include "records/top_layer.h"

namespace radon {

namespace {

const char* const kWrongPosition = "wrong position,...try again";

// Asks at a place of the screen after wiping what an earlier answer left there.
void clearFrom(Console& console, int row, int column) {
    console.moveTo(row, column);
    // The starting column counts too: from column 15 of 80 there are 66 positions to blank. The
    // cursor then goes back, ready for the question.
    console.writeBlanks(kScreenColumns - column + 1);
    console.moveTo(row, column);
}

void showCounts(Console& console, const TopLayer& layer) {
    console.moveTo(6, 15);
    console.write("The number of cell along the length");
    console.writeNumber(layer.nLength, Separator::LineEnd);
    console.moveTo(8, 15);
    console.write("The number of cell along the width");
    console.writeNumber(layer.nWidth, Separator::LineEnd);
    console.moveTo(11, 15);
    console.write("Choose k is for axial cross section");
    console.moveTo(12, 15);
    console.write("Choose j is for transversal cross section");
}

void showRanges(Console& console, const TopLayer& layer) {
    console.moveTo(16, 15);
    console.write("Slice position should be within : ");
    console.moveTo(17, 15);
    console.write("    1 to ");
    // Join keeps the cursor on the row, so that the rest of the sentence can follow the number.
    console.writeNumber(layer.nLength, Separator::Join);
    console.write(" for k cross section");
    console.moveTo(18, 15);
    console.write("    1 to ");
    console.writeNumber(layer.nWidth, Separator::Join);
    console.write(" for j cross section");
}

void clearMessage(Console& console) {
    console.moveTo(15, 15);
    // Enough to cover the 27 characters of the wrong-position message.
    console.writeBlanks(30);
}

}  // namespace

Slice askSlice(Console& console, const TopLayer& layer) {
    // The wrong-position message stays up until the user has given the next answer.
    bool messageShown = false;
    for (;;) {
        if (!messageShown) clearMessage(console);
        showCounts(console, layer);
        clearFrom(console, 13, 15);
        const std::string answer =
            console.lineInput("    Your cross section (k/K or j/J)", InputForm::Question);
        if (messageShown) {
            clearMessage(console);
            messageShown = false;
        }
        const bool axial = answer == "k" || answer == "K";
        const bool transversal = answer == "j" || answer == "J";
        if (!axial && !transversal) continue;  // empty or any other answer: the questions again
        showRanges(console, layer);
        clearFrom(console, 22, 15);
        const float position = console.lineInputNumber("locate your slice position", InputForm::Question);
        // An axial slice is placed along the length, a transversal one across the width.
        const float end = axial ? layer.nLength : layer.nWidth;
        // Written as a negation so that a value that is not a number is refused as well. The test
        // comes before rounding, so 0.9 is not taken as 1.
        if (!(position >= 1 && position <= end)) {
            clearFrom(console, 22, 15);  // the refused answer goes with its question
            console.moveTo(15, 15);
            console.write(kWrongPosition);
            messageShown = true;
            continue;
        }
        // Halves go to the even cell in the default rounding mode: 2.5 becomes 2 and 3.5 becomes
        // 4.
        return Slice{axial, static_cast<int>(std::nearbyint(position))};
    }
}

}  // namespace radon
