/*
 * Draws the slab figure on an in-memory console and compares the picture with pixel positions and
 * texts worked out by hand. The fixture's draw stores the mat inputs in a temporary directory,
 * queues the key that ends the figure, runs the drawing and hands back the picture last shown. The
 * drawing tests then probe that picture with the counting helpers, while the later tests look at
 * what is left behind: screen, colours, saved files and notices. The inputs have to be written and
 * the key queued before the drawing starts, because it reads the first and waits for the second.
 */
#include "matsim/slab_figure.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/memory_console.h"
#include "model/mat_inputs.h"
#include "records/data_files.h"
#include "records/mat_inputs_record.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

using testing::TempDir;

// The match is exact in row, column and the whole string, so the blanks around a value such as "
// 50 " count as well. Rows and columns are text cells, not pixels.
bool hasText(const Picture& picture, int row, int column, const std::string& text) {
    for (const PictureText& t : picture.texts) {
        if (t.row == row && t.column == column && t.text == text) return true;
    }
    return false;
}

// Screen pixels of a rectangle (both corners included) that are not of the colour.
int pixelsNotOf(const Picture& picture, int left, int top, int right, int bottom, int colour) {
    // Each comparison adds 0 or 1. A rectangle whose corners are given the wrong way round has no
    // pixels and gives 0, which an expectation of 0 would accept, so left and top must be the
    // smaller values.
    int others = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) others += picture.at(x, y) != colour;
    }
    return others;
}

// Counts over the whole picture. Together with a rectangle found to be fully red, an exact total
// shows that nothing else was painted red elsewhere.
int pixelsOf(const Picture& picture, int colour) {
    return static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), colour));
}

class SlabFigureTest : public ::testing::Test {
  protected:
    // Declared before files, which takes its path: members are built in the order of their
    // declaration and destroyed in the reverse order, so the directory is there for as long as
    // files is.
    TempDir dir;
    DataFiles files{dir.path()};
    MemoryConsole console;

    // Writes the inputs, draws and returns the latest picture. It is returned by reference, not
    // copied, so a test finishes its checks on one picture before it draws the next.
    const Picture& draw(const MatInputs& inputs) {
        EXPECT_TRUE(writeMatInputs(files, inputs));
        console.press("x");
        drawSlabFigure(console, files);
        // No key left over shows that the figure did wait for its key, and took just that one.
        EXPECT_EQ(console.keysLeft(), 0u);
        EXPECT_FALSE(console.picturesShown().empty());
        return console.picturesShown().back();
    }
};

TEST_F(SlabFigureTest, DefaultInputsOneAxialMat) {
    const Picture& picture = draw(defaultMatInputs());
    // Viewport (50, 50)-(580, 430) in light blue with its green border one pixel outside.
    EXPECT_EQ(picture.at(50, 50), kLightBlue);
    EXPECT_EQ(picture.at(580, 430), kLightBlue);
    EXPECT_EQ(picture.at(50, 430), kLightBlue);
    // Four points near the corners and along the edges, then one on the top and one on the bottom
    // edge; each is one pixel beyond the viewport.
    for (auto [x, y] : {std::pair{49, 49}, {581, 431}, {49, 300}, {581, 60}, {300, 49}, {300, 431}}) {
        EXPECT_EQ(picture.at(x, y), kGreen) << x << "," << y;
    }
    EXPECT_EQ(picture.at(48, 48), kBlack);
    EXPECT_EQ(picture.at(582, 432), kBlack);

    // Outer outline (172, 97)-(358, 283) and inner outline (174, 99)-(356, 281) of the viewport,
    // on the screen 50 pixels further right and down.
    EXPECT_EQ(pixelsNotOf(picture, 222, 147, 408, 147, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(picture, 222, 333, 408, 333, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(picture, 222, 147, 222, 333, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(picture, 408, 147, 408, 333, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(picture, 224, 149, 406, 149, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(picture, 224, 331, 406, 331, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(picture, 224, 149, 224, 331, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(picture, 406, 149, 406, 331, kWhite), 0);
    // This pixel lies between the outer line at 222 and the inner one at 224, so the two outlines
    // must stay separate lines with one pixel of background between them.
    EXPECT_EQ(picture.at(223, 148), kLightBlue);
    EXPECT_EQ(picture.at(221, 147), kLightBlue);
    EXPECT_EQ(picture.at(225, 150), kLightBlue);

    // The mat (220, 205)-(310, 211) covers screen pixels (270, 255) to (360, 261): 91 by 7.
    EXPECT_EQ(pixelsNotOf(picture, 270, 255, 360, 261, kRed), 0);
    EXPECT_EQ(picture.at(269, 258), kLightBlue);
    EXPECT_EQ(picture.at(361, 258), kLightBlue);
    EXPECT_EQ(picture.at(300, 254), kLightBlue);
    EXPECT_EQ(picture.at(300, 262), kLightBlue);

    // Legend box (420, 340)-(430, 346), on the screen (470, 390)-(480, 396).
    EXPECT_EQ(pixelsNotOf(picture, 470, 390, 480, 396, kRed), 0);
    EXPECT_EQ(picture.at(481, 393), kLightBlue);
    // 637 pixels of mat and 77 of legend box, 714 in all. Rectangles include both corners, hence
    // 91 by 7 for differences of 90 and 6.
    EXPECT_EQ(pixelsOf(picture, kRed), 91 * 7 + 11 * 7);

    EXPECT_TRUE(hasText(picture, 5, 26, "DRAINMAT POSITION ON THE SLAB"));
    EXPECT_TRUE(hasText(picture, 25, 10, "Slab Width (vertical) in feet   :"));
    EXPECT_TRUE(hasText(picture, 25, 43, " 50 "));
    EXPECT_TRUE(hasText(picture, 26, 10, "Slab Length (horizontal) in feet:"));
    EXPECT_TRUE(hasText(picture, 26, 43, " 50 "));
    EXPECT_TRUE(hasText(picture, 25, 62, "Drainmat"));
    // The title's cells are drawn in 15 on 0 over the light blue.
    EXPECT_EQ(picture.at(25 * 8, 4 * 16), kBlack);
}

TEST_F(SlabFigureTest, TransversalMatRunsAcrossTheWidth) {
    MatInputs inputs = defaultMatInputs();
    inputs.matPosition[0] = kTransversal;
    const Picture& picture = draw(inputs);
    // (265 - 93 + 72, 190 - 45)-(271 - 93 + 72, 190 + 45) = (244, 145)-(250, 235).
    EXPECT_EQ(pixelsNotOf(picture, 294, 195, 300, 285, kRed), 0);
    EXPECT_EQ(picture.at(293, 240), kLightBlue);
    EXPECT_EQ(picture.at(301, 240), kLightBlue);
    EXPECT_EQ(picture.at(297, 194), kLightBlue);
    EXPECT_EQ(picture.at(297, 286), kLightBlue);
    EXPECT_EQ(pixelsOf(picture, kRed), 7 * 91 + 11 * 7);
}

TEST_F(SlabFigureTest, TwoMatsOnALongSlab) {
    MatInputs inputs = defaultMatInputs();
    inputs.slabLength = 80;  // 50 cells: 300 pixels
    inputs.matCount = 2;
    inputs.matPosition[1] = 0;  // neither axial nor transversal: drawn as a transversal mat
    inputs.matLength[1] = 10;   // 6 cells: 36 pixels
    inputs.matDistance[1] = 5;  // 3 cells: 18 pixels
    const Picture& picture = draw(inputs);
    EXPECT_EQ(pixelsNotOf(picture, 165, 147, 465, 147, kWhite), 0);  // (115, 97)-(415, 283)
    // The slab grows to both sides of its centre at 265, so an axial mat centred there does not
    // move when the length changes.
    EXPECT_EQ(pixelsNotOf(picture, 270, 255, 360, 261, kRed), 0);    // the first mat as before
    // Second mat: (265 - 150 + 18, 190 - 18)-(271 - 150 + 18, 190 + 18) = (133, 172)-(139, 208).
    EXPECT_EQ(pixelsNotOf(picture, 183, 222, 189, 258, kRed), 0);
    // 637 for the first mat, 259 for the second and 77 for the legend. The sum holds because the
    // two mats do not overlap here.
    EXPECT_EQ(pixelsOf(picture, kRed), 91 * 7 + 7 * 37 + 11 * 7);
    EXPECT_TRUE(hasText(picture, 25, 10, "Slab Width (vertical) in feet    :"));
    EXPECT_TRUE(hasText(picture, 26, 10, "Slab Length (horizontal) in feet :"));
    EXPECT_TRUE(hasText(picture, 26, 44, " 80 "));
}

// Nothing is drawn outside the viewport but its border.
void expectNothingOutside(const Picture& picture) {
    // The border belongs to the inside here, hence 49 to 581 and 49 to 431. ASSERT stops at the
    // first wrong pixel instead of reporting thousands, but it leaves just this helper: the
    // calling test goes on.
    for (int y = 0; y < Picture::kHeight; ++y) {
        for (int x = 0; x < Picture::kWidth; ++x) {
            const bool inside = x >= 49 && x <= 581 && y >= 49 && y <= 431;
            if (!inside) {
                ASSERT_EQ(picture.at(x, y), kBlack) << x << "," << y;
            }
        }
    }
    // The outlines of a slab that is too long run right up to these two columns, so they must be
    // cut before the border and not painted over it.
    for (int y = 49; y <= 431; ++y) {
        ASSERT_EQ(picture.at(49, y), kGreen) << y;
        ASSERT_EQ(picture.at(581, y), kGreen) << y;
    }
}

TEST_F(SlabFigureTest, ASlabTooLargeForTheViewportIsCutAtItsEdge) {
    MatInputs longSlab = defaultMatInputs();
    longSlab.slabLength = 200;  // 127 cells: 762 pixels, wider than the viewport's 531
    const Picture& wide = draw(longSlab);
    expectNothingOutside(wide);
    // The slab reaches from 265 - 381 = -116 to 265 + 381 = 646 in a viewport of 0 to 530, so its
    // horizontal lines fill the full width and its sides are not seen.
    EXPECT_EQ(pixelsNotOf(wide, 50, 147, 580, 147, kWhite), 0);  // top outlines run edge to edge
    EXPECT_EQ(pixelsNotOf(wide, 50, 149, 580, 149, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(wide, 50, 333, 580, 333, kWhite), 0);
    EXPECT_EQ(wide.at(60, 200), kLightBlue);  // the sides lie beyond the viewport

    MatInputs wideSlab = defaultMatInputs();
    wideSlab.slabWidth = 120;  // 76 cells: 456 pixels, higher than the viewport's 381
    const Picture& high = draw(wideSlab);
    expectNothingOutside(high);
    // The labels on text rows 25 and 26 (pixel rows 384 to 415) are written over the left side.
    EXPECT_EQ(pixelsNotOf(high, 222, 50, 222, 383, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(high, 222, 416, 222, 430, kWhite), 0);
    EXPECT_EQ(pixelsNotOf(high, 408, 50, 408, 430, kWhite), 0);
    EXPECT_EQ(high.at(300, 52), kLightBlue);
}

TEST_F(SlabFigureTest, AMatOfNoLengthIsALineOnePixelLong) {
    MatInputs inputs = defaultMatInputs();
    inputs.matLength[0] = 0;
    const Picture& picture = draw(inputs);
    // Both ends fall on the centre, 265 in the viewport and 315 on the screen, and since corners
    // are included one column of 7 pixels remains.
    EXPECT_EQ(pixelsNotOf(picture, 315, 255, 315, 261, kRed), 0);
    EXPECT_EQ(pixelsOf(picture, kRed), 7 + 11 * 7);
}

TEST_F(SlabFigureTest, LeavesTheTextScreenAndSavesThePicture) {
    draw(defaultMatInputs());
    EXPECT_FALSE(console.showingPicture());
    EXPECT_EQ(console.foreground(), kLightGrey);
    EXPECT_EQ(console.background(), kBlue);
    EXPECT_EQ(console.picturesShown().back().name, "slab-figure");
    EXPECT_TRUE(dir.has("slab-figure.png"));
    draw(defaultMatInputs());
    // The second picture gets a numbered name, so the first file is not overwritten.
    EXPECT_TRUE(dir.has("slab-figure-2.png"));
}

TEST_F(SlabFigureTest, APictureThatCannotBeSavedIsToldOfThenTheScreenComesBack) {
    // A directory under the picture's name makes the saving fail without any change of access
    // rights.
    std::filesystem::create_directory(dir / "slab-figure.png");
    console.setColour(kLightGrey, kBlue);
    console.clearScreen();
    console.moveTo(7, 17);
    console.write("MAIN MENU");
    const std::string menu = console.screenText();
    DataFiles files(dir.path());
    ASSERT_TRUE(writeMatInputs(files, defaultMatInputs()));

    console.press("x");  // the key that ends the figure; the notice waits for one more
    // With the keys used up, the notice's wait throws and leaves the notice on the screen, where
    // its text can be read.
    EXPECT_THROW(drawSlabFigure(console, files), ScriptExhausted);
    EXPECT_FALSE(console.showingPicture());
    EXPECT_EQ(console.text(11, 1, 76),
              "The picture could not be saved as slab-figure.png: a directory has that name");
    EXPECT_EQ(console.text(14, 1, 25), "Press any key to continue");

    MemoryConsole leaving;
    leaving.setColour(kLightGrey, kBlue);
    leaving.clearScreen();
    leaving.moveTo(7, 17);
    leaving.write("MAIN MENU");
    // The first key ends the figure, the second the notice. After both, the screen must read as it
    // did before the figure was drawn.
    leaving.press("x").press("y");
    drawSlabFigure(leaving, files);
    EXPECT_EQ(leaving.keysLeft(), 0u);
    EXPECT_EQ(leaving.screenText(), menu);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "slab-figure.png"));
}

TEST_F(SlabFigureTest, TheCtrlCTrapLeavesTheGraphicsScreen) {
    DataFiles files{dir.path()};
    ASSERT_TRUE(writeMatInputs(files, defaultMatInputs()));
    console.armCtrlCTrap(true);
    console.press(keys::kCtrlC);
    EXPECT_THROW(drawSlabFigure(console, files), CtrlCTrapSprung);
    // The trap leaves the drawing by an exception, and the text screen has to be restored on that
    // way out too.
    EXPECT_FALSE(console.showingPicture());
    EXPECT_TRUE(dir.has("slab-figure.png"));  // saved on the way out as well
}

TEST_F(SlabFigureTest, WithoutMatsimTmpItSaysSoAndGoesBack) {
    // First no file at all, then one that stops after its first line. The cast gives both entries
    // the type const char*, without which the list's type could not be deduced.
    for (const char* contents : {static_cast<const char*>(nullptr), " 50            50 \r\n"}) {
        TempDir d;
        if (contents) d.put("MATSIM.TMP", contents);
        DataFiles waitingFiles{d.path()};
        MemoryConsole waiting;
        // Without a key the wait throws, so the message can be read; the second console below has
        // a key and shows that one is enough to return.
        EXPECT_THROW(drawSlabFigure(waiting, waitingFiles), ScriptExhausted);
        EXPECT_EQ(waiting.text(12, 17, 51), "THE INPUTS FILE MATSIM.TMP IS MISSING OR INCOMPLETE");
        EXPECT_EQ(waiting.text(13, 17, 36), "Press any key to return to MAIN MENU");
        EXPECT_TRUE(waiting.picturesShown().empty());

        DataFiles leavingFiles{d.path()};

        MemoryConsole leaving;
        leaving.press("x");
        drawSlabFigure(leaving, leavingFiles);
        EXPECT_EQ(leaving.keysLeft(), 0u);
        EXPECT_TRUE(leaving.picturesShown().empty());
    }
}

}  // namespace
}  // namespace radon
