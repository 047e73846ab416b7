#include "matsim/mat_check_screen.h"

#include <string>

#include "console/console.h"

namespace radon {

namespace {

void writeErrorDetected(Console& console) {
    console.moveTo(20, 20);
    console.write("There has been an error detected ");
}

void writeCentred(Console& console, int row, const std::string& text) {
    console.moveTo(row, (kScreenColumns - static_cast<int>(text.size())) / 2 + 1);
    console.write(text);
}

}  // namespace

bool checkMatInputs(Console& console, const MatInputs& inputs) {
    if (!matInputsBreakRules(inputs)) return false;
    writeErrorDetected(console);
    console.waitKey();
    return true;
}

std::string matRunRefusalText(const MatRunRefusal& refusal) {
    const std::string mat = "DRAINMAT (" + std::to_string(refusal.mat) + ")";
    switch (refusal.problem) {
        case MatRunProblem::None:
            return "";
        case MatRunProblem::MatPosition:
            return mat + " POSITION MUST BE 1 (AXIAL) OR -1 (TRANSVERSAL)";
        case MatRunProblem::NoPressure:
            return "A PRESSURE OF 0 Pa DRAWS NO FLOW: THE ANALYSIS COULD NEVER END";
        case MatRunProblem::NoPermeability:
            return "A PERMEABILITY OF 0 cm2 LETS NO FLOW: THE ANALYSIS COULD NEVER END";
        case MatRunProblem::NoFlow:
            return "PRESSURE AND PERMEABILITY ARE TOO SMALL TO DRAW ANY FLOW";
        case MatRunProblem::GridTooSmall:
            return "THE SLAB IS TOO SMALL FOR CELLS AS WIDE AS THE DRAINMAT";
        case MatRunProblem::GridTooLarge:
            return "THE GRID HAS TOO MANY CELLS FOR THE MEMORY OF THIS COMPUTER";
        case MatRunProblem::MatOutsideGrid:
            return mat + " DOES NOT LIE WITHIN THE SLAB, CLEAR OF ITS EDGES";
        case MatRunProblem::MatsShareCells:
            return "THE TWO DRAINMATS LIE ON THE SAME CELLS: THE ANALYSIS COULD NEVER END";
    }
    return "";
}

void showMatRunRefusal(Console& console, const MatRunRefusal& refusal) {
    writeErrorDetected(console);
    writeCentred(console, 22, matRunRefusalText(refusal));
    writeCentred(console, 23, "Press any key to correct the data");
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
