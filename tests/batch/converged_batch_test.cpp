// The converged solver asked for by name: the option, the summary that says so, the files in the
// models' formats, Ctrl+C and the progress line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_options.h"
#include "batch/progress_line.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// Only the parser is called here, so no solve is run. The three accepted lines cover the default,
// the value as its own argument, and the value joined by an equals sign.
TEST(ConvergedBatch, TheSolverIsAskedForByName) {
    EXPECT_EQ(parseBatchArguments({"pit"}).request.solver, BatchSolver::Exact);
    EXPECT_EQ(parseBatchArguments({"pit", "--solver", "exact"}).request.solver, BatchSolver::Exact);
    EXPECT_EQ(parseBatchArguments({"mat", "--solver=converged"}).request.solver, BatchSolver::Converged);
    // Each wrong line is compared with its whole message. The second case names two different
    // valid values, so a repeat is refused rather than the last value winning.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } wrong[] = {
        {{"pit", "--solver", "multigrid"}, "--solver: 'multigrid' is not exact or converged"},
        {{"mat", "--solver", "exact", "--solver", "converged"}, "--solver is given twice"},
        {{"pit", "--solver"}, "--solver needs a value"},
    };
    for (const auto& c : wrong) {
        const ParsedCommandLine parsed = parseBatchArguments(c.args);
        EXPECT_EQ(parsed.command, BatchCommand::UsageError);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(ConvergedBatch, TheSummaryIsMarkedConvergedAndGivesBothSolversMeasures) {
    TempDir dir;
    const BatchResult pit = runRadonModel({"pit", "--solver", "converged", "--out", dir.path().string()});
    ASSERT_EQ(pit.status, 0) << pit.err;
    // rfind with position 0 can match only at the very start of the text, so this also checks that
    // the solver line comes first.
    EXPECT_EQ(pit.out.rfind("solver       converged, relative residual ", 0), 0u) << pit.out;
    EXPECT_NE(pit.out.find("cells        11774\n"), std::string::npos);
    // Physical flows, ten times the models' figures; the files keep the models' own.
    EXPECT_NE(pit.out.find("flow in      2092.05"), std::string::npos) << pit.out;
    // Flow in and flow out agree to the digits given, as a converged field must conserve flow. The
    // text stops before the line's end, so further digits may follow.
    EXPECT_NE(pit.out.find("flow out     2092.05"), std::string::npos) << pit.out;
    // The models' own figure has the opposite sign and a tenth of the size: -209.205 x -10 =
    // 2092.05.
    EXPECT_NE(pit.out.find("; -209.205"), std::string::npos) << pit.out;
    EXPECT_NE(pit.out.find("efficiency   58.57339 %\n"), std::string::npos);
    EXPECT_NE(pit.out.find("as the exact solver measures this field:\n"), std::string::npos);
    EXPECT_EQ(pit.err, "");

    const BatchResult mat =
        runRadonModel({"mat", "--solver", "converged", "--json", "--out", dir.path().string()});
    ASSERT_EQ(mat.status, 0) << mat.err;
    EXPECT_EQ(
        mat.out.rfind("{\"model\":\"mat\",\"solver\":\"converged\",\"converged\":true,\"cells\":14415,", 0),
        0u)
        << mat.out;
    // In the JSON the physical flows keep the models' sign: -1225.47 x 10 = -12254.7.
    EXPECT_NE(mat.out.find("\"flow_in_cm3s\":-12254.7"), std::string::npos) << mat.out;
    EXPECT_NE(mat.out.find("\"flow_out_cm3s\":-12254.7"), std::string::npos) << mat.out;
    EXPECT_NE(mat.out.find("\"model_flow_out\":-1225.47"), std::string::npos) << mat.out;
    EXPECT_NE(mat.out.find("\"efficiency\":91.91"), std::string::npos) << mat.out;
    EXPECT_NE(mat.out.find("\"exactSolverMeasures\":{\"flow_in_cm3s\":"), std::string::npos) << mat.out;
    EXPECT_EQ(mat.out.back(), '\n');
}

TEST(ConvergedBatch, WritesTheModelsFilesInTheirFormats) {
    // Both runs write files of the same names, so each solver needs a directory of its own.
    TempDir exact, converged;
    ASSERT_EQ(runRadonModel({"mat", "--out", exact.path().string()}).status, 0);
    ASSERT_EQ(runRadonModel({"mat", "--solver", "converged", "--out", converged.path().string()}).status, 0);
    const auto exactFiles = testing::filesIn(exact);
    const auto convergedFiles = testing::filesIn(converged);
    // This must be an ASSERT: the at() calls below throw if a file is absent from either
    // directory.
    ASSERT_EQ(testing::namesIn(converged), testing::namesIn(exact));
    EXPECT_EQ(convergedFiles.at("MATDIM.TMP"), exactFiles.at("MATDIM.TMP"));
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    EXPECT_EQ(lines(convergedFiles.at("PRES.DAT")), lines(exactFiles.at("PRES.DAT")));
    // Equal line counts alone would also pass if the exact solver's field had been written under
    // the converged name.
    EXPECT_NE(convergedFiles.at("PRES.DAT"), exactFiles.at("PRES.DAT")) << "a field of its own";
    EXPECT_EQ(lines(convergedFiles.at("OUTP.TMP")), lines(exactFiles.at("OUTP.TMP")));
}

TEST(ConvergedBatch, CtrlCBeforeTheEndWritesNothing) {
    TempDir dir;
    // The flag is already set when the run starts, so the result doesn't depend on timing.
    std::atomic<bool> cancel{true};
    for (const char* model : {"pit", "mat"}) {
        const BatchResult run =
            runRadonModel({model, "--solver", "converged", "--out", dir.path().string()}, {false, &cancel});
        // 130 is the shell's convention for an end by Ctrl+C: 128 plus SIGINT's number, 2.
        EXPECT_EQ(run.status, 130);
        EXPECT_EQ(run.err, std::string("radon-model ") + model + ": stopped by Ctrl+C; no files written\n");
        EXPECT_TRUE(testing::namesIn(dir).empty());
    }
}

TEST(ConvergedBatch, CtrlCStopsTheProgramBetweenIterations) {
    // The error output is a terminal, so the progress line shows when the iterations have begun;
    // the converged solve of a slab of 200 ft at 30 cm cells (7.6 million cells) has about twenty.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    // ptsname may return a static buffer, so the name is copied, and before the fork so that the
    // child has it too.
    const std::string side = ::ptsname(terminal);
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only by execl or _exit, so it never returns into the test framework or runs
    // the destructors of objects copied from the parent. Its failure codes, 126 and 127, can't be
    // mistaken for the 130 expected below.
    if (child == 0) {
        const int err = ::open(side.c_str(), O_RDWR | O_NOCTTY);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
        const std::string out = dir.path().string();
        ::execl(RADON_MODEL_PROGRAM, RADON_MODEL_PROGRAM, "mat", "--solver", "converged", "--length", "200",
                "--width", "200", "--mat-width", "30", "--large", "--out", out.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    const auto started = std::chrono::steady_clock::now();
    // The whole text so far is searched, as one read may end in the middle of the word. The loop
    // also ends after 120 s or when the terminal gives no more.
    while (shown.find("iteration ") == std::string::npos &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(120)) {
        // Waiting at most 100 ms at a time lets the loop check its deadline even while the child
        // prints nothing.
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char bytes[256];
        const ssize_t got = ::read(terminal, bytes, sizeof bytes);
        if (got <= 0) break;
        shown.append(bytes, static_cast<std::size_t>(got));
    }
    // An EXPECT, so that after a failure the child is still signalled and waited for.
    EXPECT_NE(shown.find("iteration "), std::string::npos) << shown;
    ASSERT_EQ(::kill(child, SIGINT), 0);
    const auto sent = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(terminal);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(20))
        << "at the end of the iteration it is in";
    // A process killed by SIGINT has no exit status to read, so this must hold before WEXITSTATUS
    // means anything.
    ASSERT_TRUE(WIFEXITED(status)) << "it ends by itself, not by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(testing::namesIn(dir).empty()) << "no files and no scratch directory";
}

TEST(ConvergedBatch, ProgressLineShowsIterationsAndResidual) {
    std::ostringstream err;
    // With an interval of zero the first update is written at once, without a wait in the test.
    ProgressLine line(err, true, std::chrono::milliseconds(0));
    line.update(3, 2.5e-4);
    // The carriage return goes back to the start of the line and the closing escape sequence
    // erases what is left of a longer earlier text.
    EXPECT_EQ(err.str(), "\riteration 3   relative residual 2.50e-04\x1b[K");
}

}  // namespace
}  // namespace radon
