#include "picture/picture_cells.h"

#include <gtest/gtest.h>

#include "picture/colour_numbers.h"
#include "picture/picture_canvas.h"
#include "tests/support/picture_cells_reading.h"

namespace radon {
namespace {

using testing::Cells;
using testing::rowText;
using testing::shows;

TEST(PictureCells, OnePixelLinesSurviveTheScalingDown) {
    Picture picture;
    for (int y = 100; y < 300; ++y) {
        for (int x = 100; x < 500; ++x) picture.at(x, y) = kLightGrey;
    }
    for (int x = 100; x < 500; ++x) picture.at(x, 200) = kBlack;                    // a grid line across
    for (int y = 100; y < 300; ++y) picture.at(300, y) = kBlack;                    // and one down
    for (int x = 120; x < 480; ++x) picture.at(x, 150 + (x - 120) / 3) = kMagenta;  // a sloping curve
    const Cells cells = renderPictureCells(picture, 80, 25);
    // Row 200 of 480 falls in terminal row 10, column 300 of 640 in terminal column 37.
    // Where the curve crosses the grid line, the curve is shown.
    for (std::size_t column = 13; column < 62; ++column) {
        EXPECT_TRUE(shows(cells[10][column], kBlack) || shows(cells[10][column], kMagenta)) << column;
    }
    for (std::size_t row = 6; row < 15; ++row) EXPECT_TRUE(shows(cells[row][37], kBlack)) << row;
    int curveCells = 0;
    for (const auto& row : cells) {
        for (const PictureCell& cell : row) curveCells += shows(cell, kMagenta);
    }
    EXPECT_GE(curveCells, 45);  // 360 pixels across: one or more cells in every column it crosses
    EXPECT_TRUE(shows(cells[4][20], kBlack));  // outside the grey area
    EXPECT_EQ(cells[7][20].foreground, kLightGrey);
}

TEST(PictureCells, AnyTerminalSizeGetsACellForEveryPlace) {
    PictureCanvas canvas;
    canvas.fillBox(68, 57, 581, 375, kLightGrey);
    canvas.drawLine(68, 57, 581, 375, kMagenta);
    canvas.moveTo(2, 31);
    canvas.write("PRESSURE EXTENSION");
    canvas.moveTo(30, 1);
    canvas.write("the last text row");
    const Picture& picture = canvas.picture();
    for (auto [columns, rows] : {std::pair{80, 25}, {132, 43}, {40, 12}, {1, 1}, {700, 500}}) {
        const Cells cells = renderPictureCells(picture, columns, rows);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(rows));
        for (const auto& row : cells) ASSERT_EQ(row.size(), static_cast<std::size_t>(columns));
    }
    EXPECT_TRUE(renderPictureCells(picture, 0, 25).empty());
    // On the usual terminal a text stands on the row that holds the middle of its text row (text
    // row 2, pixels 16 to 31, on terminal row 1), and the last text row keeps its text.
    const Cells usual = renderPictureCells(picture, 80, 25);
    EXPECT_EQ(rowText(usual, 1).substr(30, 18), "PRESSURE EXTENSION");
    EXPECT_EQ(rowText(usual, 24).substr(0, 17), "the last text row");
}

}  // namespace
}  // namespace radon
