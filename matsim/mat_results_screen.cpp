/*
 * Shows the results of the last analysis from the files it left, and lets the user give PRES.DAT a
 * name of its own. The inputs and the flow summary are both read before anything is drawn, so a
 * file problem replaces the whole screen. After the rename question, the name of the file that now
 * holds the pressures goes into NFILE.NMA, where the graph looks for it. When PRES.DAT has gone,
 * NFILE.NMA is left alone.
 */
#include "matsim/mat_results_screen.h"

#include <optional>
#include <string>

#include "console/console.h"
#include "console/frames.h"
#include "console/screen_lines.h"
#include "matsim/mat_check_screen.h"
#include "matsim/yes_no.h"
#include "model/mat_inputs.h"
#include "records/data_files.h"
#include "records/mat_inputs_record.h"
#include "records/mat_run_files.h"
#include "records/result_name_file.h"

namespace radon {

namespace {

constexpr const char* kPressureFile = "PRES.DAT";

void matRow(Console& console, int row, const char* number, const MatInputs& in, int mat) {
    console.moveTo(row, 8);
    console.write(number);
    console.writeBlanks(13);
    // Join keeps the cursor on the row for the next column; the distance, as the last figure, ends
    // the line.
    console.writeNumber(in.matPosition[mat], Separator::Join);
    console.writeBlanks(14);
    console.writeNumber(in.matLength[mat], Separator::Join);
    console.writeBlanks(23);
    console.writeNumber(in.matDistance[mat], Separator::LineEnd);
}

// A negative pressure (an overpressure) or permeability runs for one sweep with positive flows:
// the screen says that its figures are no suction design.
void writeNoSuctionDesign(Console& console, const MatInputs& in) {
    // The pressure is tested first, so a run with both values negative is reported as an
    // overpressure run.
    const char* why = in.pressure < 0       ? "OVERPRESSURE RUN (A NEGATIVE PRESSURE): NOT A SUCTION DESIGN"
                      : in.permeability < 0 ? "NEGATIVE PERMEABILITY: THESE FLOWS ARE NOT A SUCTION DESIGN"
                                            : nullptr;
    if (why == nullptr) return;
    console.moveTo(15, 5);
    console.write(why);
}

void drawResults(Console& console, const MatInputs& in, const FlowSummary& summary) {
    console.clearScreen();
    ScreenFrame(console, 1, 80, 2, 23);
    console.moveTo(3, 25);
    console.writeLine("A N A L Y S I S    R E S U L T S");
    ScreenFrame(console, 3, 78, 4, 18);
    writeLabelledNumber(console, 6, 5, "Slab length (ft)    :  ", in.slabLength);
    writeLabelledNumber(console, 6, 40, "Slab width (ft)    :  ", in.slabWidth);
    writeLabelledNumber(console, 8, 5, "Permeability (cm2) :  ", in.permeability);
    writeLabelledNumber(console, 8, 40, "Pressure   (Pa)    :  ", in.pressure);
    writeLabelledNumber(console, 10, 5, "Number of Drainmat :  ", in.matCount);
    writeLabelledNumber(console, 10, 40, "Counter            :  ", summary.counter);
    console.moveTo(12, 5);
    console.writeLine("Drainmat     Position      Drainmat length (ft)   Distance from edge (ft)");
    matRow(console, 13, "1", in, 0);
    // The second mat's fields can hold values left from earlier inputs, so they are shown only
    // when the count is 2.
    if (in.matCount == 2) matRow(console, 14, "2", in, 1);
    // Uses row 15, below the two mat rows and above the flows on row 17.
    writeNoSuctionDesign(console, in);
    writeLabelledNumber(console, 17, 5, "Flow in total (cm3/sec):", summary.flowIn);
    writeLabelledNumber(console, 17, 40, "Flow out total (cm3/sec):", summary.flowOut);
    console.moveTo(19, 5);
    console.writeLine("DATA RESULT HAS BEEN STORED IN A FILE NAMED : PRES.DAT");
    SeparatorLine(console, 20);
}

const char* const kPressureFileGone = "PRES.DAT is no longer there: it was given a name of its own earlier.";

// Why the user may not give PRES.DAT a name: the names of the other screens, and no comma,
// which NFILE.NMA could not carry. Empty when the name will do.
std::string nameProblem(const std::string& name) {
    // The comma is tested before the shared checks, so its message wins when a name has several
    // problems.
    if (name.find(',') != std::string::npos) return "A name may not hold a comma: choose another name.";
    return renameNameProblem(name, name + ".DAT");
}

// Asks for the new name until PRES.DAT has it or cannot get it. Returns the name of the file
// holding the pressures afterwards, or nothing when PRES.DAT has gone; Esc keeps PRES.DAT.
std::optional<std::string> renamePressureFile(Console& console, DataFiles& files) {
    // A refused name or one already taken asks again; Esc, a rename, a missing PRES.DAT and a
    // failed rename end the loop.
    for (;;) {
        console.moveTo(22, 5);
        const std::optional<std::string> name = console.lineInputOrEscape(
            "Enter filename (max. 6 characters, without extention) : ", InputForm::Plain);
        if (!name) return std::string(kPressureFile);
        // An empty problem means the name will do. The check comes before renameFile, so a refused
        // name never reaches the disk.
        if (const std::string problem = nameProblem(*name); !problem.empty()) {
            askForAnotherName(console, problem);
            continue;
        }
        // The user types the name without its extension: RUN1 becomes RUN1.DAT, which is also the
        // name returned for NFILE.NMA.
        const std::string fileName = *name + ".DAT";
        switch (files.renameFile(kPressureFile, fileName)) {
            case RenameResult::Renamed:
                return fileName;
            case RenameResult::TargetExists:
                // Never overwrite: say so where the answered question stood, and ask again.
                askForAnotherName(console,
                                  "A file named " + fileName + " already exists: choose another name.");
                continue;
            case RenameResult::SourceMissing:
                endRenameDialogue(console, kPressureFileGone);
                // No name is returned, so the caller does not point NFILE.NMA at a file that is
                // not there.
                return std::nullopt;
            case RenameResult::Failed:
                endRenameDialogue(console,
                                  "PRES.DAT could not be renamed to " + fileName + ": it keeps its name.");
                // The pressures are still in PRES.DAT, so that name is returned and recorded as
                // after Esc.
                return std::string(kPressureFile);
        }
    }
}

}  // namespace

void showMatResults(Console& console, DataFiles& files) {
    const std::optional<MatInputs> inputs = readMatInputs(files);
    if (!inputs) {
        showMatFileProblem(console, "THE INPUTS OF THE LAST ANALYSIS COULD NOT BE READ FROM MATSIM.TMP");
        return;
    }
    // The flows and the counter come from OUTP.TMP, the inputs above from MATSIM.TMP; without
    // either one there is nothing complete to show.
    const std::optional<FlowSummary> summary = readMatRunSummary(files);
    if (!summary) {
        showMatFileProblem(console, "THE RESULTS OF THE LAST ANALYSIS COULD NOT BE READ FROM OUTP.TMP");
        return;
    }
    drawResults(console, *inputs, *summary);
    // Stays empty unless PRES.DAT or its new name is to be recorded. A no gives PRES.DAT, a yes
    // with the name RUN1 gives RUN1.DAT, and a missing PRES.DAT gives nothing.
    std::optional<std::string> resultName;
    for (;;) {
        console.moveTo(21, 5);
        const std::string answer =
            console.lineInput("Do you wish to rename the data file ? (Y/N): ", InputForm::Plain);
        if (isYesAnswer(answer) || isNoAnswer(answer)) {
            // NFILE.NMA keeps naming the file of its own name when PRES.DAT has moved there.
            if (!files.exists(kPressureFile)) {
                endRenameDialogue(console, kPressureFileGone);
            } else {
                resultName =
                    isYesAnswer(answer) ? renamePressureFile(console, files) : std::string(kPressureFile);
            }
            break;
        }
        console.beep();
        // The question is 45 characters from column 5, so the answer starts at column 50. Columns
        // 50 to 53 are blanked before asking again.
        console.moveTo(21, 50);
        console.writeBlanks(4);
    }
    // Written only after the rename has been settled, so that NFILE.NMA gets the final name. If
    // this fails, the renaming is not undone; the user is told which file the graph cannot find.
    if (resultName && !writeResultFileName(files, *resultName)) {
        endRenameDialogue(console,
                          "NFILE.NMA could not be written: the graph cannot find " + *resultName + ".");
    }
}

// Stands in for the results screen when there has been no analysis: it reads no files, shows its
// message and waits for a key.
void showNoMatResultsYet(Console& console) {
    console.clearScreen();
    console.moveTo(11, 7);
    console.writeLine("YOU HAVE TO RUN THE ANALYSIS PROCESS PRIOR TO THIS MENU");
    console.moveTo(12, 7);
    console.writeLine("Press any key to return to MAIN MENU");
    console.waitKey();
}

}  // namespace radon
