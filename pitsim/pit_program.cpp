/*
 * Runs the suction-pit program as a menu loop over one set of inputs, one pressure field and three
 * flags. Entering data or accepting the existing data fills the inputs, the analysis turns them
 * into a grid and a field, and the results screen opens only after an analysis has been stored.
 * The flags carry that order from one menu choice to the next. On Quit the scratch files are
 * deleted before control passes to RADON.
 */
#include "pitsim/pit_program.h"

#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/menu_box.h"
#include "model/pit_grid.h"
#include "model/pit_inputs.h"
#include "pitsim/analysis_screen.h"
#include "pitsim/edit_entry_screen.h"
#include "pitsim/existing_data_screen.h"
#include "pitsim/pit_refusal_screen.h"
#include "pitsim/results_screen.h"
#include "pitsim/title_screens.h"
#include "solver/relaxation.h"

namespace radon {

namespace {

constexpr long kTitlePause = 100000;

class PitProgram {
  public:
    explicit PitProgram(Console& console) : console_(console) {}

    void run() {
        startUp();
        const std::vector<std::string> items{"Enter / Edit  Data", "Data Analysis", "Pressure Extension File",
                                             "Quit"};
        for (;;) {
            console_.setColour(kLightGrey, kBlue);
            const int choice = MenuBox(console_, "MAIN MENU", items, Rectangle{17, 63, 7, 18}, true);
            // Cleared before each choice is acted on, so it is true only during the Data Analysis
            // call in which the existing data was accepted.
            fromDefaults_ = false;
            if (choice == 1) editData();
            if (choice == 2) dataAnalysis();
            if (choice == 3) pressureExtensionFile();
            if (choice == 4) break;
        }
        // Scratch files that are not there (no analysis yet; DIM.TMP never) are passed over.
        console_.deleteFile("SUCTPIT.TMP");
        console_.deleteFile("DIM.TMP");
        console_.clearScreen();
        console_.runProgram("RADON");
    }

  private:
    void startUp() {
        console_.setTextMode();
        console_.setColour(kLightGrey, kBlue);
        console_.clearScreen();
        showTitleScreen(console_);
        console_.pause(kTitlePause);
        showIntroduction(console_);
        dataReady_ = false;
        analysisDone_ = false;
        console_.clearScreen();
    }

    void editData() {
        // Entry starts from zeroed inputs, so nothing from an earlier entry or analysis is carried
        // in from here.
        inputs_ = PitInputs{};
        editEntryScreen(console_, inputs_, dataReady_);
    }

    // Data that is ready goes straight to the analysis. Otherwise the existing data is offered: a
    // yes to editing wins over a yes to continuing, and with neither the menu returns without a
    // run.
    void dataAnalysis() {
        if (dataReady_) {
            analyse();
            return;
        }
        inputs_ = PitInputs{};
        const ExistingDataAnswers answers = existingDataScreen(console_, inputs_);
        if (isYes(answers.edit)) {
            editData();
        } else if (isYes(answers.continueAnswer)) {
            dataReady_ = true;
            fromDefaults_ = true;
            analyse();
        }
    }

    void analyse() {
        console_.clearScreen();
        const PitGrid grid = setUpPitGrid(inputs_);
        // A refused grid ends the attempt before any memory is taken for the field, and the field
        // of an earlier run is still held.
        if (grid.refusal != PitRefusal::None) {
            showPitRefusal(console_, grid);
            return;
        }
        field_ = PressureField();  // the field of an earlier run is given back first
        try {
            // A grid that passed the checks can still need more memory than there is; catching
            // that shows a message and returns to the menu instead of ending the program.
            field_ = PressureField(grid.depthCells, grid.widthCells, grid.lengthCells);
        } catch (const std::bad_alloc&) {
            field_ = PressureField();
            showPitRefusal(console_, PitRefusal::GridTooLarge);
            return;
        }
        const AnalysisOutcome outcome = runAnalysisScreen(console_, inputs_, grid, field_);
        // Once set, this stays set until the program ends, so a later refused run does not close
        // the results menu again.
        if (outcome == AnalysisOutcome::Stored) analysisDone_ = true;
        // The defaults serve one analysis; the next Data Analysis offers them again.
        if (fromDefaults_) dataReady_ = false;
    }

    void pressureExtensionFile() {
        if (analysisDone_) {
            showPitResults(console_);
        } else {
            showNoResultsYet(console_);
        }
    }

    Console& console_;
    PitInputs inputs_;
    PressureField field_;
    bool dataReady_ = false;
    bool analysisDone_ = false;
    bool fromDefaults_ = false;
};

}  // namespace

void runPitsim(Console& console) {
    PitProgram(console).run();
}

}  // namespace radon
