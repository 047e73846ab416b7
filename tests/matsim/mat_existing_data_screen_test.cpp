/*
 * Drives showExistingData with typed answers on an in-memory console and a temporary folder. The
 * call puts the defaults into the caller's record, asks whether to edit them and, if not, whether
 * to go on; a yes to the second question writes the record to MATSIM.TMP. Answers are queued
 * before the call, and a callback copies the screen while the call runs.
 */
#include "matsim/mat_existing_data_screen.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory_console.h"
#include "records/mat_inputs_record.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

constexpr const char* kEditPrompt = "DO YOU WISH TO EDIT THESE EXISTING DATA ? (Y/N) : ";
constexpr const char* kContinuePrompt = "DO YOU WANT TO CONTINUE ANALYZING THESE DATA ? (Y/N): ";

class ExistingData : public ::testing::Test {
  protected:
    ExistingData() : files(dir.path()) { console.setColour(kLightGrey, kBlue); }
    // Declared before files because members are initialised in declaration order and files is
    // built from dir.path().
    testing::TempDir dir;
    DataFiles files;
    MemoryConsole console;
};

TEST_F(ExistingData, ShowsTheDefaultTextsWhateverTheRecordHolds) {
    MatInputs current = defaultMatInputs();
    current.slabLength = 80;
    current.pressure = 10;
    std::string screen;
    console.onScreenChange([&](MemoryConsole& c) {
        // The table has to be complete when the first prompt stands in full, so that moment is the
        // one copied; later changes are ignored.
        if (screen.empty() && c.text(19, 3, 50) == kEditPrompt) screen = c.screenText();
    });
    console.type("Y");
    const ExistingDataAnswers answers = showExistingData(console, files, current);
    EXPECT_EQ(answers.edit, "Y");
    // Y to the edit question ends the screen: the second question is not asked and its answer
    // stays empty.
    EXPECT_EQ(answers.continueAnswer, "");
    auto at = [&](int row, int column, std::size_t length) {
        return screen.substr(static_cast<std::size_t>((row - 1) * 81 + column - 1), length);
    };
    EXPECT_EQ(at(3, 27, 25), "E X I S T I N G   D A T A");
    EXPECT_EQ(at(6, 5, 25), "Slab length (ft)    :  50");
    EXPECT_EQ(at(6, 40, 24), "Slab width (ft)    :  50");
    EXPECT_EQ(at(8, 5, 30), "Permeability (cm2) :  .0000006");
    EXPECT_EQ(at(8, 40, 25), "Pressure (Pa)      :  400");
    EXPECT_EQ(at(10, 5, 23), "Number of Drainmat :  1");
    EXPECT_EQ(at(10, 40, 24), "Drainmat width (cm):  48");
    EXPECT_EQ(at(14, 5, 72), "Suction     Position      Drainmat length (ft)   Distance from edge (ft)");
    EXPECT_EQ(at(15, 8, 56), "1           1                 25                      20");
    // The cast matters where char is signed: the byte 200 would read as -56 there and the
    // comparison would fail.
    EXPECT_EQ(static_cast<unsigned char>(at(12, 3, 1)[0]), 200);
    EXPECT_EQ(static_cast<unsigned char>(at(17, 1, 1)[0]), 199);
    EXPECT_EQ(current.slabLength, 50) << "the defaults are loaded";
    EXPECT_FALSE(dir.has("MATSIM.TMP"));
}

TEST_F(ExistingData, AcceptingWritesTheDefaultsWithTheSecondMatOfTheRecord) {
    MatInputs current;
    current.matPosition[1] = kTransversal;
    current.matLength[1] = 30;
    current.matDistance[1] = 10;
    console.type("n").type("y");
    const ExistingDataAnswers answers = showExistingData(console, files, current);
    EXPECT_EQ(answers.edit, "n");
    EXPECT_EQ(answers.continueAnswer, "y");
    const std::optional<MatInputs> written = readMatInputs(files);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->slabLength, 50);
    // The second mat's position, length and distance are stored although the default count is 1.
    EXPECT_EQ(written->matCount, 1);
    EXPECT_EQ(written->matPosition[1], kTransversal);
    EXPECT_EQ(written->matLength[1], 30);
    EXPECT_EQ(written->matDistance[1], 10);
}

TEST_F(ExistingData, DecliningBothLeavesMatsimTmpAlone) {
    dir.put("MATSIM.TMP", "entered");
    MatInputs current;
    console.type("N").type("N");
    const ExistingDataAnswers answers = showExistingData(console, files, current);
    EXPECT_EQ(answers.continueAnswer, "N");
    EXPECT_EQ(dir.read("MATSIM.TMP"), "entered");
}

TEST_F(ExistingData, OtherAnswersBeepAndAskAgainInPlace) {
    MatInputs current;
    console.type("yes").type("N").type("").type("Y");
    std::string row19, row20;
    console.onScreenChange([&](MemoryConsole& c) {
        // The rows as they stood when the bell rang.
        if (c.beeps() == 0) row19 = c.row(19);
        if (c.beeps() == 1) row20 = c.row(20);
    });
    const ExistingDataAnswers answers = showExistingData(console, files, current);
    EXPECT_EQ(console.beeps(), 2);
    EXPECT_EQ(answers.edit, "N");
    EXPECT_EQ(answers.continueAnswer, "Y");
    // The prompt fills 50 columns from column 3, so 55 characters take in the word yes and two
    // blanks after it.
    EXPECT_EQ(row19.substr(2, 55), std::string(kEditPrompt) + "yes  ");
    EXPECT_EQ(row20.substr(2, 56), std::string(kContinuePrompt) + "  ") << "an empty answer";
    EXPECT_TRUE(dir.has("MATSIM.TMP"));
}

}  // namespace
}  // namespace radon
