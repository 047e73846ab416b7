// The memory of a run: the limit of the process read from the physical memory, the cgroup and
// ulimit -v, every kind of run refused, with both figures, when its estimate exceeds it, and the
// cases of a study side by side keeping to it together.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "batch/case_file.h"
#include "batch/memory_budget.h"
#include "batch/memory_limit.h"
#include "batch/run_size.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

const std::string kMeminfo = "MemTotal:       24563148 kB\nMemFree:        16000000 kB\n";
// MemTotal is given in units of 1024 bytes: 24563148 x 1024 = 25,152,663,552 bytes.
constexpr double kMemTotal = 24563148.0 * 1024;

TEST(RunMemory, TheLimitIsTheSmallestOfTheBoundsOfTheProcess) {
    struct Bounded {
        std::string name;
        // In order: the text of /proc/meminfo, two numbers whose product is the physical memory
        // (1000 x 4096 = 4,096,000), the texts of the cgroup v2 and v1 limits, and the bytes of
        // ulimit -v. An absent value sets no bound.
        MemoryBounds bounds;
        double bytes;
        std::string source;
    };
    const std::string physical = "physical memory, MemTotal in /proc/meminfo";
    // An entry that means no limit must not win: "max" in v2, and in v1 a number far beyond the
    // memory. Text that is not a plain number, "-5" or "12x", is passed over as well, while the
    // newline at the end of a limit is accepted.
    const Bounded cases[] = {
        {"physical memory alone",
         {kMeminfo, 0, 0, std::nullopt, std::nullopt, std::nullopt},
         kMemTotal,
         physical},
        {"sysconf without meminfo",
         {std::nullopt, 1000, 4096, std::nullopt, std::nullopt, std::nullopt},
         4096000,
         "physical memory"},
        {"meminfo without MemTotal",
         {"MemFree: 5 kB\n", 1000, 4096, std::nullopt, std::nullopt, std::nullopt},
         4096000,
         "physical memory"},
        {"a cgroup v2 limit",
         {kMeminfo, 0, 0, "8589934592\n", std::nullopt, std::nullopt},
         8589934592.0,
         "the cgroup's memory.max"},
        {"no cgroup v2 limit", {kMeminfo, 0, 0, "max\n", std::nullopt, std::nullopt}, kMemTotal, physical},
        {"a cgroup v1 limit",
         {kMeminfo, 0, 0, std::nullopt, "2147483648\n", std::nullopt},
         2147483648.0,
         "the cgroup's memory.limit_in_bytes"},
        {"no cgroup v1 limit",
         {kMeminfo, 0, 0, std::nullopt, "9223372036854771712\n", std::nullopt},
         kMemTotal,
         physical},
        {"a cgroup limit above the memory",
         {kMeminfo, 0, 0, "99999999999999\n", std::nullopt, std::nullopt},
         kMemTotal,
         physical},
        {"ulimit -v", {kMeminfo, 0, 0, "8589934592\n", std::nullopt, 1e9}, 1e9, "ulimit -v"},
        {"the cgroup below ulimit -v",
         {kMeminfo, 0, 0, "500000000\n", std::nullopt, 1e9},
         5e8,
         "the cgroup's memory.max"},
        {"text that is no number", {kMeminfo, 0, 0, "-5\n", "12x\n", std::nullopt}, kMemTotal, physical},
    };
    for (const Bounded& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryLimit limit = memoryLimitOf(c.bounds);
        EXPECT_EQ(limit.bytes, c.bytes);
        EXPECT_EQ(limit.source, c.source);
    }
    EXPECT_TRUE(std::isinf(memoryLimitOf({}).bytes)) << "nothing known, nothing refused";
    // This process has a limit, at most its physical memory.
    EXPECT_GT(processMemoryLimit().bytes, 0);
    EXPECT_LE(processMemoryLimit().bytes,
              static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE));
}

TEST(RunMemory, TheEstimateIsTheFieldAsItLiesInMemory) {
    // The default pit grid, 14 x 29 x 29: each width run shifted by its depth, 14 x 42 x 29 floats;
    // 128 bytes per cell under the slab; 12 MB for the program.
    const FieldShape pit{14, 29, 29};
    // 14 x 29 x 29 is 11,774 cells. Shifting a run of 29 by up to 13 places makes 42, and 14 x 42
    // x 29 floats of 4 bytes are 68,208 bytes. The converged solve takes 88 bytes per cell,
    // 1,036,112 in all.
    EXPECT_EQ(runSizeText(pit, BatchSolver::Exact), "11,774 cells, 68.2 kB for the pressure field");
    // The sum is 12,175,856 bytes, the 12.2 MB quoted by the refusals in the next test.
    EXPECT_EQ(runMemoryBytes(pit, BatchSolver::Exact), 12e6 + 4.0 * 14 * 42 * 29 + 128.0 * 29 * 29);
    EXPECT_EQ(runSizeText(pit, BatchSolver::Converged), "11,774 cells, about 1.0 MB for the converged solve");
    EXPECT_EQ(runMemoryBytes(pit, BatchSolver::Converged), 12e6 + 88.0 * 11774);
    // Measured at the peak of whole runs: the 200 ft mat of 30 cm cells 39.4 MB (exact), the
    // 300 ft mat 1,196 MB (converged).
    EXPECT_NEAR(runMemoryBytes({101, 203, 203}, BatchSolver::Exact), 39.4e6, 0.15 * 39.4e6);
    // 152 x 304 x 304 cells of 88 bytes and the 12 MB of the program make about 1,248 MB, some 4 %
    // above the measured figure.
    EXPECT_NEAR(runMemoryBytes({152, 304, 304}, BatchSolver::Converged), 1196e6, 0.1 * 1196e6);
}

struct TooLarge {
    std::vector<std::string> args;  // the output directory follows
    std::string message;
};

TEST(RunMemory, ARunThatCannotBeHadIsRefusedWithBothFigures) {
    TempDir files;
    files.put("mat.json", R"({"model": "mat", "suction_pa": 300})");
    files.put("test.csv",
              "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,46,373.6,1.2\n"
              "hole,x (ft),y (ft),vacuum (Pa)\nH1,15,25,14\n");
    const std::string limit = ", more than the 10.0 MB this process can have (a test's limit)";
    const TooLarge cases[] = {
        {{"pit", "--out"},
         "radon-model pit: refused: the run would take about 12.2 MB (11,774 cells, 68.2 kB for "
         "the pressure field)" +
             limit},
        {{"pit", "--solver", "converged", "--out"},
         "radon-model pit: refused: the run would take about 13.0 MB (11,774 cells, about 1.0 MB for the "
         "converged solve)" +
             limit},
        {{"mat", "--out"},
         "radon-model mat: refused: the run would take about 12.2 MB (14,415 cells, 83.7 kB for "
         "the pressure field)" +
             limit},
        {{"run", (files / "mat.json").string(), "--out"},
         "radon-model run: refused: the run would take about 12.2 MB (14,415 cells, 83.7 kB for the pressure "
         "field)" +
             limit},
    };
    // 10 MB is less than the 12 MB that the estimate counts for the program alone, so each of
    // these runs is refused whatever its grid.
    const MemoryLimit small{10e6, "a test's limit"};
    BatchSession session;
    // The session holds a pointer, so the limit has to outlive the runs; further down the same
    // session is pointed at a larger one.
    session.memoryLimit = &small;
    for (const TooLarge& c : cases) {
        SCOPED_TRACE(c.message);
        // A new directory for each command, empty at the start, lets the last check show that the
        // refused run wrote nothing.
        TempDir out;
        std::vector<std::string> args = c.args;
        args.push_back(out.path().string());
        const BatchResult result = runRadonModel(args, session);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(testing::namesIn(out).empty());
    }
    const BatchResult calibrate =
        runRadonModel({"calibrate", "--test", (files / "test.csv").string()}, session);
    EXPECT_EQ(calibrate.status, 1);
    EXPECT_NE(calibrate.err.find("the run would take about 12.2 MB"), std::string::npos) << calibrate.err;
    EXPECT_NE(calibrate.err.find(limit), std::string::npos) << calibrate.err;

    // A study's case that cannot be had is a row with the reason; the study goes on.
    TempDir out;
    files.put("study.json", R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa": [300, 400]}})");
    const BatchResult study =
        runRadonModel({"study", (files / "study.json").string(), "--out", out.path().string()}, session);
    const CaseJson table = CaseJson::parse(out.read("study.json"));
    ASSERT_EQ(table["rows"].size(), 2u) << study.err;
    for (const CaseJson& row : table["rows"]) {
        EXPECT_EQ(row["status"], "refused");
        EXPECT_EQ(row["reason"],
                  "refused: the run would take about 12.2 MB (11,774 cells, 68.2 kB for the "
                  "pressure field)" +
                      limit);
    }

    // Above the estimate the run goes ahead; the converged solve of the same slab takes more.
    const MemoryLimit enough{12.5e6, "a test's limit"};
    // 12.5 MB lies between the two estimates for the default pit, 12.18 MB for the exact solve and
    // 13.04 MB for the converged one, so the first command runs and the second is refused.
    session.memoryLimit = &enough;
    TempDir ran;
    EXPECT_EQ(runRadonModel({"pit", "--out", ran.path().string()}, session).status, 0);
    EXPECT_EQ(runRadonModel({"pit", "--solver", "converged", "--out", ran.path().string()}, session).status,
              1);
}

TEST(RunMemory, ALargeRunBeyondThePhysicalMemoryIsRefusedBeforeItStarts) {
    // A 1,000 ft slab of 20 cm mats, 1.8 billion cells: past the mat program's ranges, --large lets
    // it run only where the memory is there.
    const MemoryLimit physical{24e9, "physical memory, MemTotal in /proc/meminfo"};
    BatchSession session;
    session.memoryLimit = &physical;
    TempDir out;
    // 1,765,161,569 cells of 88 bytes are about 155 GB. The limit comes from the session, so the
    // refusal does not depend on the memory of the machine that runs the test.
    const BatchResult result =
        runRadonModel({"mat", "--large", "--solver", "converged", "--length", "1000", "--width", "1000",
                       "--mat-width", "20", "--out", out.path().string()},
                      session);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        result.err,
        "radon-model mat: refused: the run would take about 155 GB (1,765,161,569 cells, about 155 GB for "
        "the converged solve), more than the 24.0 GB this process can have (physical memory, MemTotal in "
        "/proc/meminfo)\n");
    EXPECT_TRUE(testing::namesIn(out).empty());
}

TEST(RunMemory, UlimitVIsTheLimitOfTheProgram) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    // The converged solve of a 300 ft slab of 20 cm mats (48 million cells) under ulimit -v 2 GB.
    TempDir out;
    // The limit is set in a child because setrlimit binds the process that calls it: set here, it
    // would stay on the test program for the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const struct rlimit space { 2000000000, 2000000000 };
        const int err = ::open((out / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Status 126 for a setup that failed and 127 for a program that did not start keep both
        // apart from 1, the status of a refusal. _exit leaves without running exit handlers or
        // flushing buffers copied from the parent.
        if (::setrlimit(RLIMIT_AS, &space) != 0 || err < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        ::execl(RADON_MODEL_PROGRAM, RADON_MODEL_PROGRAM, "mat", "--large", "--solver", "converged",
                "--length", "300", "--width", "300", "--mat-width", "20", "--out", out.path().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(
        out.read("err.txt"),
        "radon-model mat: refused: the run would take about 4.2 GB (47,617,572 cells, about 4.2 GB for the "
        "converged solve), more than the 2.0 GB this process can have (ulimit -v)\n");
}

TEST(StudyMemory, CasesSideBySideKeepToTheMemoryTogether) {
    MemoryBudget budget(100);
    // A share gives its bytes back when it is destroyed; the optional lets the test choose that
    // moment with reset.
    std::optional<MemoryBudget::Share> first(budget.take(60, nullptr));
    std::atomic<bool> started{false};
    // 60 + 60 is beyond 100, so take blocks this thread until the first share is gone. Whether it
    // is already waiting when the 30 below are asked for is left open, so a waiting case must not
    // hold up a smaller one that fits.
    std::thread second([&] {
        const MemoryBudget::Share share = budget.take(60, nullptr);
        started = true;
    });
    {
        const MemoryBudget::Share beside = budget.take(30, nullptr);
        EXPECT_EQ(budget.taken(), 90) << "30 more fit beside 60";
        // A wait for 150 out of 100 would not end, so take has to return with a share of nothing.
        const MemoryBudget::Share beyond = budget.take(150, nullptr);
        EXPECT_EQ(budget.taken(), 90) << "a case beyond the whole budget takes nothing (its run refuses it)";
    }
    // The shares of the block above are back by now, and the first 60 alone are held. The pause
    // gives the second thread time to get through if the budget let it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(started) << "60 more do not fit beside 60";
    first.reset();
    second.join();
    EXPECT_TRUE(started);
    // The join has to come first: the thread's share is given back as its function ends.
    EXPECT_EQ(budget.taken(), 0);

    // Ctrl+C ends the wait, with nothing taken.
    std::atomic<bool> cancel{false};
    const MemoryBudget::Share held = budget.take(80, nullptr);
    std::thread waiting([&] {
        const MemoryBudget::Share share = budget.take(80, &cancel);
        // started is still true from the first part, so turning it false shows that the cancelled
        // take returned.
        started = false;
    });
    // The test sets the flag and does not notify the budget, so take has to look at the flag by
    // itself, whether it is set before the wait or during it.
    cancel = true;
    waiting.join();
    EXPECT_FALSE(started);
    EXPECT_EQ(budget.taken(), 80);
}

TEST(StudyMemory, AStudyWhoseCasesFitOneAtATimeRunsThemAll) {
    // Each default pit case takes about 12.2 MB: two do not fit in 20 MB, one does.
    TempDir dir, out;
    dir.put("study.json",
            R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa": [100, 200, 300, 400]}})");
    const MemoryLimit limit{20e6, "a test's limit"};
    BatchSession session;
    session.memoryLimit = &limit;
    // Four jobs share a limit that holds one case: 2 x 12.2 is 24.4 MB, more than 20. The cases
    // have to wait for one another instead of being refused.
    const BatchResult study = runRadonModel(
        {"study", (dir / "study.json").string(), "--jobs", "4", "--out", out.path().string()}, session);
    EXPECT_EQ(study.status, 0) << study.err;
    const CaseJson table = CaseJson::parse(out.read("study.json"));
    ASSERT_EQ(table["rows"].size(), 4u);
    for (const CaseJson& row : table["rows"]) EXPECT_EQ(row["status"], "done");
    // The exact count of sweeps shows that the fourth case was solved in full and not just marked
    // as done.
    EXPECT_EQ(table["rows"][3]["sweeps"], 427);
}

}  // namespace
}  // namespace radon
