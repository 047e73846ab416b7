/*
 * Picks the help page for a field, shows it in a window, and repairs the screen afterwards.
 * showFieldHelp saves the characters under the window, shows the page and puts the characters
 * back; redrawCoveredFields then repaints the coloured fields from the stored inputs. The window,
 * the page table and the repainting all depend on the row and column constants of the entry
 * screen, so moving a field can affect each of them.
 */
#include "pitsim/pit_help.h"

#include "console/console.h"
#include "pitsim/pit_fields.h"

namespace radon {

namespace {

// The window spans rows 7 to 17 and columns 15 to 65. It therefore covers the soil, count and
// suction-point rows but not the slab row 5, and redrawCoveredFields relies on that.
constexpr int kWindowTop = 7;
constexpr int kWindowLeft = 15;
constexpr int kWindowBottom = 17;
constexpr int kWindowRight = 65;

// Every page has nine entries, which is the eleven rows of the window less one at the top and one
// at the bottom. Empty entries keep the key prompt on the second last line, so text added to a
// page has to take the place of an empty entry.
constexpr HelpPage kSlabLengthPage{
    "                Slab length",
    "",
    "  Slab length defines the X-axis.",
    "",
    "  The length dimension should longer than the",
    "  width and the unit should be in feet.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr HelpPage kSlabWidthPage{
    "                  Slab width",
    "",
    "  Slab width defines the Y-axis",
    "",
    "  The width dimension should shorter than the",
    "  length and should be given in feet.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr HelpPage kPermeabilityPage{
    "                 Permeability",
    "",
    "  Permeability is a constant of proportionality",
    "  between a pressure differential and velocity",
    "  of gas flow through the porous sub-slab soil",
    "  The unit are cm2.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr HelpPage kPitRadiusPage{
    "                  Pit radius",
    "",
    "  Pit radius defines the radius of the suction",
    "  pit at the suction point.",
    "  A very short pit radius (<30 cm) may result",
    "  an exceedingly long program run times, or ",
    "  program errors.",
    "  Press any key to continue..",
    "",
};

constexpr HelpPage kSuctionCountPage{
    "            Number of Suction Points",
    "",
    "  This option permits the identification of ",
    "  discrete suction points. Number of possible",
    "  suction points ranges from 1 to 3.",
    "  Each can have a different pressure as an input,",
    "  but all will have the same suction pit radius.",
    "  Press any key to continue..",
    "",
};

constexpr HelpPage kSuctionXPage{
    "          Suction location (x-axis)",
    "",
    "  This is the abscissa of the suction defined",
    "  by the axis of the slab length. Location should",
    "  not be closer than 2 times suction point radius",
    "  to edge of slab.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr HelpPage kSuctionYPage{
    "           Suction location (y-axis)",
    "",
    "  This is the ordinate of the suction defined",
    "  by width axis. Location should not be closer",
    "  than 2 times suction point radius to edge of",
    "  slab.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr HelpPage kSuctionPressurePage{
    "               Suction Pressure",
    "",
    "  This is the suction pressure applied at the",
    "  suction point. Pressure should be given in ",
    "  unit of Pascal range from 0 to 2000 Pascal.",
    "",
    "",
    "  Press any key to continue..",
    "",
};

// Guards the array indexing below: only rows 13 to 15 have a suction point, with indexes 0 to 2.
bool isPointRow(int row) {
    return row >= kFirstPointRow && row < kFirstPointRow + kMaxSuctionPoints;
}

// The window keeps only characters, so the fields under it get their colours back here.
void redrawCoveredFields(Console& console, const PitInputs& inputs, int row, int column) {
    const float count = inputs.suctionCount;
    // The count field has to be repainted where it stands: column 25 for 1 and 28 for 2. Any other
    // value falls through to column 31, the place for 3.
    const int countAt = count == 1 ? countColumn(1) : count == 2 ? countColumn(2) : countColumn(3);
    drawPitField(console, kSoilRow, kLeftColumn, inputs.permeability, kBlack, kLightGrey);
    drawPitField(console, kSoilRow, kRightColumn, inputs.pitRadius, kBlack, kLightGrey);
    drawPitField(console, kCountRow, countAt, count, kBlack, kLightGrey);

    // The field under edit is painted last, because the plain black on light grey drawing above
    // would otherwise wipe out its highlight. The slab row has no branch, as the window does not
    // reach it. Suction-point fields not under edit are left alone, since their colours in the
    // field table are the screen's own light grey on blue.
    if (row == kSoilRow) {
        // Column 40 lies between the two soil fields, which start at 25 and 59.
        if (column < 40) {
            drawPitField(console, row, column, inputs.permeability, kBlue, kRed);
        } else {
            drawPitField(console, row, kRightColumn, inputs.pitRadius, kBlue, kRed);
        }
    } else if (row == kCountRow) {
        drawPitField(console, row, column, count, kBlue, kRed);
    } else if (isPointRow(row)) {
        const auto point = static_cast<std::size_t>(row - kFirstPointRow);
        if (column == kXColumn) {
            drawPitField(console, row, column, inputs.suctionX[point], kBlue, kRed);
        } else if (column == kYColumn) {
            drawPitField(console, row, column, inputs.suctionY[point], kBlue, kRed);
        } else {
            drawPitField(console, row, column, inputs.appliedPressure[point], kBlue, kRed);
        }
    }
    console.setColour(kLightGrey, kBlue);
}

}  // namespace

// Returns pointers to constants of this file, so they stay valid for the whole run and the caller
// must not free them. The branches follow the same row and column order as pitFieldMember.
const HelpPage* pitHelpPage(int row, int column) {
    if (row == kSlabRow) return column == kLeftColumn ? &kSlabLengthPage : &kSlabWidthPage;
    if (row == kSoilRow) return column == kLeftColumn ? &kPermeabilityPage : &kPitRadiusPage;
    if (row == kCountRow) return &kSuctionCountPage;
    if (isPointRow(row)) {
        if (column == kXColumn) return &kSuctionXPage;
        if (column == kYColumn) return &kSuctionYPage;
        return &kSuctionPressurePage;
    }
    return nullptr;
}

void showFieldHelp(Console& console, const PitInputs& inputs, int row, int column) {
    if (const HelpPage* page = pitHelpPage(row, column)) {
        // The block must be saved before the window is drawn, or the help text itself would be put
        // back.
        const ScreenBlock under =
            saveScreenBlock(console, kWindowTop, kWindowLeft, kWindowBottom, kWindowRight);
        showTextWindow(console, kWindowTop, kWindowLeft, kWindowBottom, kWindowRight, *page);
        restoreScreenBlock(console, under);
    }
    // Runs even when the position has no page; the fields are then simply painted again with their
    // stored values.
    redrawCoveredFields(console, inputs, row, column);
}

}  // namespace radon
