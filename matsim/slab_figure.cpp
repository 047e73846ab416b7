/*
 * Draws the slab and its mats as a plan on the graphics screen, from inputs read afresh from the
 * file. Lengths in feet become whole cells one mat width wide, then pixels, and everything is
 * placed around the slab's centre at (265, 190). If the inputs cannot be read, a text message
 * replaces the figure and graphics mode is never entered.
 */
#include "matsim/slab_figure.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/graphics_screen.h"
#include "model/mat_inputs.h"
#include "model/units.h"
#include "records/mat_inputs_record.h"

namespace radon {

namespace {

// The mats' thickness in drawMat is written out as 184 to 190 and 265 to 271, the same 6 pixels,
// so a new scale has to change those numbers too.
constexpr int kPixelsPerCell = 6;

// Figures this far out are cut by the viewport anyway; the bound keeps the arithmetic whole.
constexpr double kMostCells = 100000;

// Feet as whole cells of the grid: the fraction of a cell is dropped.
double cellsOf(float feet, float matWidth) {
    // The mat width is in centimetres. A slab of 20 feet with a mat 61 cm wide gives 609.6 / 61 =
    // 9.99, so 9 cells and 54 pixels.
    const double cells = std::trunc(static_cast<double>(std::fabs(feet)) * kCmPerFoot / matWidth);
    // A mat width of zero gives an infinite or undefined quotient, which becomes the largest size
    // instead of reaching the pixel arithmetic.
    return std::isfinite(cells) ? std::clamp(cells, 0.0, kMostCells) : kMostCells;
}

void drawMat(PictureCanvas& canvas, float position, double lengthPixels, double distancePixels,
             double slabLengthPixels, double slabWidthPixels) {
    // Rows grow downwards. With a slab 120 pixels wide and a distance of 30, an axial mat fills
    // rows 214 to 220; across a slab 180 pixels long, the same distance fills columns 205 to 211.
    if (position == kAxial) {
        // Along the length, its lower edge distancePixels above the slab's lower outline.
        canvas.fillBox(265 - lengthPixels / 2, 184 + slabWidthPixels / 2 - distancePixels,
                       265 + lengthPixels / 2, 190 + slabWidthPixels / 2 - distancePixels, kRed);
    } else {
        // Across the width, its left edge distancePixels right of the slab's left outline.
        canvas.fillBox(265 - slabLengthPixels / 2 + distancePixels, 190 - lengthPixels / 2,
                       271 - slabLengthPixels / 2 + distancePixels, 190 + lengthPixels / 2, kRed);
    }
}

}  // namespace

void drawSlabFigure(Console& console, DataFiles& files) {
    const std::optional<MatInputs> read = readMatInputs(files);
    if (!read) {
        console.clearScreen();
        console.moveTo(12, 17);
        console.writeLine("THE INPUTS FILE MATSIM.TMP IS MISSING OR INCOMPLETE");
        console.moveTo(13, 17);
        console.writeLine("Press any key to return to MAIN MENU");
        console.waitKey();
        return;
    }
    const MatInputs& in = *read;
    const bool oneMat = in.matCount == 1;
    const double slabWidthPixels = kPixelsPerCell * cellsOf(in.slabWidth, in.matWidth);
    const double slabLengthPixels = kPixelsPerCell * cellsOf(in.slabLength, in.matWidth);

    GraphicsScreen screen(console, files.directory());
    screen.enter("slab-figure");
    PictureCanvas& canvas = screen.canvas();
    canvas.clearScreen();
    // The viewport measures 530 by 380 pixels, and half of that is the centre (265, 190) used for
    // the slab and the mats. Moving or resizing it means changing those constants.
    canvas.setViewport(50, 50, 580, 430, kGreen);
    canvas.floodFill(50, 50, kLightBlue, kBlue);
    canvas.moveTo(5, 26);
    canvas.write("DRAINMAT POSITION ON THE SLAB");

    const double halfLength = slabLengthPixels / 2, halfWidth = slabWidthPixels / 2;
    canvas.drawBox(265 - halfLength, 190 - halfWidth, 265 + halfLength, 190 + halfWidth, kWhite);
    canvas.drawBox(267 - halfLength, 192 - halfWidth, 263 + halfLength, 188 + halfWidth, kWhite);

    // A count of 1 draws the first mat alone; any other count draws every slot of the arrays.
    for (int mat = 0; mat < (oneMat ? 1 : kMaxMats); ++mat) {
        const std::size_t m = static_cast<std::size_t>(mat);
        drawMat(canvas, in.matPosition[m], kPixelsPerCell * cellsOf(in.matLength[m], in.matWidth),
                kPixelsPerCell * cellsOf(in.matDistance[m], in.matWidth), slabLengthPixels, slabWidthPixels);
    }
    canvas.fillBox(420, 340, 430, 346, kRed);

    canvas.moveTo(25, 10);
    canvas.write(oneMat ? "Slab Width (vertical) in feet   :" : "Slab Width (vertical) in feet    :");
    // The captions show the feet as entered, while the outline has lost the fraction of a cell, so
    // the two can differ by almost one mat width.
    canvas.writeNumber(in.slabWidth, Separator::LineEnd);
    canvas.moveTo(26, 10);
    canvas.write(oneMat ? "Slab Length (horizontal) in feet:" : "Slab Length (horizontal) in feet :");
    canvas.writeNumber(in.slabLength, Separator::LineEnd);
    canvas.moveTo(25, 62);
    canvas.write("Drainmat");

    screen.waitKey();
    const PictureSave save = screen.leave();
    console.setColour(kLightGrey, kBlue);
    tellIfPictureNotSaved(console, save);
}

}  // namespace radon
