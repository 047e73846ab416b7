/*
 * Tells the user why an analysis cannot go on or a data file cannot be used, then waits for a key.
 * A broken rule or a refused run is written over the screen as it stands, while a stopped run or a
 * file problem clears it first.
 */
#include "matsim/mat_check_screen.h"

#include <string>

#include "console/console.h"
#include "model/mat_rule_text.h"

namespace radon {

namespace {

void writeErrorDetected(Console& console) {
    console.moveTo(20, 20);
    console.write("There has been an error detected ");
}

void writeCentred(Console& console, int row, const std::string& text) {
    // Columns count from 1, hence the + 1: if kScreenColumns is 80, a text of 33 characters starts
    // at (80 - 33) / 2 + 1 = 24. The text must fit in the row, or the column falls below 1.
    console.moveTo(row, (kScreenColumns - static_cast<int>(text.size())) / 2 + 1);
    console.write(text);
}

}  // namespace

bool checkMatInputs(Console& console, const MatInputs& inputs) {
    // Inputs that keep the rules return at once, with nothing drawn and no key awaited.
    if (!matInputsBreakRules(inputs)) return false;
    writeErrorDetected(console);
    console.waitKey();
    return true;
}

void showMatRunRefusal(Console& console, const MatRunRefusal& refusal) {
    writeErrorDetected(console);
    writeCentred(console, 22, matRunRefusalText(refusal));
    writeCentred(console, 23, "Press any key to correct the data");
    console.waitKey();
}

void showMatRunStopped(Console& console) {
    console.clearScreen();
    console.moveTo(11, 7);
    console.writeLine("THE FLOWS GREW TOO LARGE TO BE COUNTED: THE ANALYSIS WAS STOPPED");
    console.moveTo(12, 7);
    console.writeLine("NO FILES WERE WRITTEN");
    console.moveTo(13, 7);
    console.writeLine("Press any key to correct the data");
    console.waitKey();
}

void showMatFileProblem(Console& console, std::string_view problem) {
    console.clearScreen();
    console.moveTo(11, 7);
    console.writeLine(problem);
    console.moveTo(12, 7);
    console.writeLine("Press any key to return to MAIN MENU");
    console.waitKey();
}

}  // namespace radon
