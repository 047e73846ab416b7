// --from: the inputs of an existing SUCTPIT.TMP or MATSIM.TMP, changed by the options after it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// Runs radon-model into a fresh directory and gives back the files written there.
struct BatchRun {
    // Takes the arguments by value, so the caller's list stays as it was when "--out" is added at
    // its end. dir is a member and so exists before this body runs. It lives as long as the
    // BatchRun, which lets a test look at the written files after the run.
    explicit BatchRun(std::vector<std::string> args) {
        args.insert(args.end(), {"--out", dir.path().string()});
        result = runRadonModel(args);
    }
    TempDir dir;
    BatchResult result;
};

// A run record as a person might type it: the 17 numbers over three lines, two points, made-up
// flows and sweep count (outputs of the earlier run, which the new run does not use).
const std::string kEditedRunRecord =
    "50 50 6E-07\r\n"
    "46 2 1 20 25 400 -1 -1\n"
    "  30 25 300 0 0 0\n";

// The record's numbers are 3 + 8 + 6 = 17, so line breaks, leading spaces and a mix of LF and CR
// LF must not matter. Its pits are 20 25 400 and 30 25 300, each followed by two flow values. The
// second run names just those pits. The two can agree only if the values it leaves out (50, 50,
// 6E-07, radius 46) are also what the model uses without options.
TEST(BatchFrom, HandEditedRunRecordIsTheRunOfItsInputs) {
    TempDir inputs;
    inputs.put("edited.tmp", kEditedRunRecord);
    const BatchRun fromFile({"pit", "--from", (inputs / "edited.tmp").string()});
    const BatchRun fromOptions({"pit", "--pit", "20,25,400", "--pit", "30,25,300"});
    ASSERT_EQ(fromFile.result.status, 0) << fromFile.result.err;
    ASSERT_EQ(fromOptions.result.status, 0) << fromOptions.result.err;
    // Both the printed text and the written files are compared, so neither may depend on the input
    // file's name or on the flows of -1 in the record.
    EXPECT_EQ(fromFile.result.out, fromOptions.result.out);
    EXPECT_EQ(testing::filesIn(fromFile.dir), testing::filesIn(fromOptions.dir));
}

TEST(BatchFrom, OptionsChangeTheFieldsOfTheRecord) {
    TempDir inputs;
    inputs.put("SUCTPIT.TMP", kEditedRunRecord);
    const std::string file = (inputs / "SUCTPIT.TMP").string();
    // Here 46 becomes 40 and the width 50 becomes 45, while both pits must still come from the
    // record.
    const BatchRun radius({"pit", "--from", file, "--radius", "40", "--width", "45"});
    const BatchRun radiusByOptions(
        {"pit", "--radius", "40", "--width", "45", "--pit", "20,25,400", "--pit", "30,25,300"});
    ASSERT_EQ(radius.result.status, 0) << radius.result.err;
    EXPECT_EQ(testing::filesIn(radius.dir), testing::filesIn(radiusByOptions.dir));

    // Pits given as options replace the record's pits, all of them.
    const BatchRun pits({"pit", "--from", file, "--pit", "25,25,400"});
    // A run with no options stands for the expected result: one pit at 25,25 with 400, and the
    // values the record shares with the defaults. A leftover second pit from the record would make
    // the files differ.
    const BatchRun defaults({"pit"});
    ASSERT_EQ(pits.result.status, 0) << pits.result.err;
    EXPECT_EQ(testing::filesIn(pits.dir), testing::filesIn(defaults.dir));
}

TEST(BatchFrom, RecordValuesAreHeldToTheEntryScreenRanges) {
    TempDir inputs;
    // The fourth number is the radius, 20 here, below the lower limit of 30. The other values give
    // no cause for refusal, as the corrected run below shows.
    inputs.put("SUCTPIT.TMP", "50 50 6E-07 20 1 0 25 25 400 0 0 0 0 0 0 0 0\r\n");
    const BatchRun run({"pit", "--from", (inputs / "SUCTPIT.TMP").string()});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err,
              "radon-model pit: refused: pit radius 20 cm is outside the range of the entry screen (30 to 50 "
              "cm)\n");
    // The option puts it right.
    const BatchRun corrected({"pit", "--from", (inputs / "SUCTPIT.TMP").string(), "--radius", "46"});
    EXPECT_EQ(corrected.result.status, 0) << corrected.result.err;
}

// Records of values no entry screen takes: the same refusals as the options get, one line each.
TEST(BatchFrom, RecordsOfRunsThatCouldNeverEndOrMeanNothingAreRefused) {
    const std::string detected = "There has been an error detected: ";
    // In each record one number is at fault: for pit the ninth, the pressure; for mat the third,
    // the permeability, or the fourth, the pressure.
    const struct {
        const char* model;
        std::string record;
        std::string refusal;
    } cases[] = {
        {"pit", "50 50 6E-07 46 1 0 25 25 1E-38 0 0 0 0 0 0 0 0\r\n",
         "Your applied pressures are too small to draw any flow"},
        {"pit", "50 50 6E-07 46 1 0 25 25 1.4E-45 0 0 0 0 0 0 0 0\r\n",
         "Your applied pressures are too small to draw any flow"},
        {"mat", "50 50 1E38 400 1 48 1 25 20 0 0 0\r\n",
         detected + "PRESSURE AND PERMEABILITY ARE TOO LARGE: THE FLOWS WOULD BE INFINITE"},
        {"mat", "50 50 6E-07 3.4028235E+38 1 48 1 25 20 0 0 0\r\n",
         detected + "PRESSURE AND PERMEABILITY ARE TOO LARGE: THE FLOWS WOULD BE INFINITE"},
        {"mat", "50 50 6E-07 -400 1 48 1 25 20 0 0 0\r\n",
         "pressure -400 Pa is an overpressure: the mat model analyses a suction, a pressure above 0 Pa"},
        {"mat", "50 50 -.000001 400 1 48 1 25 20 0 0 0\r\n",
         "permeability -.000001 cm2 is negative: a soil's permeability is above 0 cm2"},
    };
    for (const auto& c : cases) {
        // Several cases share a model and a refusal text, so a failure message needs the record to
        // tell which one it was.
        SCOPED_TRACE(c.record);
        TempDir inputs;
        inputs.put("record.tmp", c.record);
        const BatchRun run({c.model, "--from", (inputs / "record.tmp").string()});
        EXPECT_EQ(run.result.status, 1);
        EXPECT_EQ(run.result.err, std::string("radon-model ") + c.model + ": refused: " + c.refusal + "\n");
        EXPECT_EQ(run.result.out, "");
        // A refusal has to come before any output: nothing on standard output and no file, not
        // even a partial one, in the output directory.
        EXPECT_TRUE(testing::namesIn(run.dir).empty());
    }
}

// 9 + 3 = 12 numbers over two lines. The mat -1 30 20 equals the option transversal,30,20, and 1
// 25 15 equals axial,25,15, so the sign gives the direction.
TEST(BatchFrom, TwoMatRecordIsTheRunOfItsInputs) {
    TempDir inputs;
    inputs.put("case.tmp", "40 60 6E-07 250 2 48 -1 30 20\r\n1 25 15\r\n");
    const BatchRun fromFile({"mat", "--from", (inputs / "case.tmp").string()});
    const BatchRun fromOptions({"mat", "--length", "40", "--width", "60", "--pressure", "250", "--mat",
                                "transversal,30,20", "--mat", "axial,25,15"});
    ASSERT_EQ(fromFile.result.status, 0) << fromFile.result.err;
    EXPECT_EQ(fromFile.result.out, fromOptions.result.out);
    EXPECT_EQ(testing::filesIn(fromFile.dir), testing::filesIn(fromOptions.dir));

    // One mat given as an option leaves one mat.
    const BatchRun oneMat({"mat", "--from", (inputs / "case.tmp").string(), "--mat", "axial,25,15"});
    const BatchRun oneMatByOptions(
        {"mat", "--length", "40", "--width", "60", "--pressure", "250", "--mat", "axial,25,15"});
    ASSERT_EQ(oneMat.result.status, 0) << oneMat.result.err;
    EXPECT_EQ(testing::filesIn(oneMat.dir), testing::filesIn(oneMatByOptions.dir));
}

struct UnreadableCase {
    const char* model;
    const char* contents;  // nullptr: no file at all
    std::string problem;
};

TEST(BatchFrom, ShortMissingAndUnreadableFilesAreReported) {
    // The short records miss by one: 16 numbers instead of 17 for pit, 11 instead of 12 for mat.
    // The one with words still has 16 numbers around them, and reading must not skip over the
    // words.
    const UnreadableCase cases[] = {
        {"pit", "50 50 6E-07 46 1 0 25 25 400 0 0 0 0 0 0 0\r\n",
         "does not hold the 17 numbers of a SUCTPIT.TMP run record"},
        {"pit", "50 50 6E-07 46 1 0 25 25 four hundred 0 0 0 0 0 0 0 0\r\n",
         "does not hold the 17 numbers of a SUCTPIT.TMP run record"},
        {"pit", "", "does not hold the 17 numbers of a SUCTPIT.TMP run record"},
        {"pit", nullptr, "cannot be read (No such file or directory)"},
        {"mat", "50 50 6E-07 400 1 48 1 25 20 0 0\r\n",
         "does not hold the 12 numbers of a MATSIM.TMP inputs record"},
        {"mat", nullptr, "cannot be read (No such file or directory)"},
    };
    for (const UnreadableCase& c : cases) {
        TempDir inputs;
        // With nullptr the directory exists but the file does not, which differs from the empty
        // file of the "" case.
        if (c.contents != nullptr) inputs.put("INPUTS.TMP", c.contents);
        const std::string file = (inputs / "INPUTS.TMP").string();
        const BatchRun run({c.model, "--from", file});
        EXPECT_EQ(run.result.status, 1) << c.problem;
        EXPECT_EQ(run.result.err,
                  std::string("radon-model ") + c.model + ": --from " + file + ": " + c.problem + "\n");
        EXPECT_EQ(run.result.out, "");
        EXPECT_TRUE(testing::namesIn(run.dir).empty());
    }
    TempDir dir;
    const BatchRun directory({"mat", "--from", dir.path().string()});
    EXPECT_EQ(directory.result.err,
              "radon-model mat: --from " + dir.path().string() + ": is a directory, not a MATSIM.TMP file\n");
}

// A device, a pipe or a huge file is refused at once: none is read without end or waited on.
TEST(BatchFrom, OnlySmallRegularFilesAreRead) {
    TempDir inputs;
    const std::string fifo = (inputs / "fifo").string();
    // An assertion that stops the test, since without the pipe the second case would merely check
    // a missing file. Nobody writes to this pipe, so an ordinary open for reading would block.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 70 * 1024 = 71680 spaces and a 36-byte record make the 71716 bytes in the message, above the
    // limit of 65536. The record itself has its 12 numbers, so size is the sole reason to refuse
    // it.
    inputs.put("huge.tmp", std::string(70 * 1024, ' ') + "50 50 6E-07 400 1 48 1 25 20 0 0 0\r\n");
    const std::string huge = (inputs / "huge.tmp").string();
    const struct {
        const char* model;
        std::string file;
        std::string problem;
    } cases[] = {
        {"pit", "/dev/zero", "is not a regular file, not a SUCTPIT.TMP file"},
        {"mat", fifo, "is not a regular file, not a MATSIM.TMP file"},
        {"mat", huge, "is 71716 bytes long; a MATSIM.TMP file is at most 65536 bytes"},
    };
    for (const auto& c : cases) {
        // Started before the run so that the five seconds cover all of it; a steady clock is not
        // moved by changes to the system time.
        const auto started = std::chrono::steady_clock::now();
        const BatchRun run({c.model, "--from", c.file});
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.file;
        EXPECT_EQ(run.result.status, 1) << c.file;
        EXPECT_EQ(run.result.err,
                  std::string("radon-model ") + c.model + ": --from " + c.file + ": " + c.problem + "\n");
        EXPECT_TRUE(testing::namesIn(run.dir).empty());
    }
}

}  // namespace
}  // namespace radon
