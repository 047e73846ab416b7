/*
 * Draws layers of known pressures through showCrossSection on a scripted console and reads pixels,
 * characters and the returned answer back. The fixture queues the answer before the call, because
 * showCrossSection asks its question before it returns. The expected positions are worked out
 * here, apart from the drawing code, from a plot area whose top left pixel is (68, 57). A change
 * to the plot area, the pressure scale or the label columns therefore needs new numbers in these
 * tests too.
 */
#include "xsgraph/cross_section_graph.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/graphics_screen.h"
#include "console/memory_console.h"
#include "records/top_layer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xsgraph_fixture.h"
#include "xsgraph/question_screen.h"

namespace radon {
namespace {

using testing::hasText;
using testing::TempDir;

// Stores the pressures with k running fastest inside each j, both counted from 1: a 2 by 3 layer
// is filled as (1,1), (1,2), (1,3), (2,1), (2,2), (2,3). The sizes are set as floats and as
// integers because the drawing takes its axis range from the first and its cell count from the
// second.
TopLayer layerOf(int width, int length, float (*pressure)(int, int)) {
    TopLayer layer;
    layer.nWidth = static_cast<float>(width);
    layer.nLength = static_cast<float>(length);
    layer.width = width;
    layer.length = length;
    for (int j = 1; j <= width; ++j) {
        for (int k = 1; k <= length; ++k) layer.pressure.push_back(pressure(j, k));
    }
    return layer;
}

// Falls by 300 Pa a cell across the width, so that cells 27 and up lie below -8000 Pa.
float fallingAcross(int j, int) {
    // Cell 26 gets -7800 Pa, the last value inside the scale, and cell 27 gets -8100 Pa.
    return -300.0f * static_cast<float>(j);
}

class GraphTest : public ::testing::Test {
  protected:
    TempDir dir;
    MemoryConsole console;
    // Built from the console and the directory, so it has to stay declared after both.
    GraphicsScreen screen{console, dir.path()};

    const Picture& draw(const TopLayer& layer, Slice slice) {
        console.type("n");
        answer = showCrossSection(console, screen, layer, slice);
        return screen.picture();
    }
    std::string answer;
};

TEST_F(GraphTest, PlotAreaAndGridLines) {
    const Picture& picture = draw(layerOf(31, 31, [](int, int) { return 1000.0f; }), Slice{true, 15});
    EXPECT_EQ(picture.at(68, 57), kLightGrey);
    // Row 374 is the last grey one: the lowest grid line takes row 375.
    EXPECT_EQ(picture.at(581, 374), kLightGrey);
    EXPECT_EQ(picture.at(67, 100), kBlack);
    EXPECT_EQ(picture.at(582, 100), kBlack);
    EXPECT_EQ(picture.at(100, 56), kBlack);
    EXPECT_EQ(picture.at(100, 376), kBlack);
    // The vertical lines stand 103 pixels apart and are one pixel wide, so the pixels on both
    // sides must still be grey.
    for (int x : {171, 274, 377, 480}) {
        EXPECT_EQ(picture.at(x, 57), kBlack) << x;
        EXPECT_EQ(picture.at(x, 300), kBlack) << x;
        EXPECT_EQ(picture.at(x + 1, 300), kLightGrey) << x;
        EXPECT_EQ(picture.at(x - 1, 300), kLightGrey) << x;
    }
    // Only the pixel above each line is tested here, since below the line at 375 the plot area has
    // ended.
    for (int y : {115, 180, 245, 310, 375}) {
        EXPECT_EQ(picture.at(68, y), kBlack) << y;
        EXPECT_EQ(picture.at(581, y), kBlack) << y;
        EXPECT_EQ(picture.at(100, y - 1), kLightGrey) << y;
    }
    EXPECT_EQ(picture.at(100, 116), kLightGrey);
    // The pressures lie above 0 Pa: no curve is seen.
    for (int y = 0; y < Picture::kHeight; ++y) {
        for (int x = 0; x < Picture::kWidth; ++x) ASSERT_NE(picture.at(x, y), kMagenta) << x << "," << y;
    }
}

TEST_F(GraphTest, TitlesAndFixedPressureLabels) {
    const Picture& axial = draw(layerOf(31, 31, fallingAcross), Slice{true, 15});
    EXPECT_TRUE(hasText(axial, 2, 31, "PRESSURE EXTENSION"));
    EXPECT_TRUE(hasText(axial, 3, 30, "AXIAL CROSS-SECTION"));
    EXPECT_TRUE(hasText(axial, 26, 32, "NUMBER OF CELLS "));
    const std::string axisTitle = "PRESSURE (Pascal)";
    for (std::size_t i = 0; i < axisTitle.size(); ++i) {
        EXPECT_TRUE(hasText(axial, 5 + static_cast<int>(i), 1, axisTitle.substr(i, 1))) << i;
    }
    // The range of 8000 Pa in five steps gives 1600 Pa a label, each right-aligned in six
    // positions.
    const char* const pressures[] = {"     0", " -1600", " -3200", " -4800", " -6400", " -8000"};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(hasText(axial, 4 + 4 * i, 3, pressures[i])) << pressures[i];
    EXPECT_TRUE(hasText(axial, 28, 5, "another cross section/slice position ? (y/n) :n"));
    EXPECT_EQ(answer, "n");

    const Picture& transversal = draw(layerOf(31, 31, fallingAcross), Slice{false, 3});
    EXPECT_TRUE(hasText(transversal, 3, 28, "TRANSVERSAL CROSS-SECTION"));
    EXPECT_TRUE(hasText(transversal, 4, 3, "     0"));
}

TEST_F(GraphTest, CellLabelsSpreadTheRunOverFiveSteps) {
    struct Case {
        int cells;
        std::vector<std::pair<int, std::string>> labels;  // column where the text starts, text
    };
    // With 63 cells the step is 62 / 5 = 12.4, so the values 1, 13.4, 25.8, 38.2, 50.6 and 63 are
    // rounded to the labels below.
    const Case cases[] = {
        {31, {{8, " 1"}, {21, " 7"}, {34, "13"}, {47, "19"}, {60, "25"}, {73, "31"}}},
        {63, {{8, " 1"}, {21, "13"}, {34, "26"}, {47, "38"}, {60, "51"}, {73, "63"}}},
        // Three digits grow to the left and keep their last digit under the grid line.
        {150, {{8, " 1"}, {21, "31"}, {34, "61"}, {47, "90"}, {59, "120"}, {72, "150"}}},
    };
    for (const Case& c : cases) {
        // The length of 5 differs from every width, so labels taken from the wrong dimension would
        // end at 5 and fail.
        const Picture& picture = draw(layerOf(c.cells, 5, fallingAcross), Slice{true, 2});
        for (const auto& [column, text] : c.labels) {
            EXPECT_TRUE(hasText(picture, 25, column, text))
                << c.cells << " cells: " << text << " at " << column;
        }
    }
}

TEST_F(GraphTest, CurveInWorldCoordinatesIsCutAtMinus8000Pa) {
    const Picture& picture = draw(layerOf(31, 31, fallingAcross), Slice{true, 15});
    // Cell j lies at x = 68 + (j - 1) * 513 / 30 and its pressure at y = 57 + 300 j * 317 / 8000.
    const auto pixelOf = [](int j) {
        // Cell 11, for example, lies at x = 68 + 171 = 239 and, with -3300 Pa, at y = 57 + 131 =
        // 188.
        const int x = 68 + static_cast<int>(std::nearbyint((j - 1) * 513.0 / 30.0));
        const int y = 57 + static_cast<int>(std::nearbyint(300.0 * j * 317.0 / 8000.0));
        return std::make_pair(x, y);
    };
    for (int j = 1; j <= 26; ++j) {
        const auto [x, y] = pixelOf(j);
        EXPECT_EQ(picture.at(x, y), kMagenta) << "cell " << j;
    }
    // Rows are counted from the top, so the lowest point of the curve has the largest y.
    int lowest = 0, rightmost = 0;
    for (int y = 0; y < Picture::kHeight; ++y) {
        for (int x = 0; x < Picture::kWidth; ++x) {
            if (picture.at(x, y) != kMagenta) continue;
            ASSERT_TRUE(x >= 68 && x <= 581 && y >= 57 && y <= 374) << x << "," << y;
            lowest = std::max(lowest, y);
            rightmost = std::max(rightmost, x);
        }
    }
    // Cell 27 at -8100 Pa falls out of the plot: the line to it reaches the bottom row and stops.
    EXPECT_EQ(lowest, 374);
    // Cells 26 and 27 belong at x = 496 and 513. The line between them passes -8000 Pa two thirds
    // of the way along, so the last magenta pixel must lie strictly between the two.
    EXPECT_LT(rightmost, pixelOf(27).first);
    EXPECT_GT(rightmost, pixelOf(26).first);
}

TEST_F(GraphTest, TransversalSliceFollowsTheLengthAtTheChosenWidth) {
    // Only width 4 holds the falling values. Reading another width, or mixing up j and k, would
    // put points at -7900 Pa, near the bottom of the plot.
    const auto pressure = [](int j, int k) { return j == 4 ? -100.0f * static_cast<float>(k) : -7900.0f; };
    const Picture& picture = draw(layerOf(9, 21, pressure), Slice{false, 4});
    for (int k = 1; k <= 21; ++k) {
        const int x = 68 + static_cast<int>(std::nearbyint((k - 1) * 513.0 / 20.0));
        const int y = 57 + static_cast<int>(std::nearbyint(100.0 * k * 317.0 / 8000.0));
        EXPECT_EQ(picture.at(x, y), kMagenta) << "cell " << k;
    }
    EXPECT_NE(picture.at(300, 57 + 313), kMagenta);  // -7900 Pa belongs to the other rows
    EXPECT_EQ(crossSectionName(Slice{false, 4}), "cross-section-transversal-j4");
    EXPECT_EQ(crossSectionName(Slice{true, 15}), "cross-section-axial-k15");
}

TEST_F(GraphTest, LeavesTheTextScreenClearedInLightGreyOnBlue) {
    // Starts from other colours, so that light grey on blue can only come from the call itself.
    console.setColour(kWhite, kBlack);
    draw(layerOf(31, 31, fallingAcross), Slice{true, 15});
    EXPECT_FALSE(console.showingPicture());
    EXPECT_EQ(console.foreground(), kLightGrey);
    EXPECT_EQ(console.background(), kBlue);
    EXPECT_EQ(console.cell(12, 40).background, kBlue);
    EXPECT_TRUE(dir.has("cross-section-axial-k15.png"));
}

}  // namespace
}  // namespace radon
