/*
 * Draws on a 640 by 480 picture and reads the pixels back, mostly by counting the pixels of one
 * colour and looking at chosen corners. The fixture gives each surface test its own directory and
 * scripted console and enters graphics first, so a test starts with a picture already up. Drawing
 * calls go through the viewport and, where one is set, the world window; text goes by 1-based
 * cells of 8 by 16 pixels instead. Keys for line input are queued before the call that reads them,
 * and the console keeps the pictures it showed meanwhile. The glyph table and the PNG writer are
 * checked without a surface.
 */
#include "console/graphics_surface.h"

#include <gtest/gtest.h>
#include <png.h>

#include <set>

#include "console/memory_console.h"
#include "picture/bitmap_font.h"
#include "picture/picture_png.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xsgraph_fixture.h"

namespace radon {
namespace {

using testing::TempDir;

// The pixels of a given colour, as (x, y) pairs.
std::set<std::pair<int, int>> pixelsOf(const Picture& picture, int colour) {
    // The whole picture is scanned, not just the area drawn on, so a stray pixel anywhere changes
    // the count the tests compare.
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < Picture::kHeight; ++y) {
        for (int x = 0; x < Picture::kWidth; ++x) {
            if (picture.at(x, y) == colour) found.emplace(x, y);
        }
    }
    return found;
}

// Whether the text cell shows the character's glyph in 15 on 0.
bool cellShows(const Picture& picture, int row, int column, char character) {
    const GlyphRows& glyph = glyphOf(static_cast<unsigned char>(character));
    for (int r = 0; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) {
            // The top bit of a glyph row is its leftmost pixel. Cell row 5, column 26 starts at
            // pixel (200, 64), since rows and columns count from 1.
            const bool lit = (glyph[static_cast<std::size_t>(r)] & (0x80 >> c)) != 0;
            if (picture.at((column - 1) * 8 + c, (row - 1) * 16 + r) != (lit ? kWhite : kBlack)) return false;
        }
    }
    return true;
}

class SurfaceTest : public ::testing::Test {
  protected:
    // The surface is built from the directory and the console, so both must be declared before it;
    // they are then also destroyed after it.
    TempDir dir;
    MemoryConsole console;
    GraphicsSurface surface{console, dir.path()};
    void SetUp() override { surface.enterGraphics(); }
};

TEST_F(SurfaceTest, BoxesIncludeBothCornersWhicheverWayTheyAreGiven) {
    // The corners are given right to left and bottom to top. Columns 10 to 30 are 21 and rows 20
    // to 25 are 6, so 126 pixels.
    surface.fillBox(30, 25, 10, 20, kRed);
    EXPECT_EQ(pixelsOf(surface.picture(), kRed).size(), 21u * 6u);
    EXPECT_EQ(surface.picture().at(10, 20), kRed);
    EXPECT_EQ(surface.picture().at(30, 25), kRed);
    EXPECT_EQ(surface.picture().at(31, 25), kBlack);
    EXPECT_EQ(surface.picture().at(30, 26), kBlack);

    // Five columns by four rows: the top and bottom take 5 pixels each, and the sides add the 2
    // between them, so a corner counts once.
    surface.drawBox(100, 100, 104, 103, kWhite);
    EXPECT_EQ(pixelsOf(surface.picture(), kWhite).size(), 14u);  // 5 + 5 + 2 + 2
    EXPECT_EQ(surface.picture().at(104, 103), kWhite);
    EXPECT_EQ(surface.picture().at(102, 101), kBlack);  // an outline only
}

TEST_F(SurfaceTest, LinesIncludeBothEndPoints) {
    struct Case {
        int x1, y1, x2, y2;
        std::size_t pixels;
    };
    // The last number is the longer of the two extents plus one: from (50, 50) to (40, 53) the
    // extents are 10 and 3, which gives 11 pixels. A line from a point to itself is one pixel.
    const Case cases[] = {
        {10, 10, 20, 10, 11}, {10, 10, 10, 2, 9}, {0, 0, 7, 7, 8}, {50, 50, 40, 53, 11}, {5, 5, 5, 5, 1},
    };
    for (const Case& c : cases) {
        // All cases use the same colour, so the line before must go or its pixels would be counted
        // again.
        surface.clearScreen();
        surface.drawLine(c.x1, c.y1, c.x2, c.y2, kMagenta);
        const auto lit = pixelsOf(surface.picture(), kMagenta);
        EXPECT_EQ(lit.size(), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        EXPECT_TRUE(lit.count({c.x1, c.y1}));
        EXPECT_TRUE(lit.count({c.x2, c.y2}));
    }
}

TEST_F(SurfaceTest, ViewportMakesCoordinatesRelativeAndDrawsItsBorderOutside) {
    // The viewport covers 100 by 100 pixels and its border lies one pixel further out, from 99 to
    // 200 across. That makes two rows of 102 and two columns of 100, 404 pixels in all.
    surface.setViewport(100, 50, 199, 149, kGreen);
    surface.setPixel(0, 0, kYellow);
    EXPECT_EQ(surface.picture().at(100, 50), kYellow);
    EXPECT_EQ(surface.picture().at(99, 49), kGreen);
    EXPECT_EQ(surface.picture().at(200, 150), kGreen);
    EXPECT_EQ(surface.picture().at(150, 49), kGreen);
    EXPECT_EQ(surface.picture().at(99, 100), kGreen);
    EXPECT_EQ(pixelsOf(surface.picture(), kGreen).size(), 2u * 102u + 2u * 100u);

    // Everything drawn afterwards stays inside: a box larger than the viewport shows only the
    // parts of its edges that fall inside.
    surface.fillBox(-20, -20, 200, 200, kRed);
    // The box reaches from 80 to 300 on the screen and is cut to the viewport's 10000 pixels; the
    // unchanged green count shows that the border was not painted over.
    EXPECT_EQ(pixelsOf(surface.picture(), kRed).size(), 100u * 100u);
    EXPECT_EQ(pixelsOf(surface.picture(), kGreen).size(), 2u * 102u + 2u * 100u);
}

TEST_F(SurfaceTest, ClippedLinesKeepTheirPixelsInsideTheViewport) {
    // The same lines, drawn once on the whole screen and once through a small viewport: inside the
    // viewport the pixels agree, outside nothing is drawn.
    const int lines[][4] = {
        {-300, 20, 700, 400}, {320, -1000, 330, 1000}, {0, 479, 639, 0}, {150, 200, 900, 210}};
    for (const auto& l : lines) {
        surface.clearScreen();
        surface.setViewport(0, 0, 639, 479);
        surface.drawLine(l[0], l[1], l[2], l[3], kWhite);
        // This must be a copy: picture() refers to the live picture, which the second drawing
        // changes.
        const Picture whole = surface.picture();

        // Clearing comes before the small viewport is set, so the white pixels of the first
        // drawing are gone outside it too.
        surface.clearScreen();
        surface.setViewport(200, 100, 399, 299);
        // Taking off the viewport's corner keeps the line at the same place on the screen: (-300,
        // 20) becomes (-500, -80) relative to (200, 100).
        surface.drawLine(l[0] - 200, l[1] - 100, l[2] - 200, l[3] - 100, kWhite);
        for (int y = 0; y < Picture::kHeight; ++y) {
            for (int x = 0; x < Picture::kWidth; ++x) {
                const bool inside = x >= 200 && x <= 399 && y >= 100 && y <= 299;
                ASSERT_EQ(surface.picture().at(x, y), inside ? whole.at(x, y) : 0) << x << "," << y;
            }
        }
    }
}

TEST_F(SurfaceTest, LinesFarOutsideTheScreenAreCutWithoutHarm) {
    surface.setViewport(68, 57, 581, 374);
    surface.setWindow(1, -8000, 31, 0);
    // These end points lie far beyond what an int holds, so a line has to be cut while its ends
    // are still floating point; converting such a value to int is undefined.
    surface.drawLine(1, -4000, 31, -1e30, kMagenta);
    surface.drawLine(1, 1e38f, 2, -4000, kMagenta);
    const auto lit = pixelsOf(surface.picture(), kMagenta);
    ASSERT_FALSE(lit.empty());
    for (const auto& [x, y] : lit) {
        EXPECT_TRUE(x >= 68 && x <= 581 && y >= 57 && y <= 374) << x << "," << y;
    }
    EXPECT_TRUE(lit.count({68, 57 + 158}));  // (1, -4000): 158.5 pixels down, to the even pixel
}

TEST_F(SurfaceTest, WindowMapsWorldCoordinatesToTheNearestPixelWithYUp) {
    // From edge to edge there are 513 pixels across and 317 down. One unit of x is therefore 513 /
    // 30 = 17.1 pixels, and y = -25 lies 25 / 8000 * 317 = 0.99 pixels below the top.
    surface.setViewport(68, 57, 581, 374);
    surface.setWindow(1, -8000, 31, 0);
    struct Case {
        float x, y;
        int px, py;
    };
    const Case cases[] = {
        {1, 0, 68, 57},                   // xMin, yMax: top left
        {31, -8000, 581, 374},            // xMax, yMin: bottom right
        {16, -4000, 68 + 256, 57 + 158},  // 256.5 and 158.5: halves go to the even pixel
        {2, -25, 68 + 17, 57 + 1},        // 17.1 and 0.99
    };
    for (const Case& c : cases) {
        surface.clearScreen();
        surface.setPixel(c.x, c.y, kCyan);
        const auto lit = pixelsOf(surface.picture(), kCyan);
        ASSERT_EQ(lit.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(*lit.begin(), std::make_pair(c.px, c.py)) << c.x << "," << c.y;
    }
}

TEST_F(SurfaceTest, FloodFillStopsAtTheBorderColourAndTheViewportEdge) {
    surface.setViewport(100, 100, 199, 199);
    surface.drawBox(20, 20, 40, 40, kBlue);
    surface.fillBox(60, 60, 70, 70, kLightBlue);  // already the fill colour: filled through

    // The start point is relative to the viewport. The fill takes the 10000 pixels inside it less
    // the 21 by 21 box, whose blue edge keeps its interior black; the patch that had the fill
    // colour already is part of the count.
    surface.floodFill(5, 5, kLightBlue, kBlue);
    const Picture& picture = surface.picture();
    EXPECT_EQ(picture.at(100, 100), kLightBlue);
    EXPECT_EQ(picture.at(199, 199), kLightBlue);
    EXPECT_EQ(picture.at(99, 150), kBlack);  // outside the viewport
    EXPECT_EQ(picture.at(200, 150), kBlack);
    EXPECT_EQ(picture.at(130, 130), kBlack);  // inside the blue box
    EXPECT_EQ(picture.at(120, 120), kBlue);
    EXPECT_EQ(pixelsOf(picture, kLightBlue).size(), 100u * 100u - 21u * 21u);

    // Started inside the box, the fill stays within the edge: 21 less one pixel on either side is
    // 19.
    surface.floodFill(30, 30, kRed, kBlue);
    EXPECT_EQ(pixelsOf(surface.picture(), kRed).size(), 19u * 19u);

    surface.floodFill(20, 25, kYellow, kBlue);  // on the border: nothing
    EXPECT_TRUE(pixelsOf(surface.picture(), kYellow).empty());
}

TEST_F(SurfaceTest, TextIsDrawnInItsCellInWhiteOnBlackAndRecorded) {
    // On a coloured ground the black of a cell shows that text paints its background as well as
    // its strokes.
    surface.fillBox(0, 0, 639, 479, kLightBlue);
    surface.moveTo(5, 26);
    surface.write("AB");
    const Picture& picture = surface.picture();
    // Row 5 covers pixel rows 64 to 79, column 26 pixel columns 200 to 207.
    EXPECT_TRUE(cellShows(picture, 5, 26, 'A'));
    EXPECT_TRUE(cellShows(picture, 5, 27, 'B'));
    EXPECT_EQ(picture.at(199, 64), kLightBlue);
    EXPECT_EQ(picture.at(216, 64), kLightBlue);
    EXPECT_EQ(picture.at(200, 80), kLightBlue);
    EXPECT_TRUE(testing::hasText(picture, 5, 26, "AB"));

    // A number takes a blank for its sign in front and one behind, so 50 fills columns 28 to 31.
    // The line end then puts the next text at row 6, column 1.
    surface.writeNumber(50, Separator::LineEnd);
    EXPECT_TRUE(testing::hasText(picture, 5, 28, " 50 "));
    surface.write("x");
    EXPECT_TRUE(testing::hasText(picture, 6, 1, "x"));

    // Text is not clipped by the viewport.
    surface.setViewport(0, 0, 10, 10);
    // Row 30, column 80 is the last cell of the picture, pixels (632, 464) to (639, 479), far from
    // the viewport's 11 by 11 pixels.
    surface.moveTo(30, 80);
    surface.write("Z");
    EXPECT_TRUE(testing::hasText(picture, 30, 80, "Z"));
    EXPECT_TRUE(cellShows(picture, 30, 80, 'Z'));
}

TEST(BitmapFont, EveryPrintableCharacterHasADrawingOfItsOwn) {
    std::set<GlyphRows> seen;
    for (int c = 33; c <= 126; ++c) {
        const GlyphRows& glyph = glyphOf(static_cast<unsigned char>(c));
        int lit = 0;
        for (auto row : glyph) lit += __builtin_popcount(row);
        EXPECT_GT(lit, 0) << static_cast<char>(c);
        // insert reports false for a glyph already in the set, which is how two characters with
        // the same drawing are found.
        EXPECT_TRUE(seen.insert(glyph).second) << "same drawing twice: " << static_cast<char>(c);
    }
    EXPECT_EQ(glyphOf(' '), GlyphRows{});
    EXPECT_FALSE(seen.count(glyphOf(200)));  // codes without a drawing show a box of their own
}

TEST_F(SurfaceTest, LineInputEchoesOnThePictureAndShowsItAfterEveryKey) {
    console.pressEach("nx").press(keys::kBackspace).press(keys::kEnter);
    surface.moveTo(28, 5);
    const std::string answer = surface.lineInput("go on? :", InputForm::Plain);
    EXPECT_EQ(answer, "n");
    const auto& shown = console.picturesShown();
    // Asserted before shown[2] is read, which would otherwise be out of bounds. That picture is
    // the one on which backspace was taken, with both letters typed.
    ASSERT_EQ(shown.size(), 4u);  // before each of the four keys
    EXPECT_TRUE(testing::hasText(shown[2], 28, 5, "go on? :nx"));
    EXPECT_TRUE(testing::hasText(shown[2], 28, 15, "_"));  // where the next character goes
    EXPECT_TRUE(testing::hasText(surface.picture(), 28, 5, "go on? :n"));
    // The erased character is gone from the pixels too.
    const auto& blank = surface.picture();
    // Pixel rows 432 to 447 and columns 112 to 119 are text row 28, column 15, the cell that held
    // the underscore in shown[2].
    for (int y = 27 * 16; y < 28 * 16; ++y) {
        for (int x = 14 * 8; x < 15 * 8; ++x) ASSERT_EQ(blank.at(x, y), kBlack);
    }
}

TEST_F(SurfaceTest, EachPictureLeftIsSavedUnderAFreshNameOfWhatItShows) {
    surface.setPictureName("slab-figure");
    surface.fillBox(10, 10, 20, 20, kRed);
    surface.leaveGraphics();
    EXPECT_TRUE(dir.has("slab-figure.png"));
    EXPECT_FALSE(console.showingPicture());

    // Names are compared without regard to case, so the upper-case file takes number 2 and the
    // next picture becomes number 3. The picture name holds over the second enterGraphics.
    dir.put("SLAB-FIGURE-2.PNG", "someone else's");
    surface.enterGraphics();
    surface.leaveGraphics();
    EXPECT_TRUE(dir.has("slab-figure-3.png"));
    EXPECT_EQ(dir.read("SLAB-FIGURE-2.PNG"), "someone else's");
}

TEST(PicturePng, HoldsThePixelsInThePaletteColours) {
    TempDir dir;
    Picture picture;
    // One pixel of each of the 16 colours, 40 apart on row 7, from x = 0 to x = 600.
    for (int x = 0; x < 16; ++x) picture.at(x * 40, 7) = static_cast<std::uint8_t>(x);
    ASSERT_TRUE(writePicturePng(picture, dir / "p.png"));

    png_image image{};
    // libpng's simplified reader needs a zeroed image with its version set before reading begins.
    // The format must be chosen before PNG_IMAGE_SIZE, which depends on it: three bytes a pixel
    // here.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "p.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    for (int x = 0; x < 16; ++x) {
        // Three bytes for each pixel before it: for x = 1 that is (4480 + 40) * 3 = 13560.
        const std::size_t at = (7u * 640u + static_cast<std::size_t>(x) * 40u) * 3u;
        EXPECT_EQ(rgb[at], kVgaPalette[static_cast<std::size_t>(x)].red) << x;
        EXPECT_EQ(rgb[at + 1], kVgaPalette[static_cast<std::size_t>(x)].green) << x;
        EXPECT_EQ(rgb[at + 2], kVgaPalette[static_cast<std::size_t>(x)].blue) << x;
    }
    // The loop compares the file with the palette table itself, so a wrong entry would pass there;
    // these two pin the table to fixed values.
    EXPECT_EQ(kVgaPalette[kLightBlue].blue, 0xFF);
    EXPECT_EQ(kVgaPalette[kBrown].green, 0x55);
}

}  // namespace
}  // namespace radon
