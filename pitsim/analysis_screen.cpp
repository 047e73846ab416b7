#include "pitsim/analysis_screen.h"

#include <string>

#include "console/console.h"
#include "console/frames.h"
#include "console/screen_lines.h"
#include "model/pit_analysis.h"
#include "pitsim/pit_refusal_screen.h"
#include "records/contour_file.h"
#include "records/run_record.h"

namespace radon {

namespace {

void suctionPosition(Console& console, int row, const char* label, const PitInputs& inputs, int point) {
    console.moveTo(row, 7);
    console.write(label);
    console.writeNumber(inputs.suctionX[point], Separator::Zone);
    console.writeNumber(inputs.suctionY[point], Separator::Zone);
    console.writeNumber(inputs.appliedPressure[point], Separator::LineEnd);
}

void drawFixedPart(Console& console, const PitInputs& inputs, const PitGrid& grid) {
    ScreenFrame(console, 1, 80, 2, 23);
    writeLabelledNumber(console, 4, 7, "SLAB LENGTH (ft)    :", inputs.slabLength);
    writeLabelledNumber(console, 6, 7, "SLAB WIDTH (ft)     :", inputs.slabWidth);
    writeLabelledNumber(console, 4, 40, "PERMEABILITY (cm2)  :", inputs.permeability);
    writeLabelledNumber(console, 6, 40, "NO. SUCTION POINTS  :", inputs.suctionCount);
    writeLabelledNumber(console, 8, 7, "PIT RADIUS (cm)     :", inputs.pitRadius);
    writeLabelledNumber(console, 8, 40, "NUMBER OF CELL      :", static_cast<float>(grid.cellCount));
    console.moveTo(20, 7);
    console.write("INITIAL TIME        : ");
    console.writeLine(console.timeOfDay());
    suctionPosition(console, 10, "SUCTION 1 POSITION  :  ", inputs, 0);
    if (inputs.suctionCount >= 2) suctionPosition(console, 12, "SUCTION 2 POSITION  :  ", inputs, 1);
    if (inputs.suctionCount == 3) suctionPosition(console, 14, "SUCTION 3 POSITION  :  ", inputs, 2);
}

// The counter of the pass about to sweep, with the measures of the sweep before it.
void drawPass(Console& console, const FlowSummary& summary) {
    console.setColour(kRed, kBlue);
    console.moveTo(22, 26);
    console.write("  CALCULATION  IN  PROGRESS");
    console.setColour(kLightGrey, kBlue);
    writeLabelledNumber(console, 16, 7, "COUNTER             :", summary.counter);
    console.moveTo(18, 62);
    console.writeBlanks(16);
    writeLabelledNumber(console, 18, 40, "FLOW OUT (cm3/sec)  : ", summary.flowOut);
    console.moveTo(16, 62);
    console.writeBlanks(16);
    writeLabelledNumber(console, 16, 40, "FLOW IN (cm3/sec)   : ", summary.flowIn);
    // A shorter efficiency than the one before must not leave that one's last digits behind.
    console.moveTo(18, 29);
    console.writeBlanks(10);
    writeLabelledNumber(console, 18, 7, "EFFICIENCY  (%)     : ", summary.efficiency);
    console.moveTo(20, 40);
    console.write("FINAL TIME          : ");
    console.writeLine(console.timeOfDay());
    console.present();
}

// Writes CONTOUR.DAT and then SUCTPIT.TMP; on failure tells the user on row 21. A run record
// left from an earlier run is removed when it no longer matches CONTOUR.DAT.
bool storeResults(Console& console, DataFiles& files, const PitInputs& inputs, const PressureField& field,
                  const FlowSummary& summary) {
    const char* failure = nullptr;
    if (!writeContourFile(files, field)) {
        failure = "CONTOUR.DAT COULD NOT BE WRITTEN: THE RESULTS ARE NOT STORED";
    } else if (!writeRunRecord(files, inputs, summary)) {
        files.deleteFile("suctpit.tmp");
        failure = "SUCTPIT.TMP COULD NOT BE WRITTEN: THE RESULTS ARE NOT STORED";
    }
    if (failure == nullptr) return true;
    console.beep();
    console.setColour(kRed, kBlue);
    console.moveTo(21, 7);
    console.write(failure);
    console.setColour(kLightGrey, kBlue);
    return false;
}

// Esc stopped the run: say so over the progress line until a key is pressed.
void showAbandoned(Console& console) {
    console.setColour(kRed, kBlue);
    console.moveTo(21, 7);
    console.write("THE RUN WAS ABANDONED WITH Esc: NO FILE HAS BEEN WRITTEN");
    console.setColour(kLightGrey, kBlue);
    console.moveTo(22, 23);
    console.write("Press any key to return to MAIN MENU");
    console.waitKey();
}

}  // namespace

AnalysisOutcome runAnalysisScreen(Console& console, DataFiles& files, const PitInputs& inputs,
                                  PressureField& field) {
    // A key typed during the run is kept for the final key press, as a waiting key would be;
    // Esc abandons the run. Keys after the first one stay waiting for the menu.
    bool keyTypedAhead = false;
    bool escaped = false;
    PitAnalysisWatch watch;
    watch.runStarting = [&](const PitGrid& grid) { drawFixedPart(console, inputs, grid); };
    watch.passStarted = [&](const FlowSummary& summary) {
        if (summary.counter > 1 && !keyTypedAhead) {
            const std::string key = console.readKey();
            if (key == keys::kEscape) {
                escaped = true;
                return false;
            }
            keyTypedAhead = !key.empty();
        }
        drawPass(console, summary);
        return true;
    };
    // A pass the terminal would not show is not drawn (nor its figures worked out); Esc is looked
    // for at the passes drawn, many times a second.
    watch.passSeen = [&console] { return console.presentDue(); };
    watch.cancel = &console.ctrlCFlag();
    const PitAnalysis analysis = analysePit(inputs, field, watch);
    if (analysis.end == PitAnalysisEnd::Refused) {
        showPitRefusal(console, analysis.grid);
        return AnalysisOutcome::Refused;
    }
    if (analysis.end == PitAnalysisEnd::FlowNotFinite) {
        showPitRunStopped(console);
        return AnalysisOutcome::Refused;
    }
    const std::optional<FlowSummary>& summary = analysis.summary;
    if (!summary) {
        if (!escaped) console.checkTrap();  // a Ctrl+C stopped the sweep: the program ends
        if (escaped) showAbandoned(console);
        return AnalysisOutcome::Abandoned;
    }
    const bool stored = storeResults(console, files, inputs, field, *summary);
    console.moveTo(22, 23);
    console.write("Press any key to return to MAIN MENU");
    if (!keyTypedAhead) console.waitKey();
    return stored ? AnalysisOutcome::Stored : AnalysisOutcome::NotStored;
}

}  // namespace radon
