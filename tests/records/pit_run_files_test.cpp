/*
 * Checks the two files of a pit run: contour.dat with one line per cell of the top layer, and
 * suctpit.tmp with seventeen numbers for the inputs, the flows and the counter. DefaultRun solves
 * the default pit so that real results go into the files, while hand-made values show the place of
 * a number in the record. readRunRecord counts items, not lines, and gives nothing when one is
 * missing or unreadable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/pit_model.h"
#include "records/contour_file.h"
#include "records/data_files.h"
#include "records/run_record.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A number's text in its 14-column print zone.
std::string zone(std::string text) {
    text.resize(14, ' ');
    return text;
}

// The members are built in the order they stand in: the grid sizes the field, and the model run
// that yields the summary also fills the field. Moving a member up would use another before it
// exists.
struct DefaultRun {
    PitGrid grid = setUpPitGrid(defaultPitInputs());
    PressureField field{grid.depthCells, grid.widthCells, grid.lengthCells};
    FlowSummary summary = *runPitModel(field, grid);
};

TEST(PitRunFiles, ContourFileOfTheDefaultRun) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    const DefaultRun run;
    ASSERT_TRUE(writeContourFile(files, run.field));
    const std::vector<std::string> lines = linesOf(dir.read("contour.dat"));
    // There are 29 * 29 cells, the second number running fastest.
    ASSERT_EQ(lines.size(), 841u);
    EXPECT_EQ(lines[0], zone(" 1") + zone(" 1") + " 0 \r");
    EXPECT_EQ(lines[1], zone(" 1") + zone(" 2") + " 0 \r");
    // Cell (14, 14) has index 13 * 29 + 13 = 390; it lies in the pit and holds the applied 400 as
    // a negative pressure.
    EXPECT_EQ(lines[(14 - 1) * 29 + (14 - 1)], zone(" 14") + zone(" 14") + "-400 \r");
    EXPECT_EQ(lines[840], zone(" 29") + zone(" 29") + " 0 \r");
    // The cell next to the pit, as the field holds it.
    std::istringstream next(lines[(14 - 1) * 29 + (13 - 1)]);
    float y = 0, x = 0, p = 0;
    next >> y >> x >> p;
    EXPECT_EQ(y, 14);
    EXPECT_EQ(x, 13);
    EXPECT_NEAR(p, run.field.at(1, 14, 13), 0.001);
}

TEST(PitRunFiles, RunRecordOfTheDefaultRun) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    const DefaultRun run;
    ASSERT_TRUE(writeRunRecord(files, defaultPitInputs(), run.summary));
    std::string expected;
    // The applied pressure is stored as the positive 400 of the inputs, though the field holds
    // -400. The zeros at the end belong to the two unused suction points.
    for (const char* number : {" 50", " 50", " .0000006", " 46", " 1", " 427", " 25", " 25", " 400",
                               "-209.2449", "-209.2339", " 0", " 0", " 0", " 0", " 0"})
        expected += zone(number);
    EXPECT_EQ(dir.read("suctpit.tmp"), expected + " 0 \r\n");
    const auto record = readRunRecord(files);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->inputs.slabLength, 50.0f);
    EXPECT_EQ(record->inputs.permeability, 6E-07f);
    EXPECT_EQ(record->inputs.suctionCount, 1.0f);
    EXPECT_EQ(record->counter, 427.0f);
    EXPECT_EQ(record->inputs.appliedPressure[0], 400.0f);
    EXPECT_EQ(record->flowIn, -209.2449f) << "stored with 7 digits";
    EXPECT_EQ(record->flowOut, -209.2339f);
}

TEST(PitRunFiles, RunRecordKeepsEveryPointInItsPlace) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    PitInputs inputs;
    // A value set here is its own position in the line. The first point takes 7 to 9, the flows 10
    // and 11, and the other two points follow as 12 to 14 and 15 to 17, so a swapped field shows
    // at once.
    inputs.slabLength = 1;
    inputs.slabWidth = 2;
    inputs.permeability = 3;
    inputs.pitRadius = 4;
    inputs.suctionCount = 5;
    inputs.suctionX = {7, 12, 15};
    inputs.suctionY = {8, 13, 16};
    inputs.appliedPressure = {9, 14, 17};
    FlowSummary summary;
    summary.counter = 6;
    summary.flowIn = 10;
    summary.flowOut = 11;
    ASSERT_TRUE(writeRunRecord(files, inputs, summary));
    std::istringstream line(dir.read("suctpit.tmp"));
    for (int position = 1; position <= 17; ++position) {
        float value = 0;
        line >> value;
        EXPECT_EQ(value, position);
    }
    const auto record = readRunRecord(files);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->inputs.suctionX[2], 15.0f);
    EXPECT_EQ(record->inputs.appliedPressure[1], 14.0f);
    EXPECT_EQ(record->flowOut, 11.0f);
}

TEST(PitRunFiles, RunRecordReadsAcrossLineBreaks) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    // These are 2 + 4 + 3 + 3 + 2 + 3 = 17 numbers, broken across six lines.
    dir.put("SUCTPIT.TMP", "50 50\r\n6E-07 46 1 427\n25 25 400\n-209.2 -209.1 0\n0 0\n0 0 0\n");
    const auto record = readRunRecord(files);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->inputs.pitRadius, 46.0f);
    EXPECT_EQ(record->flowOut, -209.1f);
    EXPECT_EQ(record->inputs.appliedPressure[2], 0.0f);
}

TEST(PitRunFiles, MissingOrShortRunRecordReadsAsNothing) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    EXPECT_FALSE(readRunRecord(files).has_value());
    dir.put("suctpit.tmp", "50 50 6E-07 46 1 427 25 25 400 -209.2 -209.1 0 0 0 0 0\r\n");  // 16 numbers
    EXPECT_FALSE(readRunRecord(files).has_value());
    // Seventeen items this time, but the tenth, the inflow, is no number.
    dir.put("suctpit.tmp", "50 50 6E-07 46 1 427 25 25 400 oops -209.1 0 0 0 0 0 0\r\n");
    EXPECT_FALSE(readRunRecord(files).has_value());
    // The file is closed again on the way out, so it can be opened once more.
    EXPECT_TRUE(files.openForReading(1, "suctpit.tmp"));
}

TEST(PitRunFiles, FilesThatCannotBeStoredAreReported) {
    testing::TempDir dir;
    // A directory already under the name keeps the file from being put in place.
    std::filesystem::create_directory(dir / "contour.dat");
    std::filesystem::create_directory(dir / "suctpit.tmp");
    DataFiles files(dir.path());
    const DefaultRun run;
    EXPECT_FALSE(writeContourFile(files, run.field));
    EXPECT_FALSE(writeRunRecord(files, defaultPitInputs(), run.summary));
    DataFiles nowhere(dir / "missing");
    EXPECT_FALSE(writeContourFile(nowhere, run.field));
}

}  // namespace
}  // namespace radon
