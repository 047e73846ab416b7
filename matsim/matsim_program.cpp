/*
 * Runs the main menu loop of the mat program and carries out its choices. A choice goes from the
 * menu box to dispatch, which returns either 0 for the menu or another choice to run straight
 * away, so one action can lead into the next. The hand-over flags, the inputs and the pressure
 * field live in one object for the whole run, and decide which actions are open. A sprung Ctrl+C
 * trap is caught around the menu and its action, clears the flags and brings the menu back.
 */
#include "matsim/matsim_program.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/menu_box.h"
#include "matsim/mat_analysis.h"
#include "matsim/mat_existing_data_screen.h"
#include "matsim/mat_results_screen.h"
#include "matsim/mat_title_screens.h"
#include "matsim/slab_figure.h"
#include "matsim/yes_no.h"
#include "model/mat_inputs.h"
#include "records/data_files.h"
#include "records/handover_flags.h"
#include "solver/relaxation.h"

namespace radon {

namespace {

constexpr long kTitlePause = 99999;
// How long the trap's message stays before the menu clears it: as long as the title stays.
constexpr long kTrapMessagePause = 99999;

// The values follow the order of the menu items in run(), counted from 1, which leaves 0 free to
// mean "back to the menu". A new item needs its place in both lists.
enum Choice { kEnterData = 1, kSlabFigure, kDataAnalysis, kResults, kGraph, kQuit };

class MatProgram {
  public:
    MatProgram(Console& console, DataFiles& files) : console_(console), files_(files) {}

    void run() {
        startUp();
        const std::vector<std::string> items{
            "Enter / Edit  Data",       "Slab Figure", "Data Analysis", "Pressure Extension File",
            "Pressure Extension Graph", "Quit"};
        for (;;) {
            try {
                console_.setColour(kLightGrey, kBlue);
                int choice = MenuBox(console_, "MAIN MENU", items, Rectangle{17, 63, 7, 18}, true);
                // Cleared at each return to the menu, so the mark survives only within one chain
                // of choices: set by the accepted defaults, read by the analysis that follows
                // directly.
                fromDefaults_ = false;
                while (choice != 0) choice = dispatch(choice);
            } catch (const CtrlCTrapSprung&) {
                trapSprung();
                continue;
            }
            // Tested after the chain of choices has ended, so quit() finishes its clean-up before
            // the loop is left and RADON is started. The trap's path skips this test and shows the
            // menu again.
            if (quitting_) break;
        }
        console_.clearScreen();
        console_.runProgram("RADON");
    }

  private:
    void startUp() {
        console_.setTextMode();
        console_.setColour(kLightGrey, kBlue);
        console_.clearScreen();
        analysisDone_ = false;
        flags_ = readHandoverFlags(files_);
        // A flag of -1 goes straight to the menu, without title, pause or introduction. quit() and
        // the trap both write 0 here, so the title returns at the next start.
        if (flags_.skipTitle == -1) return;
        showMatTitleScreen(console_);
        console_.pause(kTitlePause);
        showMatIntroduction(console_);
    }

    // Runs one menu choice; returns the choice to dispatch next without the menu, or 0.
    int dispatch(int choice) {
        switch (choice) {
            case kEnterData:
                console_.runProgram("ENTER");
                return 0;
            case kSlabFigure:
                slabFigure();
                return 0;
            case kDataAnalysis:
                return dataAnalysis();
            case kResults:
                if (analysisDone_) {
                    showMatResults(console_, files_);
                } else {
                    showNoMatResultsYet(console_);
                }
                return 0;
            case kGraph:
                console_.runProgram("XSGRAPH");
                return 0;
            case kQuit:
                quit();
                return 0;
        }
        return 0;
    }

    void slabFigure() {
        if (flags_.dataReady == 0) {
            console_.moveTo(12, 17);
            console_.writeLine("YOU HAVE TO ENTER DATA OR USE THE DEFAULT DATA");
            console_.moveTo(13, 17);
            console_.writeLine("Press any key to return to MAIN MENU");
            console_.waitKey();
            return;
        }
        drawSlabFigure(console_, files_);
    }

    // With no data ready the existing data are offered first. A yes to editing wins over a yes to
    // continuing; continuing sets dataReady to -1 and returns kDataAnalysis, so dispatch calls
    // this method again and the second pass runs the analysis. Any other pair of answers returns
    // 0.
    int dataAnalysis() {
        if (flags_.dataReady == 0) {
            const ExistingDataAnswers answers = showExistingData(console_, files_, inputs_);
            if (isYesAnswer(answers.edit)) return kEnterData;
            if (isYesAnswer(answers.continueAnswer)) {
                flags_.dataReady = -1;
                fromDefaults_ = true;
                return kDataAnalysis;
            }
            return 0;
        }
        const MatAnalysisOutcome outcome = runMatAnalysis(console_, files_, inputs_, field_);
        // Nothing in the menu loop clears this again, so a later refused or abandoned analysis
        // leaves the results screen open to the earlier one.
        if (outcome == MatAnalysisOutcome::Completed) analysisDone_ = true;
        // The defaults serve one analysis; the next Data Analysis offers them again.
        if (fromDefaults_) flags_.dataReady = 0;
        // A refused run leads straight to data entry, since the same inputs would be refused
        // again.
        return outcome == MatAnalysisOutcome::Refused ? kEnterData : 0;
    }

    void quit() {
        flags_ = HandoverFlags{0, 0};
        writeHandoverFlags(files_, flags_);
        // Run files that are not there (no analysis, no results visit) are passed over.
        for (const char* name : {"OUTP.TMP", "NFILE.NMA", "MATSIM.TMP", "MATDIM.TMP"})
            files_.deleteFile(name);
        quitting_ = true;
    }

    // Both flags go back to 0 in memory and on file, which also withdraws defaults accepted just
    // before the trap sprang, as dataAnalysis() never reached its own reset.
    void trapSprung() {
        // Whatever the abandoned action had open for writing is dropped, not put in place.
        files_.abandonFile(1);
        files_.abandonFile(2);
        console_.leavePicture();  // the slab figure may have been on the graphics screen
        console_.setColour(kLightGrey, kBlue);
        console_.clearScreen();
        console_.moveTo(23, 5);
        console_.write("Key Ctrl C has been pressed.  Program has been terminated.");
        flags_ = HandoverFlags{0, 0};
        writeHandoverFlags(files_, flags_);
        console_.pause(kTrapMessagePause);
    }

    Console& console_;
    DataFiles& files_;
    HandoverFlags flags_;
    MatInputs inputs_;
    PressureField field_;
    bool analysisDone_ = false;
    bool fromDefaults_ = false;
    bool quitting_ = false;
};

}  // namespace

void runMatsim(Console& console, DataFiles& files) {
    MatProgram(console, files).run();
}

}  // namespace radon
