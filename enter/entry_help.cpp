/*
 * Holds the fixed help texts and shows one of them in a window over the entry screen. The field
 * selects its page, the screen is saved, the page is drawn on top, and a key press brings the
 * saved screen back. The pages are constants, so references to them stay valid throughout the run.
 */
#include "enter/entry_help.h"

#include "console/console.h"
#include "console/frames.h"

namespace radon {

namespace {

constexpr EntryHelpPage kSlabLengthPage{
    "                 Slab length",
    "",
    "  The length of the slab in feet: the side along",
    "  which an axial drainmat runs.",
    "",
    "  Range: 10 to 150 ft.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr EntryHelpPage kSlabWidthPage{
    "                  Slab width",
    "",
    "  The width of the slab in feet: the side across",
    "  which a transversal drainmat runs. The soil",
    "  under the slab is taken half as deep as this.",
    "  Range: 10 to 150 ft.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr EntryHelpPage kPermeabilityPage{
    "                 Permeability",
    "",
    "  Permeability of the sub-slab soil in cm2. Type",
    "  it as .0000006 or 6.0E-07: a number with an",
    "  exponent needs a decimal point.",
    "  Range: 1.0E-15 to 1.0E-03 cm2.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr EntryHelpPage kPressurePage{
    "                   Pressure",
    "",
    "  The suction applied at the drainmats in Pascal,",
    "  given as a positive number.",
    "",
    "  Range: 1 to 2000 Pa.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr EntryHelpPage kMatCountPage{
    "              Number of Drainmats",
    "",
    "  One or two drainmats under the slab; both have",
    "  the same width. Choose with the left and right",
    "  arrow keys. With one drainmat the row of the",
    "  second is not used and keeps its values.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr EntryHelpPage kMatWidthPage{
    "                Drainmat width",
    "",
    "  The width of the drainmats in cm. It is also",
    "  the size of the cells of the model: a narrow",
    "  mat gives a fine grid and a long run.",
    "  Range: 20 to 60 cm.",
    "",
    "  Press any key to continue..",
    "",
};

constexpr EntryHelpPage kPositionPage{
    "               Drainmat position",
    "",
    "  AXIAL: the drainmat runs along the slab length.",
    "  TRANSVERSAL: it runs across the slab width.",
    "  Choose with the left and right arrow keys.",
    "",
    "",
    "  Press any key to continue..",
    "",
};

// Either limit in the text can be the tighter one. On a 30 ft side the first allows mat 1 a length
// of 24 ft; at 60 cm width, two widths are 3.94 ft at each end, which leaves about 22.1 ft.
constexpr EntryHelpPage kLengthPage{
    "                Drainmat length",
    "",
    "  The length of the drainmat in feet; it lies",
    "  centred on the slab side it runs along. Range:",
    "  1 ft up to that side less 6 ft (drainmat 1) or",
    "  5 ft (drainmat 2), its ends at least two",
    "  drainmat widths from the edge.",
    "  Press any key to continue..",
    "",
};

// Both lower limits are named because the mat width decides between them: two widths of 20 cm are
// 1.31 ft, so 2 ft governs; two of 60 cm are 3.94 ft and govern instead.
constexpr EntryHelpPage kDistancePage{
    "           Distance from edge (ft)",
    "",
    "  From the long side (axial) or from the end",
    "  (transversal) of the slab, in feet. At least",
    "  2 ft and two drainmat widths; at most about",
    "  the slab side less one drainmat width. Two",
    "  drainmats side by side need cells of their own.",
    "  Press any key to continue..",
    "",
};

}  // namespace

const EntryHelpPage& entryHelpPage(EntryField field) {
    switch (field) {
        case EntryField::SlabLength:
            return kSlabLengthPage;
        case EntryField::SlabWidth:
            return kSlabWidthPage;
        case EntryField::Permeability:
            return kPermeabilityPage;
        case EntryField::Pressure:
            return kPressurePage;
        case EntryField::MatCount:
            return kMatCountPage;
        case EntryField::MatWidth:
            return kMatWidthPage;
        case EntryField::Position1:
        case EntryField::Position2:
            return kPositionPage;
        case EntryField::Length1:
        case EntryField::Length2:
            return kLengthPage;
        // Distance1 and Distance2 land here; a field added to the enum would show the distance
        // page too until it has a case.
        default:
            return kDistancePage;
    }
}

void showEntryHelp(Console& console, EntryField field) {
    // Taken before anything is drawn, since the window covers fields and labels that are not
    // redrawn here.
    const Console::Snapshot saved = console.snapshot();
    console.setColour(kBlue, kLightGrey);
    // The whole window is filled first: page lines differ in length and empty ones write nothing,
    // so the fields beneath would show through.
    for (int row = kHelpTop; row <= kHelpBottom; ++row) {
        console.moveTo(row, kHelpLeft);
        console.writeBlanks(kHelpRight - kHelpLeft + 1);
    }
    // The frame takes left, right, top, bottom, unlike moveTo, which takes the row first.
    ScreenFrame(console, kHelpLeft, kHelpRight, kHelpTop, kHelpBottom);
    const EntryHelpPage& page = entryHelpPage(field);
    for (std::size_t line = 0; line < page.size(); ++line) {
        console.moveTo(kHelpTop + 1 + static_cast<int>(line), kHelpLeft + 1);
        console.write(page[line]);
    }
    console.waitKey();
    console.restore(saved);
}

}  // namespace radon
