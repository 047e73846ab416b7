/*
 * Checks that a pair of flags, each 0 or -1, is written to FLAG.TMP as one line and read back, and
 * that contents that do not make such a pair are read as {0, 0}.
 */
#include "records/handover_flags.h"

#include <gtest/gtest.h>

#include "records/data_files.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

TEST(HandoverFlagsFile, LinesOfBothFlagPairs) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    ASSERT_TRUE(writeHandoverFlags(files, {0, 0}));
    EXPECT_EQ(dir.read("FLAG.TMP"), " 0" + std::string(12, ' ') + " 0 \r\n");
    ASSERT_TRUE(writeHandoverFlags(files, {-1, -1}));
    EXPECT_EQ(dir.read("FLAG.TMP"), "-1" + std::string(12, ' ') + "-1 \r\n");
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{-1, -1}));
    ASSERT_TRUE(writeHandoverFlags(files, {-1, 0}));
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{-1, 0}));
}

TEST(HandoverFlagsFile, MissingOrUnreadableCountsAsAFreshStart) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{0, 0}));
    // In the last two, 5 and 1 are numbers but not flag values; the valid -1 beside them is
    // dropped too, so a pair is taken whole or not at all.
    const char* unreadable[] = {"", "-1\r\n", "-1  garbage\r\n", "-1  5\r\n", "1  -1\r\n"};
    for (const char* contents : unreadable) {
        dir.put("FLAG.TMP", contents);
        EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{0, 0})) << '"' << contents << '"';
    }
    dir.put("flag.tmp", "-1\n-1\n");
    // Where letter case counts, the loop's FLAG.TMP would still match the name as well, so it has
    // to go first.
    std::filesystem::remove(dir / "FLAG.TMP");
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{-1, -1})) << "any letter case, any line break";
}

}  // namespace
}  // namespace radon
