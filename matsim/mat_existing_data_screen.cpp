/*
 * Offers the default inputs for editing or for analysis as they are. The caller's inputs are
 * replaced first, then the screen is drawn and one or two yes/no questions are asked. MATSIM.TMP
 * is written only after a no to editing and a yes to analysing, and a failed write turns that yes
 * into a no.
 */
#include "matsim/mat_existing_data_screen.h"

#include "console/console.h"
#include "console/frames.h"
#include "matsim/yes_no.h"
#include "records/mat_inputs_record.h"

namespace radon {

namespace {

void drawExistingData(Console& console) {
    console.clearScreen();
    ScreenFrame(console, 1, 80, 2, 23);
    console.moveTo(3, 27);
    console.writeLine("E X I S T I N G   D A T A");
    ScreenFrame(console, 3, 78, 4, 12);
    // These figures are fixed text, not read from the inputs: a change to defaultMatInputs must be
    // made here too, or the screen shows other data than it stores.
    const struct {
        int row, column;
        const char* text;
    } lines[] = {
        {6, 5, "Slab length (ft)    :  50"},
        {6, 40, "Slab width (ft)    :  50"},
        {8, 5, "Permeability (cm2) :  .0000006"},
        {8, 40, "Pressure (Pa)      :  400"},
        {10, 5, "Number of Drainmat :  1"},
        {10, 40, "Drainmat width (cm):  48"},
        {14, 5, "Suction     Position      Drainmat length (ft)   Distance from edge (ft)"},
        {15, 8, "1           1                 25                      20"},
    };
    for (const auto& line : lines) {
        console.moveTo(line.row, line.column);
        console.writeLine(line.text);
    }
    SeparatorLine(console, 17);
}

// Asks at the given place until the answer is Y, y, N or n.
std::string askYesNo(Console& console, int row, const char* prompt) {
    for (;;) {
        console.moveTo(row, 3);
        const std::string answer = console.lineInput(prompt, InputForm::Plain);
        if (isYesAnswer(answer) || isNoAnswer(answer)) return answer;
        console.beep();
        console.moveTo(row, 3);
        // Clears columns 3 to 78, so the refused answer goes and the outer frame at column 80
        // stays.
        console.writeBlanks(76);
    }
}

}  // namespace

ExistingDataAnswers showExistingData(Console& console, DataFiles& files, MatInputs& current) {
    // Done before any question, so the caller holds the defaults whatever the answers are.
    current = defaultMatInputs(current);
    drawExistingData(console);
    ExistingDataAnswers answers;
    answers.edit = askYesNo(console, 19, "DO YOU WISH TO EDIT THESE EXISTING DATA ? (Y/N) : ");
    if (isYesAnswer(answers.edit)) return answers;
    answers.continueAnswer = askYesNo(console, 20, "DO YOU WANT TO CONTINUE ANALYZING THESE DATA ? (Y/N): ");
    if (isYesAnswer(answers.continueAnswer) && !writeMatInputs(files, current)) {
        console.beep();
        console.moveTo(21, 3);
        console.write("MATSIM.TMP COULD NOT BE WRITTEN. Press any key to return to MAIN MENU");
        console.waitKey();
        // The analysis reads its inputs back from MATSIM.TMP, so a yes must not stand when these
        // data did not get there.
        answers.continueAnswer = "N";
    }
    return answers;
}

}  // namespace radon
