#include <gtest/gtest.h>

#include <cmath>

#include "console/graphics_screen.h"
#include "console/memory_console.h"
#include "picture/picture_cells.h"
#include "records/top_layer.h"
#include "tests/support/picture_cells_reading.h"
#include "tests/support/temp_dir.h"
#include "xsgraph/cross_section_graph.h"
#include "xsgraph/question_screen.h"

namespace radon {
namespace {

using testing::Cells;
using testing::rowText;
using testing::shows;

// The graph of a slice of the given pressures, as XSGRAPH draws it and shows it while it waits for
// the answer to its last question.
Picture graphOf(float (*pressureAt)(int j)) {
    testing::TempDir dir;
    MemoryConsole console;
    GraphicsScreen screen(console, dir.path());
    TopLayer layer;
    layer.nWidth = layer.nLength = 31;
    layer.width = layer.length = 31;
    for (int j = 1; j <= 31; ++j) {
        for (int k = 1; k <= 31; ++k) layer.pressure.push_back(pressureAt(j));
    }
    console.type("n");
    showCrossSection(console, screen, layer, Slice{true, 15});
    return console.picturesShown().back();
}

// A slice whose pressure falls from 0 to below -8000 Pa and back.
Picture graphPicture() {
    return graphOf([](int j) { return static_cast<float>(-9000 * std::sin(3.14159 * (j - 1) / 30)); });
}

TEST(CrossSectionCells, EveryTextOfTheGraphIsLegibleOnAn80By25Terminal) {
    const Picture picture = graphPicture();
    const Cells cells = renderPictureCells(picture, 80, 25);
    ASSERT_EQ(cells.size(), 25u);
    ASSERT_EQ(cells[0].size(), 80u);

    // Each text is found whole, at its own column, on one row; a text of a later row never lies
    // above one of an earlier row.
    int lastRowOfTitle = -1;
    for (const PictureText& text : picture.texts) {
        if (text.text.find_first_not_of(' ') == std::string::npos) continue;
        int found = -1;
        for (std::size_t row = 0; row < cells.size(); ++row) {
            if (rowText(cells, row).substr(static_cast<std::size_t>(text.column - 1), text.text.size()) ==
                text.text) {
                found = static_cast<int>(row);
                break;
            }
        }
        EXPECT_GE(found, 0) << "\"" << text.text << "\" of row " << text.row << " is not legible";
        if (text.row == 26) lastRowOfTitle = found;
    }
    // Text rows 2 and 3 (pixel rows 16 to 47) lie mostly in terminal rows 1 and 2 of 25.
    EXPECT_EQ(rowText(cells, 1).substr(30, 18), "PRESSURE EXTENSION");
    EXPECT_EQ(rowText(cells, 2).substr(29, 19), "AXIAL CROSS-SECTION");
    // The question of text row 28 comes below the cell labels and "NUMBER OF CELLS".
    int questionRow = -1, labelRow = -1;
    for (std::size_t row = 0; row < cells.size(); ++row) {
        const std::string text = rowText(cells, row);
        if (text.find("another cross section/slice position ? (y/n) :n") == 4)
            questionRow = static_cast<int>(row);
        if (text.substr(7, 2) == " 1" && text.substr(72, 2) == "31") labelRow = static_cast<int>(row);
    }
    ASSERT_GE(labelRow, 0);
    EXPECT_GT(lastRowOfTitle, labelRow);
    EXPECT_GT(questionRow, lastRowOfTitle);
    EXPECT_LT(questionRow, 25);
    // The vertical axis title reads downwards in the first column.
    std::string axisTitle;
    for (std::size_t row = 0; row < cells.size(); ++row) {
        if (cells[row][0].glyph != U' ') axisTitle += static_cast<char>(cells[row][0].glyph);
    }
    EXPECT_EQ(axisTitle, "PRESSURE(Pascal)");
}

// Each pressure label stands on the terminal row that shows its grid line, as in the picture,
// where the label's text row holds the line; -8000 stands at the bottom edge of the plot.
TEST(CrossSectionCells, PressureLabelsStandOnTheRowsOfTheirGridLines) {
    const char* const labels[] = {" -1600", " -3200", " -4800", " -6400", " -8000"};
    // Below the plot's range everywhere: no curve, only the grid in the plot area.
    const Picture picture = graphOf([](int) { return -9000.0f; });
    for (int rows = 20; rows <= 60; ++rows) {
        for (int columns : {80, 132}) {
            SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
            const Cells cells = renderPictureCells(picture, columns, rows);
            const auto labelRow = [&](const char* label) {
                const std::size_t column = 2 * static_cast<std::size_t>(columns) / 80;
                for (std::size_t row = 0; row < cells.size(); ++row)
                    if (rowText(cells, row).substr(column, 6) == label) return static_cast<int>(row);
                return -1;
            };
            // Down a column of the plot left of its first vertical line (pixel 120): the rows of
            // grey, and among them the rows where a grid line shows black.
            const std::size_t plotColumn = 120 * static_cast<std::size_t>(columns) / 640;
            std::vector<int> greyRows, lineRows;
            for (std::size_t row = 0; row < cells.size(); ++row) {
                const PictureCell& cell = cells[row][plotColumn];
                if (!shows(cell, kLightGrey)) continue;
                greyRows.push_back(static_cast<int>(row));
                if (shows(cell, kBlack)) lineRows.push_back(static_cast<int>(row));
            }
            ASSERT_FALSE(greyRows.empty());
            const int lastGrey = greyRows.back();
            // The first grey row's black is the top edge; the last one's the bottom edge.
            std::erase(lineRows, greyRows.front());
            std::erase(lineRows, lastGrey);
            ASSERT_EQ(lineRows.size(), 4u) << ::testing::PrintToString(lineRows);
            for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(labelRow(labels[i]), lineRows[i]) << labels[i];
            const int bottom = labelRow(labels[4]);
            EXPECT_TRUE(bottom == lastGrey || bottom == lastGrey + 1) << bottom << " " << lastGrey;
        }
    }
}

TEST(CrossSectionCells, TheCurveAndTheGridAreSeenInThePlotArea) {
    const Cells cells = renderPictureCells(graphPicture(), 80, 25);
    // The plot area spans terminal columns 9 to 73 and rows 3 to 20.
    int curveRows = 0, gridCells = 0, greyCells = 0;
    for (std::size_t row = 2; row < 20; ++row) {
        bool curve = false;
        for (std::size_t column = 9; column < 72; ++column) {
            const PictureCell& cell = cells[row][column];
            curve = curve || shows(cell, kMagenta);
            gridCells += shows(cell, kBlack);
            greyCells += shows(cell, kLightGrey);
        }
        curveRows += curve;
    }
    EXPECT_GE(curveRows, 16);  // the curve falls from the top to the bottom of the plot
    EXPECT_GT(greyCells, 500);
    EXPECT_GT(gridCells, 100);
    // Where the curve leaves the plot at -8000 Pa it is cut: nothing magenta below the plot.
    for (std::size_t row = 21; row < 25; ++row) {
        for (const PictureCell& cell : cells[row]) EXPECT_FALSE(shows(cell, kMagenta)) << row;
    }
}

}  // namespace
}  // namespace radon
