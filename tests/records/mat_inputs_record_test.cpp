/*
 * Checks that the mat inputs go to MATSIM.TMP as one line of twelve numbers and come back from it.
 * The writer sets the numbers in 14-column zones, but the reader counts items, not columns, and
 * gives nothing when one of the twelve is missing or is no number.
 */
#include "records/mat_inputs_record.h"

#include <gtest/gtest.h>

#include "records/data_files.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

TEST(MatInputsFile, TheDefaultsMakeTheDocumentedLine) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    ASSERT_TRUE(writeMatInputs(files, defaultMatInputs()));
    const std::string line = dir.read("MATSIM.TMP");
    std::string expected;
    for (const char* text :
         {" 50", " 50", " .0000006", " 400", " 1", " 48", " 1", " 25", " 20", " 0", " 0"}) {
        expected += text;
        // Pads to the next multiple of 14: after the first text 3 / 14 + 1 = 1 zone, so 14
        // columns, and after the second 17 / 14 + 1 = 2 zones, so 28.
        expected.resize((expected.size() / 14 + 1) * 14, ' ');
    }
    EXPECT_EQ(line, expected + " 0 \r\n");
    // Every number starts at a print zone.
    for (int zone = 0; zone < 12; ++zone) EXPECT_NE(line[static_cast<std::size_t>(zone * 14 + 1)], ' ');
}

TEST(MatInputsFile, ReadsBackWhatWasWritten) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    MatInputs two = defaultMatInputs();
    two.matCount = 2;
    two.matPosition = {kAxial, kTransversal};
    two.matLength = {25, 30.5f};
    two.matDistance = {20, 1.5E-07f};
    // These values have at most seven digits, which the number text keeps, so the exact
    // comparisons below hold.
    two.permeability = 1.428571E-02f;
    ASSERT_TRUE(writeMatInputs(files, two));
    const std::optional<MatInputs> read = readMatInputs(files);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->slabLength, 50);
    EXPECT_EQ(read->permeability, 1.428571E-02f);
    EXPECT_EQ(read->matCount, 2);
    EXPECT_EQ(read->matPosition[1], kTransversal);
    EXPECT_EQ(read->matLength[1], 30.5f);
    EXPECT_EQ(read->matDistance[1], 1.5E-07f);
}

TEST(MatInputsFile, AMissingOrShortFileReadsAsNothing) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    EXPECT_FALSE(readMatInputs(files));
    dir.put("matsim.tmp", " 50  50  .0000006  400  1  48  1  25  20  0  0\r\n");  // eleven numbers
    EXPECT_FALSE(readMatInputs(files));
    dir.put("matsim.tmp", " 50  50  .0000006  400  1  48  1  25  20  0  0  x\r\n");
    EXPECT_FALSE(readMatInputs(files));
    dir.put("matsim.tmp", " 50\n50\n.0000006\n400\n1\n48\n1\n25\n20\n0\n0\n0\n");
    EXPECT_TRUE(readMatInputs(files)) << "line breaks between the numbers do not matter";
}

}  // namespace
}  // namespace radon
