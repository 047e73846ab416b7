/*
 * Checks MATDIM.TMP, the record of three cell counts. setUpMatGrid reads the inputs in MATSIM.TMP,
 * so writeMatInputs has to run before it, and then writes the counts that readMatGridRecord
 * returns. The reader gives nothing unless it finds three numbers that fit a count.
 */
#include "records/mat_grid_record.h"

#include <gtest/gtest.h>

#include "records/data_files.h"
#include "records/mat_inputs_record.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

TEST(MatGridRecord, SetUpWritesTheCountsOfMatsimTmp) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    EXPECT_FALSE(setUpMatGrid(files)) << "no MATSIM.TMP";
    EXPECT_FALSE(dir.has("MATDIM.TMP"));

    ASSERT_TRUE(writeMatInputs(files, defaultMatInputs()));
    ASSERT_TRUE(setUpMatGrid(files));
    const std::string oneMat = dir.read("MATDIM.TMP");
    // A count takes 3 columns with its sign blank, and 11 blanks fill the 14-column zone; the last
    // one ends the line after a single blank.
    EXPECT_EQ(oneMat, " 15" + std::string(11, ' ') + " 31" + std::string(11, ' ') + " 31 \r\n");
    EXPECT_EQ(readMatGridRecord(files), (MatGridCounts{15, 31, 31}));

    MatInputs two = defaultMatInputs();
    two.matCount = 2;
    // Index 1 is the second mat; the first keeps its defaults.
    two.matPosition[1] = kTransversal;
    two.matLength[1] = 30;
    two.matDistance[1] = 10;
    ASSERT_TRUE(writeMatInputs(files, two));
    ASSERT_TRUE(setUpMatGrid(files));
    EXPECT_EQ(dir.read("MATDIM.TMP"), oneMat) << "the mats do not enter the grid record";
}

TEST(MatGridRecord, ReadingRoundsHalvesToEvenAndRefusesShortFiles) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    EXPECT_FALSE(readMatGridRecord(files));
    dir.put("MATDIM.TMP", " 15  31\r\n");
    EXPECT_FALSE(readMatGridRecord(files));
    dir.put("MATDIM.TMP", " 15  31  abc\r\n");
    EXPECT_FALSE(readMatGridRecord(files));
    dir.put("MATDIM.TMP", " 1E+30  31  31\r\n");
    EXPECT_FALSE(readMatGridRecord(files)) << "no field can have that many cells";
    dir.put("MATDIM.TMP", " 14.5  30.5  31.5\r\n");
    // 14.5 and 30.5 go down and 31.5 goes up, each to the even neighbour; rounding halves up would
    // give 15, 31 and 32.
    EXPECT_EQ(readMatGridRecord(files), (MatGridCounts{14, 30, 32}));
}

TEST(MatGridRecord, WritesCountsBackExactly) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    ASSERT_TRUE(writeMatInputs(files, defaultMatInputs()));
    ASSERT_TRUE(setUpMatGrid(files));
    const std::string written = dir.read("MATDIM.TMP");
    ASSERT_TRUE(writeMatGridRecord(files, {15, 31, 31}));
    EXPECT_EQ(dir.read("MATDIM.TMP"), written);
}

}  // namespace
}  // namespace radon
