/*
 * Shows the figures of the last analysis and offers to rename the contour file. The figures come
 * from the run record read back through DataFiles, not from values held in memory, so an
 * unreadable record ends in a message and a key press. After drawing, the user is asked about
 * renaming until the answer is yes or no, and a yes leads to a second dialogue that repeats until
 * a name works, the user gives up, or the rename cannot be done.
 */
#include "pitsim/results_screen.h"

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/frames.h"
#include "console/screen_lines.h"
#include "model/num_text.h"
#include "pitsim/existing_data_screen.h"
#include "records/data_files.h"
#include "records/run_record.h"

namespace radon {

namespace {

// Must equal the right side given to the second ScreenFrame call in drawResults, or values would
// be measured against the wrong column.
constexpr int kInnerFrameRight = 78;  // the right side of the frame around the figures
constexpr const char* kFlowInLabel = "Flow in total (cm3/sec):";
constexpr const char* kFlowOutLabel = "Flow out total (cm3/sec):";

// Whether a label and its value as a number item (with its blank) end before the inner frame.
bool fitsInFrame(int column, std::string_view label, float value) {
    // The sum is the first free column after the value and its blank, which may be the frame
    // column itself but not beyond it. The flow-out label has 25 characters, so from column 43 a
    // number text of 9 gives 43 + 34 + 1 = 78 and fits, while one of 10 gives 79 and does not.
    return column + static_cast<int>(label.size() + numText(value).size()) + 1 <= kInnerFrameRight;
}

// The flows side by side on row 17; when the flow out would reach the frame (a value in
// exponent form), one below the other on rows 16 and 17 instead.
void flowRows(Console& console, float flowIn, float flowOut) {
    if (fitsInFrame(43, kFlowOutLabel, flowOut)) {
        writeLabelledNumber(console, 17, 5, kFlowInLabel, flowIn);
        writeLabelledNumber(console, 17, 43, kFlowOutLabel, flowOut);
        return;
    }
    // Row 16 is free for this because the suction points use rows 13 to 15 at most.
    writeLabelledNumber(console, 16, 5, kFlowInLabel, flowIn);
    writeLabelledNumber(console, 17, 5, kFlowOutLabel, flowOut);
}

// The counter at the right of row 10; the longest counter drops its closing blank, which would
// stand on the frame.
void counterRow(Console& console, float counter) {
    const char* const label = "Counter            :  ";
    if (fitsInFrame(43, label, counter)) {
        writeLabelledNumber(console, 10, 43, label, counter);
        return;
    }
    console.moveTo(10, 43);
    console.write(label);
    console.write(numText(counter));
}

// The gaps are fixed numbers of blanks, not fixed columns: x starts at column 25 after a one-digit
// number, but y and the pressure shift with the length of the values before them. Join keeps the
// cursor on the row until the last value ends it.
void pointRow(Console& console, int row, const char* number, float x, float y, float pressure) {
    console.moveTo(row, 13);
    console.write(number);
    console.writeBlanks(11);
    console.writeNumber(x, Separator::Join);
    console.writeBlanks(10);
    console.writeNumber(y, Separator::Join);
    console.writeBlanks(10);
    console.writeNumber(pressure, Separator::LineEnd);
}

void drawResults(Console& console, const PitRunRecord& record) {
    const PitInputs& in = record.inputs;
    console.clearScreen();
    ScreenFrame(console, 1, 80, 2, 23);
    console.moveTo(3, 25);
    console.writeLine("A N A L Y S I S    R E S U L T S");
    ScreenFrame(console, 3, 78, 4, 18);
    writeLabelledNumber(console, 6, 5, "Slab length (ft)    :  ", in.slabLength);
    writeLabelledNumber(console, 6, 43, "Slab width (ft)    :  ", in.slabWidth);
    writeLabelledNumber(console, 8, 5, "Permeability (cm2)  :  ", in.permeability);
    writeLabelledNumber(console, 8, 43, "Pit radius (cm)    :  ", in.pitRadius);
    writeLabelledNumber(console, 10, 5, "No. suction points  :  ", in.suctionCount);
    counterRow(console, record.counter);
    console.moveTo(12, 10);
    console.writeLine("Suction       X (ft)        Y (ft)       Pressure (Pa)");
    pointRow(console, 13, "1", in.suctionX[0], in.suctionY[0], in.appliedPressure[0]);
    // The count is a float, but 2 and 3 are held exactly, so comparing with == works. Point 1 is
    // drawn whatever the count.
    if (in.suctionCount == 2 || in.suctionCount == 3)
        pointRow(console, 14, "2", in.suctionX[1], in.suctionY[1], in.appliedPressure[1]);
    if (in.suctionCount == 3)
        pointRow(console, 15, "3", in.suctionX[2], in.suctionY[2], in.appliedPressure[2]);
    flowRows(console, record.flowIn, record.flowOut);
    console.moveTo(19, 5);
    console.writeLine("DATA RESULT HAS BEEN STORED IN A FILE NAMED : CONTOUR.DAT");
    SeparatorLine(console, 20);
}

// Asks for the new name until CONTOUR.DAT has it or cannot get it; Esc keeps the old name.
void renameContourFile(Console& console, DataFiles& files) {
    const char* const kMissing = "CONTOUR.DAT is no longer there (renamed earlier): nothing to rename.";
    // Checked before asking, so that nobody types a name for a file that is gone. This can happen
    // on a second visit, as the figures come from the run record and stay readable after
    // CONTOUR.DAT was renamed.
    if (!files.exists("CONTOUR.DAT")) {
        endRenameDialogue(console, kMissing);
        return;
    }
    for (;;) {
        console.moveTo(22, 5);
        const std::optional<std::string> name = console.lineInputOrEscape(
            "Enter filename (max. 6 characters, without extention) : ", InputForm::Plain);
        // An empty optional means Esc; an empty name is a value of its own and goes on to the name
        // check.
        if (!name) return;
        const std::string fileName = *name + ".dat";
        // An empty problem text means the name is acceptable; otherwise the text is shown and the
        // question comes again.
        if (const std::string problem = renameNameProblem(*name, fileName); !problem.empty()) {
            askForAnotherName(console, problem);
            continue;
        }
        // The continue statements below act on the surrounding for loop, not on the switch, so
        // they lead back to the question.
        switch (files.renameFile("CONTOUR.DAT", fileName)) {
            case RenameResult::Renamed:
                return;
            case RenameResult::TargetExists:
                // Never overwrite: say so where the answered question stood, and ask again.
                askForAnotherName(console,
                                  "A file named " + fileName + " already exists: choose another name.");
                continue;
            // The file was there when the dialogue began, but it can disappear while the user is
            // typing.
            case RenameResult::SourceMissing:
                endRenameDialogue(console, kMissing);
                return;
            case RenameResult::Failed:
                endRenameDialogue(console, "CONTOUR.DAT could not be renamed to " + fileName + ".");
                return;
        }
    }
}

}  // namespace

void showPitResults(Console& console, DataFiles& files) {
    const std::optional<PitRunRecord> record = readRunRecord(files);
    if (!record) {
        console.clearScreen();
        console.moveTo(11, 7);
        console.writeLine("THE RESULTS OF THE LAST ANALYSIS COULD NOT BE READ FROM SUCTPIT.TMP");
        console.moveTo(12, 7);
        console.writeLine("Press any key to return to MAIN MENU");
        console.waitKey();
        return;
    }
    drawResults(console, *record);
    for (;;) {
        console.moveTo(21, 5);
        const std::string answer =
            console.lineInput("Do you wish to rename the data file ? (Y/N): ", InputForm::Plain);
        if (isYes(answer)) {
            renameContourFile(console, files);
            return;
        }
        if (isNo(answer)) return;
        // Anything that is neither yes nor no is refused with a beep. The question starts at
        // column 5 and is 45 characters long, so the answer stands at column 50; four blanks there
        // clear a short answer before the question is put again.
        console.beep();
        console.moveTo(21, 50);
        console.writeBlanks(4);
    }
}

void showNoResultsYet(Console& console) {
    console.clearScreen();
    console.moveTo(11, 7);
    console.writeLine("YOU HAVE TO RUN THE ANALYSIS PROCESS PRIOR TO THIS MENU");
    console.moveTo(12, 7);
    console.writeLine("Press any key to return to MAIN MENU");
    console.waitKey();
}

}  // namespace radon
