// The pressure map of the default pit run, checked against the pressures of its CONTOUR.DAT.
#include "batch/pressure_map.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "picture/bitmap_font.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::RgbPicture;
using testing::runRadonModel;
using testing::TempDir;

constexpr int kCells = 29;  // the default grid is 29 x 29 cells under the slab

// P(1, y, x) of CONTOUR.DAT, y and x from 1.
std::vector<std::vector<float>> contourPressures(const std::string& text) {
    std::vector<std::vector<float>> pressure(kCells + 1, std::vector<float>(kCells + 1, 0));
    std::istringstream lines(text);
    float y = 0, x = 0, p = 0;
    while (lines >> y >> x >> p) pressure[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = p;
    return pressure;
}

class DefaultPitMap : public ::testing::Test {
  protected:
    void SetUp() override {
        const BatchResult run =
            runRadonModel({"pit", "--out", dir.path().string(), "--map", (dir / "map.png").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto read = testing::readRgbPng(dir / "map.png");
        ASSERT_TRUE(read.has_value());
        picture = *read;
        pressure = contourPressures(dir.read("contour.dat"));
    }

    // The middle pixel of cell (y, x); y = 1 is the bottom row of the plot.
    Rgb cellColour(int y, int x) const {
        return picture.at(layout.cellLeft(x) + layout.cellPixels / 2,
                          layout.cellTop(y, kCells) + layout.cellPixels / 2);
    }

    TempDir dir;
    RgbPicture picture;
    std::vector<std::vector<float>> pressure;
    const PressureMapLayout layout = pressureMapLayout(kCells, kCells);
};

TEST_F(DefaultPitMap, IsDrawnToScaleAtItsSize) {
    EXPECT_EQ(layout.cellPixels, 19);
    // The plot starts at the slab edge: one cell size of strip, then the cells.
    EXPECT_EQ(layout.plotWidth, (kCells + 1) * 19);
    EXPECT_EQ(layout.plotHeight, (kCells + 1) * 19);
    EXPECT_EQ(layout.cellLeft(1), layout.plotLeft + 19);
    EXPECT_EQ(layout.cellTop(1, kCells) + 19, layout.plotBottom() - 19);
    EXPECT_EQ(picture.width, layout.width);
    EXPECT_EQ(picture.height, layout.height);
    EXPECT_EQ(picture.width, 778);
    EXPECT_EQ(picture.height, 746);
}

TEST_F(DefaultPitMap, TheStripAlongTheSlabEdgeIsNoCell) {
    const Rgb strip = picture.at(layout.plotLeft + 9, layout.plotTop + layout.plotHeight / 2);
    EXPECT_EQ(strip, picture.at(layout.plotLeft + layout.plotWidth / 2, layout.plotBottom() - 9));
    EXPECT_NE(strip, pressureColour(0, -400)) << "the strip is not a cell at 0 Pa";
    EXPECT_EQ(picture.at(layout.cellLeft(1) + 9, layout.cellTop(1, kCells) + 9), pressureColour(0, -400));
}

TEST(PressureMapTitle, NamesTheCaseTheFlowAndTheEfficiency) {
    TempDir dir;
    PressureMapData map;
    BatchSession session;
    session.map = &map;
    const BatchResult run = runRadonModel(
        {"pit", "--pit", "15,15,400", "--pit", "35,35,300", "--out", dir.path().string()}, session);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(map.title, "Pit model, 2 pits: pressure under the slab");
    // The model's -368.6153 is a physical 3686.153 cm3/s drawn: 7.811 cfm and 3.686 L/s.
    EXPECT_EQ(map.subtitle, "flow drawn 7.81 cfm (3.69 L/s, 3690 cm3/s), efficiency 74.3 %");
    EXPECT_EQ(map.suctionName, "pits");
    TempDir caseDir;
    caseDir.put(
        "two.json",
        R"({"model": "mat", "mats": [{"orientation": "axial", "length_ft": 25, "distance_ft": 20}]})");
    ASSERT_EQ(
        runRadonModel({"run", (caseDir / "two.json").string(), "--out", dir.path().string()}, session).status,
        0);
    EXPECT_EQ(map.title, "Mat model, two.json: pressure under the slab");
    EXPECT_EQ(map.suctionName, "mat");
}

TEST_F(DefaultPitMap, PitCellHasTheColourOfItsSuction) {
    ASSERT_EQ(pressure[14][14], -400.0f);
    EXPECT_EQ(cellColour(14, 14), pressureColour(-400, -400));
    EXPECT_EQ(pressureColour(-400, -400), (Rgb{59, 15, 112})) << "the dark end of the scale";
    // The mark around it stays inside the cell, clear of its middle and of its edges.
    const int left = layout.cellLeft(14), top = layout.cellTop(14, kCells);
    EXPECT_EQ(picture.at(left + 3, top + layout.cellPixels / 2), kMapSuctionMarkColour);
    EXPECT_EQ(picture.at(left, top + layout.cellPixels / 2), pressureColour(-400, -400));
}

TEST_F(DefaultPitMap, SlabEdgeCellsHaveTheColourOfZeroPascals) {
    const Rgb zero = pressureColour(0, -400);
    EXPECT_EQ(zero, (Rgb{252, 253, 191})) << "the pale end of the scale";
    for (int i = 1; i <= kCells; ++i) {
        EXPECT_EQ(cellColour(1, i), zero) << "y 1, x " << i;
        EXPECT_EQ(cellColour(kCells, i), zero) << "y 29, x " << i;
        EXPECT_EQ(cellColour(i, 1), zero) << "x 1, y " << i;
        EXPECT_EQ(cellColour(i, kCells), zero) << "x 29, y " << i;
    }
    EXPECT_NE(cellColour(2, 14), zero) << "the cells inside are under suction";
}

TEST_F(DefaultPitMap, ContourLiesWhereThePressuresCrossMinusFourPascals) {
    const int s = layout.cellPixels;
    int crossings = 0;
    for (int y = 1; y <= kCells; ++y) {
        for (int x = 1; x <= kCells; ++x) {
            const bool inside = pressure[y][x] <= -4.0f;
            EXPECT_NE(cellColour(y, x), kMapContourColour) << "no cell is drawn in the contour's colour";
            if (x < kCells) {
                // The edge between (y, x) and (y, x + 1): the first pixel column of the right cell.
                const bool crosses = inside != (pressure[y][x + 1] <= -4.0f);
                crossings += crosses;
                EXPECT_EQ(picture.at(layout.cellLeft(x + 1), layout.cellTop(y, kCells) + s / 2) ==
                              kMapContourColour,
                          crosses)
                    << "edge right of y " << y << ", x " << x;
            }
            if (y < kCells) {
                // The edge between (y, x) and (y + 1, x) above it: the top pixel row of (y, x).
                const bool crosses = inside != (pressure[y + 1][x] <= -4.0f);
                crossings += crosses;
                EXPECT_EQ(
                    picture.at(layout.cellLeft(x) + s / 2, layout.cellTop(y, kCells)) == kMapContourColour,
                    crosses)
                    << "edge above y " << y << ", x " << x;
            }
        }
    }
    EXPECT_GT(crossings, 40) << "the -4 Pa line goes round the pit";
}

TEST(PressureMapScale, RunsFromZeroToTheScaleEnd) {
    // Overpressure (a negative mat pressure) puts the most positive pressure at the far end.
    PressureMapData data;
    data.rows = 1;
    data.columns = 3;
    data.pressure = {0, 12, 3};
    EXPECT_EQ(pressureScaleEnd(data), 12.0f);
    data.pressure = {0, -12, -300};
    EXPECT_EQ(pressureScaleEnd(data), -300.0f);
    // Every step of the pressure changes the colour the same way: the deeper, the darker.
    int lastLightness = 255 * 3 + 1;
    for (float p : {0.0f, -1.0f, -4.0f, -10.0f, -40.0f, -100.0f, -300.0f}) {
        const Rgb c = pressureColour(p, -300);
        const int lightness = c.red + c.green + c.blue;
        EXPECT_LT(lightness, lastLightness) << p;
        lastLightness = lightness;
    }
    EXPECT_EQ(pressureColour(-500, -300), pressureColour(-300, -300)) << "beyond the end stays at the end";
    EXPECT_EQ(pressureColour(5, -300), pressureColour(0, -300)) << "the other sign stays at 0 Pa";
    EXPECT_EQ(pressureColour(0, 0), pressureColour(0, -300)) << "a field without suction is all 0 Pa";
}

// Nothing runs into the colour bar: the y axis title above a short slab's plot ends before the
// bar and its "Pa", and the key under a narrow slab's plot starts below the bar's end.
TEST(PressureMapLayout, KeepsTheTitleAndTheKeyClearOfTheColourBar) {
    const int yTitleEnd =
        8 + static_cast<int>(std::string("y across the slab width (ft), from the slab edge").size()) * 8;
    const std::pair<int, int> sizes[] = {{29, 29}, {29, 8}, {5, 37}, {3, 3}, {23, 37}, {60, 12}};
    for (const auto& [rows, columns] : sizes) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
        const PressureMapLayout layout = pressureMapLayout(rows, columns);
        EXPECT_GT(layout.legendLeft, yTitleEnd);
        EXPECT_GE(layout.legendLeft, layout.plotLeft + layout.plotWidth + 32);
        EXPECT_GT(layout.keyTop, layout.legendTop + layout.legendHeight);
        EXPECT_GE(layout.height, layout.keyTop + 2 * 16 + 4) << "both lines of the key inside the picture";
    }
    // A short slab: drawn, the bar's region holds nothing of the title.
    PressureMapData data;
    data.cellSize = 51.57f;
    data.rows = 29;
    data.columns = 8;
    data.pressure.assign(29 * 8, -1.0f);
    data.pressure[14 * 8 + 4] = -400;
    data.title = "T";
    const RgbImage image = renderPressureMap(data);
    const PressureMapLayout layout = pressureMapLayout(29, 8);
    int ink = 0;
    for (int y = layout.plotTop - 24; y < layout.plotTop - 9; ++y)
        for (int x = layout.legendLeft + 24; x < layout.width; ++x)
            ink += image.at(x, y) == Rgb{0, 0, 0} ? 1 : 0;
    EXPECT_EQ(ink, 0) << "beside the bar's \"Pa\", above the bar's labels";
}

}  // namespace
}  // namespace radon

namespace radon {
namespace {

// A fine map with a building: its cells start at the plot's corner (no grey strip), and the key
// gains a line for the building's marks, led by the walls' black bar; a map without one has none.
TEST(BuildingMapKey, NamesTheMarksOnALineOfItsOwn) {
    PressureMapData map;
    map.cellSize = 20;
    map.rows = map.columns = 10;
    map.edgeCells = 0;
    map.pressure.assign(100, -1.0f);
    map.pressure[55] = -50;
    map.suction = {{6, 6, 6, 6}};
    const RgbImage plain = renderPressureMap(map);
    map.building.walls = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};
    const RgbImage drawn = renderPressureMap(map);
    const PressureMapLayout layout = pressureMapLayout(map);
    EXPECT_EQ(drawn.height(), plain.height() + kGlyphHeight) << "a line more of key";
    const int barY = layout.keyTop + 2 * (kGlyphHeight + 4) + kGlyphHeight / 2;
    for (const int x : {9, 20, 30}) {
        EXPECT_EQ(drawn.at(x, barY), kMapWallColour) << x;
        const Rgb white{255, 255, 255};
        EXPECT_EQ(plain.at(x, std::min(barY, plain.height() - 1)), white) << x;
    }
    // Cell 1 of row 1 at the plot's corner: its colour, not the models' grey strip.
    EXPECT_EQ(drawn.at(layout.plotLeft + layout.cellPixels / 2, layout.plotBottom() - layout.cellPixels / 2),
              pressureColour(-1.0f, -50.0f));
}

}  // namespace
}  // namespace radon
