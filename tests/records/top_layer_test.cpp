/*
 * Checks how loadTopLayer turns the record files of a directory into a grid of pressures or into a
 * problem text. The tests put a grid record, a file name and pressure records into a fresh
 * TempDir, open DataFiles on it and load. Where a layer is expected, it is asserted before it is
 * dereferenced, and a failure prints load.problem.
 */
#include "records/top_layer.h"

#include <gtest/gtest.h>

#include "records/data_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xsgraph_fixture.h"

namespace radon {
namespace {

using testing::TempDir;

TEST(TopLayerLoad, ReadsEveryRecordOfARunFile) {
    TempDir dir;
    // The length is below 100, so -100 j - k gives each cell a value of its own: (12, 40) must
    // read -1240, and a record stored in a wrong cell shows.
    testing::writeRun(dir, 31, 63,
                      [](int j, int k) { return -100.0f * static_cast<float>(j) - static_cast<float>(k); });
    DataFiles files(dir.path());
    const TopLayerLoad load = loadTopLayer(files);
    ASSERT_TRUE(load.layer) << load.problem;
    EXPECT_EQ(load.layer->nWidth, 31.0f);
    EXPECT_EQ(load.layer->nLength, 63.0f);
    EXPECT_EQ(load.layer->at(1, 1), -101.0f);
    EXPECT_EQ(load.layer->at(12, 40), -1240.0f);
    EXPECT_EQ(load.layer->at(31, 63), -3163.0f);
}

TEST(TopLayerLoad, TheFileNamedByNfileIsReadInAnyLetterCase) {
    TempDir dir;
    testing::writeGridRecord(dir, 2, 3, 3);
    testing::writeFileName(dir, "MYRUN.DAT");
    // The name record is in capitals and the file on disk is not, so where file names are
    // case-sensitive the load succeeds only if the lookup ignores case.
    testing::writePressures(dir, "myrun.dat", 3, 3, [](int, int) { return -7.0f; });
    DataFiles files(dir.path());
    const TopLayerLoad load = loadTopLayer(files);
    ASSERT_TRUE(load.layer) << load.problem;
    EXPECT_EQ(load.layer->at(2, 2), -7.0f);
}

TEST(TopLayerLoad, ReadingGoesOnFromTheCellARecordNames) {
    TempDir dir;
    testing::writeGridRecord(dir, 2, 2, 4);
    testing::writeFileName(dir, "PRES.DAT");
    // Cells (1, 2), (1, 3) and (2, 1) have no record; the next record after (1, 1) names (1, 4).
    dir.put("PRES.DAT",
            " 1             1            -5 \r\n"
            " 1             4            -6 \r\n"
            " 2             2            -7 \r\n"
            " 2             3            -8 \r\n"
            " 2             4            -9 \r\n");
    DataFiles files(dir.path());
    const TopLayerLoad load = loadTopLayer(files);
    ASSERT_TRUE(load.layer) << load.problem;
    // The zeros are the cells without a record. at() counts from 1 and the array from 0, hence the
    // j - 1 and k - 1 below.
    const float expected[2][4] = {{-5, 0, 0, -6}, {0, -7, -8, -9}};
    for (int j = 1; j <= 2; ++j) {
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(load.layer->at(j, k), expected[j - 1][k - 1]) << j << "," << k;
    }
}

TEST(TopLayerLoad, RecordsOutsideTheGridOrUnsafeNamesAreRefused) {
    TempDir dir;
    testing::writeGridRecord(dir, 2, 2, 2);
    // The first record is valid; the second names j = 3 in a grid of 2 by 2, which must fail the
    // whole load.
    dir.put("PRES.DAT", " 1             1            -5 \r\n 3             1            -5 \r\n");
    testing::writeFileName(dir, "PRES.DAT");
    DataFiles files(dir.path());
    EXPECT_EQ(loadTopLayer(files).problem, "The pressure file PRES.DAT names a cell outside the grid.");

    testing::writeFileName(dir, "../PRES.DAT");
    EXPECT_EQ(loadTopLayer(files).problem, "NFILE.NMA names no file of this directory.");
    // A line end alone counts as an empty name and gets a message of its own. The same DataFiles
    // serves all three loads, so each must read the rewritten file afresh.
    dir.put("NFILE.NMA", "\r\n");
    EXPECT_EQ(loadTopLayer(files).problem, "NFILE.NMA, the name of the pressure file, is empty.");
}

}  // namespace
}  // namespace radon
