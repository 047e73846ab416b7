/*
 * Draws the screen shown while an analysis runs, in a one-mat or a two-mat layout. The fixed part
 * comes first, since it clears the screen; then the figures and the red message are drawn for a
 * pass and the message is erased after its sweep, and the closing line ends the run. Nothing is
 * kept between calls, so the caller must pass the same MatProgressScreen throughout.
 */
#include "matsim/mat_progress_screen.h"

#include "console/console.h"
#include "console/frames.h"
#include "console/screen_lines.h"

namespace radon {

namespace {

// What differs between the two screens. The labels are padded to 21 characters, so that a figure
// starts in the same column on both; the blanking in drawMatProgressPass relies on this for the
// flow in.
struct Layout {
    int frameBottom;
    const char* widthLabel;
    const char* pressureLabel;
    const char* flowInLabel;
    int messageRow;
    int endRow, endColumn;
};

// The closing line shares the row of the progress message and is the wider of the two: columns 23
// to 58 here cover the message's 27 to 51, so no part of it can remain.
const Layout kSingleMat{23, "SLAB WIDTH  (ft)   : ", "PRESSURE   (Pa)    : ", "FLOW IN  (cm3/sec) : ", 21, 21,
                        23};
const Layout kTwoMats{22, "SLAB WIDTH (ft)    : ", "PRESSURE  (Pa)     : ", "FLOW IN (cm3/sec)  : ", 20, 20,
                      22};

const Layout& layoutOf(MatProgressScreen screen) {
    return screen == MatProgressScreen::SingleMat ? kSingleMat : kTwoMats;
}

void labelAndTime(Console& console, int row, int column, const char* label) {
    console.moveTo(row, column);
    console.write(label);
    console.writeLine(console.timeOfDay());
}

void label(Console& console, int row, int column, const char* text) {
    console.moveTo(row, column);
    console.writeLine(text);
}

const char* singleMatLabel(float position) {
    // A position other than kAxial is labelled transversal, here and in twoMatLabel.
    return position == kAxial ? "DRAINMAT (1) - AXIAL " : "DRAINMAT (1) - TRANSVERSAL";
}

const char* twoMatLabel(int mat, float position) {
    if (mat == 1) return position == kAxial ? "DRAINMAT(1) - AXIAL" : "DRAINMAT(1) - TRANSVERSAL";
    return position == kAxial ? "DRAINMAT(2) - AXIAL" : "DRAINMAT(2) - TRANSVERSAL";
}

}  // namespace

MatProgressScreen progressScreenFor(const MatInputs& inputs) {
    // A count other than 1 gets the two-mat screen.
    return inputs.matCount == 1 ? MatProgressScreen::SingleMat : MatProgressScreen::TwoMats;
}

void drawMatProgressFixedPart(Console& console, MatProgressScreen screen, const MatInputs& inputs,
                              float cellCount) {
    const Layout& layout = layoutOf(screen);
    console.clearScreen();
    ScreenFrame(console, 3, 77, 3, layout.frameBottom);
    writeLabelledNumber(console, 6, 7, "SLAB LENGTH (ft)   :", inputs.slabLength);
    writeLabelledNumber(console, 8, 7, layout.widthLabel, inputs.slabWidth);
    writeLabelledNumber(console, 6, 40, layout.pressureLabel, inputs.pressure);
    writeLabelledNumber(console, 8, 40, "PERMEABILITY (cm2) : ", inputs.permeability);
    labelAndTime(console, 18, 7, "INITIAL TIME       : ");
    writeLabelledNumber(console, 10, 7, "NUMBER OF DRAINMAT : ", inputs.matCount);
    if (screen == MatProgressScreen::SingleMat) {
        writeLabelledNumber(console, 10, 40, "DRAINMAT WIDTH (cm): ", inputs.matWidth);
        label(console, 12, 7, singleMatLabel(inputs.matPosition[0]));
    } else {
        writeLabelledNumber(console, 10, 40, "NUMBER OF CELL     : ", cellCount);
        label(console, 12, 7, twoMatLabel(1, inputs.matPosition[0]));
        label(console, 12, 40, twoMatLabel(2, inputs.matPosition[1]));
    }
}

void drawMatProgressPass(Console& console, MatProgressScreen screen, const FlowSummary& summary) {
    const Layout& layout = layoutOf(screen);
    writeLabelledNumber(console, 14, 7, "COUNTER            : ", summary.counter);
    // The label is 21 characters from column 40, so the figure starts at column 61. Blanking 13
    // columns, 61 to 73, removes the previous figure and stays clear of the frame at column 77.
    console.moveTo(16, 61);
    console.writeBlanks(13);
    writeLabelledNumber(console, 16, 40, "FLOW OUT (cm3/sec) : ", summary.flowOut);
    console.moveTo(14, 61);
    console.writeBlanks(13);
    writeLabelledNumber(console, 14, 40, layout.flowInLabel, summary.flowIn);
    // A shorter efficiency than the one before must not leave that one's last digits behind.
    console.moveTo(16, 28);
    // Columns 28 to 38 only: the flow out label starts at column 40 on the same row.
    console.writeBlanks(11);
    writeLabelledNumber(console, 16, 7, "EFFICIENCY (%)     : ", summary.efficiency);
    labelAndTime(console, 18, 40, "FINAL TIME         : ");
    console.moveTo(layout.messageRow, 27);
    console.setColour(kRed, kBlue);
    console.writeLine("CALCULATION  IN  PROGRESS");
    // Back to the normal colours, or later writes would come out red.
    console.setColour(kLightGrey, kBlue);
    // Puts the figures and the message on the terminal before the sweep starts.
    console.present();
}

void eraseMatProgressMessage(Console& console, MatProgressScreen screen) {
    console.moveTo(layoutOf(screen).messageRow, 27);
    // 25 blanks are exactly the length of the progress message.
    console.writeBlanks(25);
}

void showMatProgressEnd(Console& console, MatProgressScreen screen) {
    const Layout& layout = layoutOf(screen);
    console.moveTo(layout.endRow, layout.endColumn);
    console.writeLine("Press any key to return to MAIN MENU");
}

}  // namespace radon
