/*
 * Loads the default inputs, draws them as fixed texts and asks one or two yes/no questions.
 * askYesNo accepts an answer only if isYes or isNo does, and it is returned in the letter case
 * typed, so callers should test it with those two functions.
 */
#include "pitsim/existing_data_screen.h"

#include <array>
#include <tuple>

#include "console/console.h"
#include "console/frames.h"

namespace radon {

namespace {

// Asks at one place until the answer is one of the four letters.
std::string askYesNo(Console& console, int row, const char* prompt) {
    for (;;) {
        console.moveTo(row, 3);
        std::string answer = console.lineInput(prompt, InputForm::Plain);
        if (isYes(answer) || isNo(answer)) return answer;
        // An empty line is refused like any other wrong answer.
        console.beep();
    }
}

}  // namespace

bool isYes(const std::string& answer) {
    return answer == "Y" || answer == "y";
}

bool isNo(const std::string& answer) {
    return answer == "N" || answer == "n";
}

ExistingDataAnswers existingDataScreen(Console& console, PitInputs& inputs) {
    const PitInputs defaults = defaultPitInputs();
    inputs.slabLength = defaults.slabLength;
    inputs.slabWidth = defaults.slabWidth;
    inputs.permeability = defaults.permeability;
    inputs.pitRadius = defaults.pitRadius;
    inputs.suctionCount = defaults.suctionCount;
    // Only the first suction point is loaded; the arrays keep their earlier values for the others.
    inputs.suctionX[0] = defaults.suctionX[0];
    inputs.suctionY[0] = defaults.suctionY[0];
    inputs.appliedPressure[0] = defaults.appliedPressure[0];

    console.clearScreen();
    ScreenFrame(console, 1, 80, 2, 23);
    console.moveTo(3, 27);
    console.write("E X I S T I N G   D A T A");
    ScreenFrame(console, 3, 78, 4, 12);
    // The defaults as fixed texts, as the screen has always shown them.
    static const std::array<std::tuple<int, int, const char*>, 7> texts{{
        {6, 5, "Slab length (ft)    :  50"},
        {6, 40, "Slab width (ft)    :  50"},
        {8, 5, "Permeability (cm2)  :  .0000006"},
        {8, 40, "Pit radius (cm)    :  46"},
        {10, 5, "No. suction points  :  1"},
        {14, 10, "Suction       X (ft)        Y (ft)     Applied Pressure (Pa)"},
        {15, 13, "1            25            25             400"},
    }};
    // These texts are not built from the inputs, so a change in defaultPitInputs must be made in
    // them by hand too.
    for (const auto& [row, column, text] : texts) {
        console.moveTo(row, column);
        console.write(text);
    }
    SeparatorLine(console, 17);

    ExistingDataAnswers answers;
    answers.edit = askYesNo(console, 19, "DO YOU WISH TO EDIT THE EXISTING DATA ? (Y/N) : ");
    // After a yes, continueAnswer stays empty, and both isYes and isNo are false for it.
    if (isNo(answers.edit))
        answers.continueAnswer =
            askYesNo(console, 20, "DO YOU WANT TO CONTINUE ANALYZING THESE DATA ? (Y/N): ");
    return answers;
}

}  // namespace radon
