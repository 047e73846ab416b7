/*
 * Checks the two files a mat run leaves: PRES.DAT with one line per cell of the field's top layer,
 * and OUTP.TMP with both flows and the counter. The pressures are stored first and the summary
 * after them, so the result tells how far writing came. A directory under a file's name serves to
 * make storing that file fail.
 */
#include "records/mat_run_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "records/data_files.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

// Splits at line feeds, so the carriage return stays at the end of a line and zoned has to add it
// too.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every text but the last is padded to the next zone; the last keeps its one blank before the line
// end. {" 1", " 0"} gives " 1 " and 11 blanks, then " 0 ".
std::string zoned(const std::vector<std::string>& texts) {
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        line += texts[i] + " ";
        if (i + 1 < texts.size()) line.resize((line.size() / 14 + 1) * 14, ' ');
    }
    return line + "\r";
}

class DefaultRunFiles : public ::testing::Test {
  protected:
    // Solves once for the whole suite, and the tests share the result. The field must have its
    // size before the solver fills it.
    static void SetUpTestSuite() {
        const MatInputs in = defaultMatInputs();
        field_ = PressureField(15, 31, 31);
        summary_ = *solveSingleMat(in, field_);
    }
    static PressureField field_;
    static FlowSummary summary_;
};
PressureField DefaultRunFiles::field_;
FlowSummary DefaultRunFiles::summary_;

TEST_F(DefaultRunFiles, PresDatHoldsEveryTopLayerCell) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    ASSERT_EQ(writeMatRunFiles(files, field_, summary_), MatRunFilesResult::Stored);
    const std::vector<std::string> lines = linesOf(dir.read("PRES.DAT"));
    // There are 31 * 31 cells with k running fastest, so cell (j, k) has index (j - 1) * 31 + k -
    // 1: cell (12, 7) is at 341 + 6 = 347.
    ASSERT_EQ(lines.size(), 961u);
    EXPECT_EQ(lines[0], zoned({" 1", " 1", " 0"}));
    for (int k = 7; k <= 23; ++k) {
        EXPECT_EQ(lines[static_cast<std::size_t>(11 * 31 + k - 1)],
                  zoned({" 12", " " + std::to_string(k), "-400"}));
    }
    for (int j = 1; j <= 31; ++j)
        for (int k = 1; k <= 31; ++k) {
            const std::string& line = lines[static_cast<std::size_t>((j - 1) * 31 + k - 1)];
            if (j == 1 || j == 31 || k == 1 || k == 31) {
                // The pressure starts at the third zone, column 2 * 14 = 28.
                EXPECT_EQ(line.substr(28), " 0 \r") << j << ' ' << k;
            }
        }
    // An inner cell carries the field's value in its number text.
    std::istringstream line(lines[static_cast<std::size_t>(14 * 31 + 14)]);
    float j = 0, k = 0, p = 0;
    line >> j >> k >> p;
    EXPECT_EQ(j, 15);
    EXPECT_EQ(k, 15);
    EXPECT_NEAR(p, field_.at(1, 15, 15), 1e-3);
}

TEST_F(DefaultRunFiles, OutpTmpHoldsTheTwoFlowsAndTheCounter) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    ASSERT_EQ(writeMatRunFiles(files, field_, summary_), MatRunFilesResult::Stored);
    // zoned stops at the carriage return, so the line feed is added here.
    EXPECT_EQ(dir.read("OUTP.TMP"), zoned({"-1167.336", "-1167.256", " 231"}) + "\n");
    const std::optional<FlowSummary> read = readMatRunSummary(files);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->flowIn, -1167.336f);
    EXPECT_EQ(read->flowOut, -1167.256f);
    EXPECT_EQ(read->counter, 231);
    EXPECT_EQ(read->efficiency, 0) << "not stored";
}

TEST(MatRunFiles, ASecondRunReplacesBothFilesWhole) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    PressureField large(3, 6, 5);
    large.at(1, 6, 5) = -1;
    FlowSummary first;
    first.flowIn = -2;
    first.flowOut = -1;
    first.counter = 9;
    ASSERT_EQ(writeMatRunFiles(files, large, first), MatRunFilesResult::Stored);
    EXPECT_EQ(linesOf(dir.read("PRES.DAT")).size(), 30u);
    // The second field is smaller, 4 * 3 = 12 lines against 6 * 5 = 30, so lines left over from
    // the first run would show.
    PressureField small(3, 4, 3);
    FlowSummary second;
    second.counter = 1;
    ASSERT_EQ(writeMatRunFiles(files, small, second), MatRunFilesResult::Stored);
    const std::vector<std::string> lines = linesOf(dir.read("PRES.DAT"));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.back(), zoned({" 4", " 3", " 0"}));
    EXPECT_EQ(dir.read("OUTP.TMP"), zoned({" 0", " 0", " 1"}) + "\n");
}

TEST(MatRunFiles, AMissingOrShortSummaryReadsAsNothing) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    EXPECT_FALSE(readMatRunSummary(files));
    dir.put("OUTP.TMP", "-1167.336     -1167.256\r\n");
    EXPECT_FALSE(readMatRunSummary(files));
}

TEST(MatRunFiles, AnUnwritablePresDatLeavesTheEarlierFiles) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    dir.put("OUTP.TMP", "earlier");
    // A directory in the way of PRES.DAT: the file cannot be put in place.
    std::filesystem::create_directory(dir / "PRES.DAT");
    // The summary is not touched once the pressures fail, so OUTP.TMP keeps its old text.
    EXPECT_EQ(writeMatRunFiles(files, PressureField(3, 3, 3), FlowSummary{}),
              MatRunFilesResult::PressuresNotStored);
    EXPECT_EQ(dir.read("OUTP.TMP"), "earlier");
}

TEST(MatRunFiles, AnUnwritableSummaryIsNotLeftFromTheEarlierRun) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    std::filesystem::create_directory(dir / "OUTP.TMP");
    EXPECT_EQ(writeMatRunFiles(files, PressureField(3, 3, 3), FlowSummary{}),
              MatRunFilesResult::SummaryNotStored);
    EXPECT_TRUE(dir.has("PRES.DAT"));
}

}  // namespace
}  // namespace radon
