// What a run writes and prints: the summary, the files all together or not at all, Ctrl+C and the
// progress line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/progress_line.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// The figures are pinned digit by digit, so a change in the solver's arithmetic or in the number
// formatting shows up here. Both models write to the same directory, one after the other.
TEST(BatchOutput, SummaryOfTheDefaultRuns) {
    TempDir dir;
    const BatchResult pit = runRadonModel({"pit", "--out", dir.path().string()});
    ASSERT_EQ(pit.status, 0) << pit.err;
    // The flows are printed without a sign and the direction is put in words. The model's
    // -209.2339 times ten gives 2092.339 cm3/s, which is 2.092 L/s.
    EXPECT_EQ(pit.out,
              "cells        11774\n"
              "sweeps       427\n"
              "flow in      2092.449 cm3/s drawn in through the soil (2.092 L/s, 4.434 cfm)\n"
              "flow out     2092.339 cm3/s drawn at the suction (2.092 L/s, 4.433 cfm); -209.2339 as PITSIM "
              "shows it\n"
              "efficiency   58.57339 %\n");
    EXPECT_EQ(pit.err, "");

    // The physical flows are the exact decimals of ten times the models' single-precision figures
    // (-1167.3360595703125 x 10, -1167.255615234375 x 10).
    const BatchResult mat = runRadonModel({"mat", "--json", "--out", dir.path().string()});
    ASSERT_EQ(mat.status, 0) << mat.err;
    // The JSON output keeps the sign, negative for suction, and stays on one line. Its
    // model_flow_out of -1167.2556 appears in OUTP.TMP as -1167.256, with fewer digits, so the two
    // texts must not be compared as strings.
    EXPECT_EQ(mat.out,
              "{\"model\":\"mat\",\"cells\":14415,\"sweeps\":231,\"flow_in_cm3s\":-11673.360595703125,"
              "\"flow_in_Ls\":-11.67336,\"flow_in_cfm\":-24.73445,\"flow_out_cm3s\":-11672.55615234375,"
              "\"flow_out_Ls\":-11.67256,\"flow_out_cfm\":-24.73275,\"model_flow_in\":-1167.336,"
              "\"model_flow_out\":-1167.2556,\"efficiency\":91.20095}\n");
    // The run summary file holds the same run, in the models' own figures.
    EXPECT_EQ(dir.read("OUTP.TMP"), "-1167.336     -1167.256      231 \r\n");
}

TEST(BatchOutput, FilesOfTheSameNameInAnyCaseAreReplaced) {
    TempDir dir;
    // These names differ from the run's own only in upper and lower case. On a file system that
    // tells case apart, a plain write would leave contour.dat beside CONTOUR.DAT.
    dir.put("CONTOUR.DAT", "earlier\r\n");
    dir.put("Suctpit.Tmp", "earlier\r\n");
    dir.put("notes.txt", "kept\n");
    const BatchResult run = runRadonModel({"pit", "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The full listing proves three things: the existing spelling is kept, no twin in another case
    // appears, and no temporary file stays behind.
    EXPECT_EQ(testing::namesIn(dir), (std::vector<std::string>{"CONTOUR.DAT", "Suctpit.Tmp", "notes.txt"}));
    EXPECT_NE(dir.read("CONTOUR.DAT"), "earlier\r\n");
    EXPECT_EQ(dir.read("CONTOUR.DAT").substr(0, 16), " 1             1");
    EXPECT_EQ(dir.read("Suctpit.Tmp").substr(0, 3), " 50");
    EXPECT_EQ(dir.read("notes.txt"), "kept\n");
}

TEST(BatchOutput, AMapThatCannotBeWrittenLeavesEveryFileAsItWas) {
    TempDir dir;
    dir.put("PRES.DAT", "earlier\r\n");
    // The map's parent directory is missing, while --out is good. One bad destination must stop
    // the files that could have been written as well.
    const std::string map = (dir / "no-such-dir" / "map.png").string();
    const BatchResult run = runRadonModel({"mat", "--out", dir.path().string(), "--map", map});
    EXPECT_EQ(run.status, 1);
    // Found before the run: the message says why.
    EXPECT_EQ(run.err, "radon-model mat: --map " + map + ": no such directory " +
                           (dir / "no-such-dir").string() + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(testing::namesIn(dir), (std::vector<std::string>{"PRES.DAT"}));
    EXPECT_EQ(dir.read("PRES.DAT"), "earlier\r\n");
}

TEST(BatchOutput, AFileThatCannotBePutInPlaceUndoesTheOthers) {
    // OUTP.TMP is a directory: PRES.DAT and MATDIM.TMP, put in place before it, go back to what
    // they were.
    TempDir dir;
    dir.put("PRES.DAT", "earlier\r\n");
    std::filesystem::create_directory(dir / "OUTP.TMP");
    // With something inside it, OUTP.TMP can neither be replaced by renaming a file onto it nor be
    // removed as an empty directory, so that step is bound to fail.
    std::filesystem::create_directory(dir / "OUTP.TMP" / "inside");
    const BatchResult run = runRadonModel({"mat", "--out", dir.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no files written"), std::string::npos) << run.err;
    // MATDIM.TMP did not exist before, so undoing it means removing it. PRES.DAT did, so undoing
    // it means bringing back its earlier text.
    EXPECT_EQ(testing::namesIn(dir), (std::vector<std::string>{"OUTP.TMP", "PRES.DAT"}));
    EXPECT_EQ(dir.read("PRES.DAT"), "earlier\r\n");
}

// Someone who can write the output folder plants links at the names the run used to give its
// temporaries and backups; the files they point at stay as they were, and the run's files are
// whole.
TEST(BatchOutput, PlantedLinksAreNeverFollowed) {
    TempDir out;
    TempDir elsewhere;
    elsewhere.put("precious", "keep me");
    out.put("contour.dat", "earlier\r\n");
    // The planted names contain this process's id, as the names formerly used did, so they would
    // be hit if such names were still opened.
    const std::string pid = std::to_string(::getpid());
    for (const std::string& name : {".map.png." + pid + ".part", ".contour.dat." + pid + ".old",
                                    ".contour.dat." + pid + ".part", ".picture." + pid + ".png.part"})
        std::filesystem::create_symlink(elsewhere / "precious", out / name);
    const BatchResult run =
        runRadonModel({"pit", "--out", out.path().string(), "--map", (out / "map.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Writing through any of the links would have changed this text, as all of them point at the
    // same file.
    EXPECT_EQ(elsewhere.read("precious"), "keep me");
    // A PNG file starts with a byte that is not a letter, followed by "PNG", hence the offset of
    // 1.
    EXPECT_EQ(out.read("map.png").substr(1, 3), "PNG");
    EXPECT_NE(out.read("contour.dat"), "earlier\r\n");
    EXPECT_EQ(out.read("contour.dat").substr(0, 4), " 1  ");
}

TEST(BatchOutput, CtrlCBeforeTheEndWritesNothing) {
    TempDir dir;
    dir.put("contour.dat", "earlier\r\n");
    // The stop is already asked for before the run starts, so the outcome does not depend on
    // timing.
    std::atomic<bool> cancel{true};
    for (const char* model : {"pit", "mat"}) {
        const BatchResult run = runRadonModel(
            {model, "--out", dir.path().string(), "--map", (dir / "map.png").string()}, {false, &cancel});
        // 130 is 128 plus 2, the number of SIGINT, as shells report it.
        EXPECT_EQ(run.status, 130);
        EXPECT_EQ(run.err, std::string("radon-model ") + model + ": stopped by Ctrl+C; no files written\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(testing::namesIn(dir), (std::vector<std::string>{"contour.dat"}));
    }
}

// A mat run of a million cells takes seconds; Ctrl+C (SIGINT), SIGTERM and SIGHUP end it at once,
// with nothing left behind and the signal's status.
TEST(BatchOutput, StopSignalsEndTheProgramCleanly) {
    // Each status is 128 plus the signal's number: 2 for SIGINT, 15 for SIGTERM and 1 for SIGHUP.
    const struct {
        int signal;
        int status;
        const char* said;
    } cases[] = {{SIGINT, 130, "stopped by Ctrl+C"},
                 {SIGTERM, 143, "stopped by SIGTERM"},
                 {SIGHUP, 129, "stopped by SIGHUP"}};
    for (const auto& c : cases) {
        TempDir dir;
        // The error log has its own directory, because the wait below takes the first name in
        // `dir` as the sign that the run has begun.
        TempDir logs;
        const std::string errFile = (logs / "err").string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so it neither flushes output buffers copied from the
        // test nor runs the test program's exit handlers. 126 and 127 match none of the expected
        // statuses, so a failed start cannot pass for a clean stop.
        if (child == 0) {
            const std::string out = dir.path().string();
            if (!std::freopen(errFile.c_str(), "w", stderr)) ::_exit(126);
            ::execl(RADON_MODEL_PROGRAM, RADON_MODEL_PROGRAM, "mat", "--length", "200", "--width", "200",
                    "--large", "--out", out.c_str(), "--map", (out + "/m.png").c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The run has begun once its scratch directory is there.
        const auto started = std::chrono::steady_clock::now();
        // The wait gives up after 20 seconds so that a run which never starts cannot hang the test
        // here. The signal is sent either way.
        while (testing::namesIn(dir).empty() &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(::kill(child, c.signal), 0);
        const auto sent = std::chrono::steady_clock::now();
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3)) << "it stops at once";
        // WEXITSTATUS means something only after a normal exit, so this has to be asserted first.
        ASSERT_TRUE(WIFEXITED(status)) << "it ends by itself, not by the signal";
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_TRUE(testing::namesIn(dir).empty()) << "no files and no scratch directory";
        EXPECT_NE(logs.read("err").find(c.said), std::string::npos) << logs.read("err");
    }
}

TEST(ProgressLineTest, RewritesOneLineAndRemovesIt) {
    std::ostringstream err;
    {
        ProgressLine line(err, true, std::chrono::milliseconds(0));
        line.update({-209.2449f, -209.2339f, 12, 50});
        // `\r` goes back to the start of the line and `\x1b[K` clears to its end, so a shorter
        // text leaves no remains of a longer one.
        EXPECT_EQ(err.str(), "\rsweep 12   flow in -2092.449   flow out -2092.339 cm3/s\x1b[K")
            << "the physical flows, ten times the models' figures";
        // This update follows the first at once and is dropped, so calling update for every sweep
        // does not flood the terminal.
        line.update({-1, -2, 13, 50});
        EXPECT_EQ(err.str().find("sweep 13"), std::string::npos)
            << "not more often than a few times a second";
        line.finish();
        EXPECT_EQ(err.str().substr(err.str().size() - 4), "\r\x1b[K");
    }
    std::ostringstream quiet;
    {
        // The inner scope ends the object before the text is checked, so its destructor must write
        // nothing either.
        ProgressLine line(quiet, false, std::chrono::milliseconds(0));
        line.update({-1, -2, 1, 0});
    }
    EXPECT_EQ(quiet.str(), "") << "nothing when the error output is not a terminal";
}

}  // namespace
}  // namespace radon
