#include "picture/picture_canvas.h"

#include <gtest/gtest.h>

#include <set>

#include "picture/bitmap_font.h"
#include "picture/colour_numbers.h"
#include "tests/support/xsgraph_fixture.h"

namespace radon {
namespace {

// The pixels of a given colour, as (x, y) pairs.
std::set<std::pair<int, int>> pixelsOf(const Picture& picture, int colour) {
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
            const bool lit = (glyph[static_cast<std::size_t>(r)] & (0x80 >> c)) != 0;
            if (picture.at((column - 1) * 8 + c, (row - 1) * 16 + r) != (lit ? kWhite : kBlack)) return false;
        }
    }
    return true;
}

class CanvasTest : public ::testing::Test {
  protected:
    PictureCanvas canvas;
};

TEST_F(CanvasTest, BoxesIncludeBothCornersWhicheverWayTheyAreGiven) {
    canvas.fillBox(30, 25, 10, 20, kRed);
    EXPECT_EQ(pixelsOf(canvas.picture(), kRed).size(), 21u * 6u);
    EXPECT_EQ(canvas.picture().at(10, 20), kRed);
    EXPECT_EQ(canvas.picture().at(30, 25), kRed);
    EXPECT_EQ(canvas.picture().at(31, 25), kBlack);
    EXPECT_EQ(canvas.picture().at(30, 26), kBlack);

    canvas.drawBox(100, 100, 104, 103, kWhite);
    EXPECT_EQ(pixelsOf(canvas.picture(), kWhite).size(), 14u);  // 5 + 5 + 2 + 2
    EXPECT_EQ(canvas.picture().at(104, 103), kWhite);
    EXPECT_EQ(canvas.picture().at(102, 101), kBlack);  // an outline only
}

TEST_F(CanvasTest, LinesIncludeBothEndPoints) {
    struct Case {
        int x1, y1, x2, y2;
        std::size_t pixels;
    };
    const Case cases[] = {
        {10, 10, 20, 10, 11}, {10, 10, 10, 2, 9}, {0, 0, 7, 7, 8}, {50, 50, 40, 53, 11}, {5, 5, 5, 5, 1},
    };
    for (const Case& c : cases) {
        canvas.clearScreen();
        canvas.drawLine(c.x1, c.y1, c.x2, c.y2, kMagenta);
        const auto lit = pixelsOf(canvas.picture(), kMagenta);
        EXPECT_EQ(lit.size(), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        EXPECT_TRUE(lit.count({c.x1, c.y1}));
        EXPECT_TRUE(lit.count({c.x2, c.y2}));
    }
}

TEST_F(CanvasTest, ViewportMakesCoordinatesRelativeAndDrawsItsBorderOutside) {
    canvas.setViewport(100, 50, 199, 149, kGreen);
    canvas.setPixel(0, 0, kYellow);
    EXPECT_EQ(canvas.picture().at(100, 50), kYellow);
    EXPECT_EQ(canvas.picture().at(99, 49), kGreen);
    EXPECT_EQ(canvas.picture().at(200, 150), kGreen);
    EXPECT_EQ(canvas.picture().at(150, 49), kGreen);
    EXPECT_EQ(canvas.picture().at(99, 100), kGreen);
    EXPECT_EQ(pixelsOf(canvas.picture(), kGreen).size(), 2u * 102u + 2u * 100u);

    // Everything drawn afterwards stays inside: a box larger than the viewport shows only the
    // parts of its edges that fall inside.
    canvas.fillBox(-20, -20, 200, 200, kRed);
    EXPECT_EQ(pixelsOf(canvas.picture(), kRed).size(), 100u * 100u);
    EXPECT_EQ(pixelsOf(canvas.picture(), kGreen).size(), 2u * 102u + 2u * 100u);
}

TEST_F(CanvasTest, ClippedLinesKeepTheirPixelsInsideTheViewport) {
    // The same lines, drawn once on the whole screen and once through a small viewport: inside the
    // viewport the pixels agree, outside nothing is drawn.
    const int lines[][4] = {
        {-300, 20, 700, 400}, {320, -1000, 330, 1000}, {0, 479, 639, 0}, {150, 200, 900, 210}};
    for (const auto& l : lines) {
        canvas.clearScreen();
        canvas.setViewport(0, 0, 639, 479);
        canvas.drawLine(l[0], l[1], l[2], l[3], kWhite);
        const Picture whole = canvas.picture();

        canvas.clearScreen();
        canvas.setViewport(200, 100, 399, 299);
        canvas.drawLine(l[0] - 200, l[1] - 100, l[2] - 200, l[3] - 100, kWhite);
        for (int y = 0; y < Picture::kHeight; ++y) {
            for (int x = 0; x < Picture::kWidth; ++x) {
                const bool inside = x >= 200 && x <= 399 && y >= 100 && y <= 299;
                ASSERT_EQ(canvas.picture().at(x, y), inside ? whole.at(x, y) : 0) << x << "," << y;
            }
        }
    }
}

TEST_F(CanvasTest, LinesFarOutsideTheScreenAreCutWithoutHarm) {
    canvas.setViewport(68, 57, 581, 374);
    canvas.setWindow(1, -8000, 31, 0);
    canvas.drawLine(1, -4000, 31, -1e30, kMagenta);
    canvas.drawLine(1, 1e38f, 2, -4000, kMagenta);
    const auto lit = pixelsOf(canvas.picture(), kMagenta);
    ASSERT_FALSE(lit.empty());
    for (const auto& [x, y] : lit) {
        EXPECT_TRUE(x >= 68 && x <= 581 && y >= 57 && y <= 374) << x << "," << y;
    }
    EXPECT_TRUE(lit.count({68, 57 + 158}));  // (1, -4000): 158.5 pixels down, to the even pixel
}

TEST_F(CanvasTest, WindowMapsWorldCoordinatesToTheNearestPixelWithYUp) {
    canvas.setViewport(68, 57, 581, 374);
    canvas.setWindow(1, -8000, 31, 0);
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
        canvas.clearScreen();
        canvas.setPixel(c.x, c.y, kCyan);
        const auto lit = pixelsOf(canvas.picture(), kCyan);
        ASSERT_EQ(lit.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(*lit.begin(), std::make_pair(c.px, c.py)) << c.x << "," << c.y;
    }
}

TEST_F(CanvasTest, FloodFillStopsAtTheBorderColourAndTheViewportEdge) {
    canvas.setViewport(100, 100, 199, 199);
    canvas.drawBox(20, 20, 40, 40, kBlue);
    canvas.fillBox(60, 60, 70, 70, kLightBlue);  // already the fill colour: filled through

    canvas.floodFill(5, 5, kLightBlue, kBlue);
    const Picture& picture = canvas.picture();
    EXPECT_EQ(picture.at(100, 100), kLightBlue);
    EXPECT_EQ(picture.at(199, 199), kLightBlue);
    EXPECT_EQ(picture.at(99, 150), kBlack);  // outside the viewport
    EXPECT_EQ(picture.at(200, 150), kBlack);
    EXPECT_EQ(picture.at(130, 130), kBlack);  // inside the blue box
    EXPECT_EQ(picture.at(120, 120), kBlue);
    EXPECT_EQ(pixelsOf(picture, kLightBlue).size(), 100u * 100u - 21u * 21u);

    canvas.floodFill(30, 30, kRed, kBlue);
    EXPECT_EQ(pixelsOf(canvas.picture(), kRed).size(), 19u * 19u);

    canvas.floodFill(20, 25, kYellow, kBlue);  // on the border: nothing
    EXPECT_TRUE(pixelsOf(canvas.picture(), kYellow).empty());
}

TEST_F(CanvasTest, TextIsDrawnInItsCellInWhiteOnBlackAndRecorded) {
    canvas.fillBox(0, 0, 639, 479, kLightBlue);
    canvas.moveTo(5, 26);
    canvas.write("AB");
    const Picture& picture = canvas.picture();
    // Row 5 covers pixel rows 64 to 79, column 26 pixel columns 200 to 207.
    EXPECT_TRUE(cellShows(picture, 5, 26, 'A'));
    EXPECT_TRUE(cellShows(picture, 5, 27, 'B'));
    EXPECT_EQ(picture.at(199, 64), kLightBlue);
    EXPECT_EQ(picture.at(216, 64), kLightBlue);
    EXPECT_EQ(picture.at(200, 80), kLightBlue);
    EXPECT_TRUE(testing::hasText(picture, 5, 26, "AB"));

    canvas.writeNumber(50, Separator::LineEnd);
    EXPECT_TRUE(testing::hasText(picture, 5, 28, " 50 "));
    canvas.write("x");
    EXPECT_TRUE(testing::hasText(picture, 6, 1, "x"));

    // Text is not clipped by the viewport.
    canvas.setViewport(0, 0, 10, 10);
    canvas.moveTo(30, 80);
    canvas.write("Z");
    EXPECT_TRUE(testing::hasText(picture, 30, 80, "Z"));
    EXPECT_TRUE(cellShows(picture, 30, 80, 'Z'));
}

TEST_F(CanvasTest, TypedCharactersJoinTheTextAtTheCursorAndCanBeTakenBack) {
    canvas.moveTo(28, 5);
    canvas.write("go on? :");
    EXPECT_TRUE(canvas.typeCharacter('n'));
    EXPECT_TRUE(canvas.typeCharacter('x'));
    EXPECT_FALSE(canvas.typeCharacter('\a'));  // not a character to show
    EXPECT_TRUE(testing::hasText(canvas.picture(), 28, 5, "go on? :nx"));
    EXPECT_EQ(canvas.picture().texts.size(), 1u);
    EXPECT_TRUE(cellShows(canvas.picture(), 28, 14, 'x'));

    EXPECT_TRUE(canvas.eraseCharacter());
    EXPECT_TRUE(testing::hasText(canvas.picture(), 28, 5, "go on? :n"));
    EXPECT_TRUE(cellShows(canvas.picture(), 28, 14, ' '));

    // A character typed where no text ends is a text of its own; erasing it takes it away.
    canvas.moveTo(3, 10);
    EXPECT_TRUE(canvas.typeCharacter('y'));
    EXPECT_TRUE(testing::hasText(canvas.picture(), 3, 10, "y"));
    EXPECT_TRUE(canvas.eraseCharacter());
    EXPECT_EQ(canvas.picture().texts.size(), 1u);

    // The last column stays free, and nothing goes before the first.
    canvas.moveTo(1, 80);
    EXPECT_FALSE(canvas.typeCharacter('a'));
    canvas.moveTo(1, 1);
    EXPECT_FALSE(canvas.eraseCharacter());
    EXPECT_EQ(canvas.picture().texts.size(), 1u);
}

TEST_F(CanvasTest, TheCursorMarkIsDrawnOnACopyOnly) {
    canvas.moveTo(2, 3);
    const Picture marked = canvas.withCursor();
    // The two lowest pixel rows of the cell, in white.
    for (int y = 16; y < 32; ++y) {
        for (int x = 16; x < 24; ++x) EXPECT_EQ(marked.at(x, y), y >= 30 ? kWhite : kBlack) << x << "," << y;
    }
    EXPECT_TRUE(testing::hasText(marked, 2, 3, "_"));
    EXPECT_TRUE(pixelsOf(canvas.picture(), kWhite).empty());
    EXPECT_TRUE(canvas.picture().texts.empty());
}

TEST(BitmapFont, EveryPrintableCharacterHasADrawingOfItsOwn) {
    std::set<GlyphRows> seen;
    for (int c = 33; c <= 126; ++c) {
        const GlyphRows& glyph = glyphOf(static_cast<unsigned char>(c));
        int lit = 0;
        for (auto row : glyph) lit += __builtin_popcount(row);
        EXPECT_GT(lit, 0) << static_cast<char>(c);
        EXPECT_TRUE(seen.insert(glyph).second) << "same drawing twice: " << static_cast<char>(c);
    }
    EXPECT_EQ(glyphOf(' '), GlyphRows{});
    EXPECT_FALSE(seen.count(glyphOf(200)));  // codes without a drawing show a box of their own
}

}  // namespace
}  // namespace radon
