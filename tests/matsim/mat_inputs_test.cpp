/*
 * Checks the slab and mat inputs in four ways: the exact text writeMatInputs puts in MATSIM.TMP,
 * what readMatInputs gets back, which values defaultMatInputs resets, and which inputs
 * matInputsBreakRules reports. The file holds twelve numbers, and the reader gives a whole record
 * or nothing. The tests of the file work in a temporary folder; those of the defaults and rules
 * need no file.
 */
#include "mat_inputs.h"

#include <gtest/gtest.h>

#include "data_files.h"
#include "temp_dir.h"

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
        // Pads to the next multiple of 14. The first number has 3 characters, and 3 / 14 + 1 = 1
        // zone makes 14; the permeability brings the length to 23, which makes 2 zones, 28. The
        // twelfth number is added after the loop because the line ends one blank behind it,
        // without padding.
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
    two.permeability = 1.428571E-02f;
    ASSERT_TRUE(writeMatInputs(files, two));
    const std::optional<MatInputs> read = readMatInputs(files);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->slabLength, 50);
    // The comparison is exact, so the file has to carry all seven digits: cut to 1.42857E-02, the
    // value would read back as a different float.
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
    // The name is in lower case in these three files. The last one must be found and read, which
    // shows that the two refusals before it come from the contents and not from the name.
    dir.put("matsim.tmp", " 50  50  .0000006  400  1  48  1  25  20  0  0\r\n");  // eleven numbers
    EXPECT_FALSE(readMatInputs(files));
    dir.put("matsim.tmp", " 50  50  .0000006  400  1  48  1  25  20  0  0  x\r\n");
    EXPECT_FALSE(readMatInputs(files));
    dir.put("matsim.tmp", " 50\n50\n.0000006\n400\n1\n48\n1\n25\n20\n0\n0\n0\n");
    EXPECT_TRUE(readMatInputs(files)) << "line breaks between the numbers do not matter";
}

TEST(MatInputsDefaults, KeepTheSecondMatOfTheCurrentRecord) {
    MatInputs current;
    current.slabLength = 80;
    current.matPosition = {kTransversal, kTransversal};
    current.matLength = {10, 11};
    current.matDistance = {12, 13};
    const MatInputs in = defaultMatInputs(current);
    EXPECT_EQ(in.slabLength, 50);
    EXPECT_EQ(in.matPosition[0], kAxial);
    EXPECT_EQ(in.matLength[0], 25);
    EXPECT_EQ(in.matDistance[0], 20);
    EXPECT_EQ(in.matPosition[1], kTransversal);
    EXPECT_EQ(in.matLength[1], 11);
    EXPECT_EQ(in.matDistance[1], 13);
}

struct RuleCase {
    const char* what;
    float count;
    float position1, length1, distance1;
    float position2, length2, distance2;
    bool broken;
};

TEST(MatInputsRules, Table) {
    // Neighbouring cases close in on a limit from both sides. On the 50 ft default slab a first
    // mat passes at 44 ft and fails at 44.01, a second one passes at 45 and fails at 45.5, and a
    // distance from the edge passes at 2 and fails at 1.9.
    const RuleCase cases[] = {
        {"the defaults", 1, 1, 25, 20, 0, 0, 0, false},
        {"axial mat of 44 ft on 50 ft", 1, 1, 44, 20, 0, 0, 0, false},
        {"axial mat just over 44 ft", 1, 1, 44.01f, 20, 0, 0, 0, true},
        {"transversal mat of 44 ft", 1, -1, 44, 20, 0, 0, 0, false},
        {"transversal mat of 45 ft", 1, -1, 45, 20, 0, 0, 0, true},
        {"distance of exactly 2 ft", 1, 1, 25, 2, 0, 0, 0, false},
        {"distance of 1.9 ft", 1, 1, 25, 1.9f, 0, 0, 0, true},
        {"no length", 1, 1, 0, 20, 0, 0, 0, true},
        {"one mat ignores the second", 1, 1, 25, 20, 1, 0, 0, false},
        {"two axial mats of 44 and 45 ft", 2, 1, 44, 20, 1, 45, 30, false},
        {"second axial mat of 46 ft", 2, 1, 44, 20, 1, 46, 30, true},
        {"second transversal mat of 45 ft", 2, 1, 25, 20, -1, 45, 30, false},
        {"second transversal mat of 45.5 ft", 2, 1, 25, 20, -1, 45.5f, 30, true},
        {"first of two mats 45 ft", 2, 1, 45, 20, 1, 25, 30, true},
        {"second mat without length", 2, 1, 25, 20, 1, 0, 30, true},
        {"second mat 1 ft from the edge", 2, 1, 25, 20, 1, 25, 1, true},
        {"position 3 meets only the length and distance rules", 1, 3, 400, 20, 0, 0, 0, false},
        {"position 3 without length", 1, 3, 0, 20, 0, 0, 0, true},
        {"position 3 close to the edge", 1, 3, 25, 1, 0, 0, 0, true},
        {"a count of 3 meets no rule", 3, 1, 0, 0, 1, 0, 0, false},
    };
    for (const RuleCase& c : cases) {
        // Each case starts from the defaults again, so the slab stays 50 by 50 ft and the outcome
        // depends on the mats and their count.
        MatInputs in = defaultMatInputs();
        in.matCount = c.count;
        in.matPosition = {c.position1, c.position2};
        in.matLength = {c.length1, c.length2};
        in.matDistance = {c.distance1, c.distance2};
        EXPECT_EQ(matInputsBreakRules(in), c.broken) << c.what;
    }
}

}  // namespace
}  // namespace radon
