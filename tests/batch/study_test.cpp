// Studies: every case of a study gives what the same case gives run alone, the rows come in case
// order, a refused case is a row, Ctrl+C keeps the rows finished, and shares of a study merge into
// the table one run writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "batch/study_run.h"
#include "batch/study_table.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::filesIn;
using testing::runRadonModel;
using testing::TempDir;

// Three suctions (100, 200, 300) by four x positions make 12 cases, and the last input varies
// fastest: cases 1 to 4 are 100 Pa at x 0, 15, 20 and 72. The x values 0 and 72 are refused, so
// cases 1, 4, 5, 8, 9 and 12 are refused rows and the other six run. Many tests below count on
// these numbers and positions.
const char* const kPitStudy = R"({
  "base": {"model": "pit", "pits": [{"x_ft": 15, "y_ft": 15, "suction_pa": 400},
                                    {"x_ft": 35, "y_ft": 35, "suction_pa": 300}]},
  "vary": {"pits[*].suction_pa": {"from": 100, "to": 300, "step": 100}, "pits[0].x_ft": [0, 15, 20, 72]}
})";

// Binary mode keeps the bytes as they are on disk, since callers compare them exactly. A file that
// cannot be opened gives an empty string, not an error.
std::string wholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads the table a run or a merge wrote to its --out directory, where it has the fixed name
// study.json.
CaseJson readTable(const TempDir& dir) {
    return CaseJson::parse(dir.read("study.json"));
}

// Narrows a figure to single precision, so that two doubles that differ only in the digits a float
// cannot hold compare equal. The efficiencies need this; the flows are compared as full doubles.
float asFloat(const CaseJson& value) {
    return static_cast<float>(value.get<double>());
}

// Runs the study once with four jobs, then repeats each case as a plain pit run built from the
// inputs in its row, and compares exit status, figures and files. Working from the row's inputs
// also checks that the row names the case it really ran.
TEST(Study, EveryRowIsTheCaseRunAlone) {
    TempDir dir, out, maps, files;
    dir.put("study.json", kPitStudy);
    const BatchResult study =
        runRadonModel({"study", (dir / "study.json").string(), "--out", out.path().string(), "--maps",
                       maps.path().string(), "--files", files.path().string(), "--jobs", "4"});
    ASSERT_EQ(study.status, 0) << study.err;
    const CaseJson table = readTable(out);
    ASSERT_EQ(table["rows"].size(), 12u);
    // The table counts as complete although half its rows are refusals: a refused case is settled,
    // unlike one that failed or was not run.
    EXPECT_TRUE(table["complete"].get<bool>());
    int done = 0;
    for (const CaseJson& row : table["rows"]) {
        const long long number = row["case"];
        // The case number is padded to the two digits that 12 cases need: case 3 is case-03 and
        // case 12 is case-12. The same name serves the case's directory under --files and its
        // image under --maps.
        const std::string name = "case-" + std::string(number < 10 ? "0" : "") + std::to_string(number);
        // Dumping gives the number as its JSON text, so it goes to the command line just as the
        // table holds it. Case 2 becomes --pit 15,15,100 --pit 35,35,100: pits[*] sets the suction
        // of both pits, while x changes only the first.
        const std::string suction = row["inputs"]["pits[*].suction_pa"].dump();
        const std::string x = row["inputs"]["pits[0].x_ft"].dump();
        TempDir alone;
        // The map goes into the same directory as the other files here, so that one listing of
        // that directory holds everything the case should give.
        const BatchResult run =
            runRadonModel({"pit", "--pit", x + ",15," + suction, "--pit", "35,35," + suction, "--json",
                           "--out", alone.path().string(), "--map", (alone / (name + ".png")).string()});
        // A case refused in the study must also be refused by the plain run, with exit status 1.
        // It has no figures or files to compare, so the loop goes on to the next row.
        if (row["status"] == "refused") {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(row["reason"].get<std::string>(), "");
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        ++done;
        const CaseJson summary = CaseJson::parse(run.out);
        EXPECT_EQ(row["cells"], summary["cells"]);
        EXPECT_EQ(row["solver"], "exact");
        EXPECT_EQ(row["sweeps"], summary["sweeps"]);
        // The exact solver reports sweeps and the converged one iterations; the column of the
        // solver not used stays null instead of 0.
        EXPECT_TRUE(row["iterations"].is_null());
        EXPECT_EQ(row["flow_in_cm3s"].get<double>(), summary["flow_in_cm3s"].get<double>());
        EXPECT_EQ(row["flow_out_cm3s"].get<double>(), summary["flow_out_cm3s"].get<double>());
        EXPECT_EQ(row["model_flow_out"], summary["model_flow_out"]);
        EXPECT_EQ(asFloat(row["efficiency_pct"]), asFloat(summary["efficiency"]));
        // The files of the case and its map, byte for byte.
        std::map<std::string, std::string> caseFiles;
        // Collecting the directory by file name makes the comparison below catch a missing or an
        // additional file as well as different bytes. A case directory that does not exist makes
        // the iterator throw, which fails the test.
        for (const auto& entry : std::filesystem::directory_iterator(files / name))
            caseFiles[entry.path().filename().string()] = wholeFile(entry.path());
        // The study puts maps in a directory of their own, so the image is added by hand to match
        // the listing of the plain run, which has it among the other files.
        caseFiles[name + ".png"] = wholeFile(maps / (name + ".png"));
        EXPECT_EQ(caseFiles, filesIn(alone)) << name;
    }
    // Counting the finished rows guards against a study that refuses too much, since a refused row
    // skips the figure and file checks. Three suctions by the two usable x values, 15 and 20, make
    // 6.
    EXPECT_EQ(done, 6) << "x 0 is too close to the edge and 72 beyond the slab";
}

// A base case of the converged solver passes it on: the rows name it and count its iterations.
TEST(Study, RowsNameTheConvergedSolverAndCountItsIterations) {
    TempDir dir, out;
    dir.put("study.json", R"({
  "base": {"model": "mat", "solver": "converged"},
  "vary": {"mats[0].length_ft": [20, 30]}
})");
    const BatchResult study =
        runRadonModel({"study", (dir / "study.json").string(), "--out", out.path().string()});
    ASSERT_EQ(study.status, 0) << study.err;
    const CaseJson rows = readTable(out)["rows"];
    ASSERT_EQ(rows.size(), 2u);
    for (const CaseJson& row : rows) {
        // The study leaves the rest of the mat to the base case's defaults, while the plain run
        // spells the mat out as axial with a last value of 20. The two agree only as long as those
        // defaults match these arguments.
        TempDir alone;
        const BatchResult run = runRadonModel({"mat", "--solver", "converged", "--mat",
                                               "axial," + row["inputs"]["mats[0].length_ft"].dump() + ",20",
                                               "--json", "--out", alone.path().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const CaseJson summary = CaseJson::parse(run.out);
        EXPECT_EQ(row["solver"], "converged");
        // The reverse of the exact solver's rows: here sweeps is null and iterations holds the
        // count.
        EXPECT_TRUE(row["sweeps"].is_null());
        EXPECT_EQ(row["iterations"], summary["iterations"]);
        EXPECT_EQ(asFloat(row["efficiency_pct"]), asFloat(summary["efficiency"]));
    }
}

TEST(Study, RefusedCasesAreRowsWithTheirReason) {
    TempDir dir, out;
    dir.put("study.json", kPitStudy);
    // Refused cases do not fail the study: it still exits with 0 and leaves the refusals to the
    // table.
    ASSERT_EQ(runRadonModel({"study", (dir / "study.json").string(), "--out", out.path().string()}).status,
              0);
    const CaseJson rows = readTable(out)["rows"];
    EXPECT_EQ(rows[0]["status"], "refused");
    // Searching backwards from position 0 can match only at the start of the text, so this checks
    // the prefix and leaves the rest of the sentence free. Row 0 is case 1, with x 0.
    EXPECT_EQ(rows[0]["reason"].get<std::string>().rfind("refused: Your suction location is too close", 0),
              0u);
    // A refused row keeps its result columns, set to null, so each row has the same columns.
    EXPECT_EQ(rows[0]["efficiency_pct"], nullptr);
    // Row 3 is case 4, with x 72. This refusal names the input and its allowed range, unlike the
    // one above, which comes with a "refused: " prefix.
    EXPECT_EQ(rows[3]["reason"], "pits[0].x_ft: 72 is beyond the slab (0 to 50 ft)");
    EXPECT_EQ(rows[1]["status"], "done");
    // Without --maps and --files the two tables are the whole output, even though several cases
    // ran.
    EXPECT_EQ(testing::namesIn(out), (std::vector<std::string>{"study.csv", "study.json"}));
}

TEST(Study, TableColumnsCarryTheUnitsAFanIsChosenIn) {
    TempDir dir, out;
    dir.put("study.json", R"({"base": {"model": "pit"}, "cases": [{"pits[0].suction_pa": 400}]})");
    ASSERT_EQ(runRadonModel({"study", (dir / "study.json").string(), "--out", out.path().string()}).status,
              0);
    const CaseJson row = readTable(out)["rows"][0];
    const double flowOut = row["flow_out_cm3s"];
    // Flows are held in cm3/s and the other units derived from them: 1000 cm3/s is 1 L/s, and
    // 471.947443 cm3/s is 1 cfm. The sign is kept in the table.
    EXPECT_NEAR(row["flow_out_Ls"].get<double>(), flowOut / 1000, 1e-6);
    EXPECT_NEAR(row["flow_out_cfm"].get<double>(), flowOut / 471.947443, 1e-6);
    EXPECT_EQ(row["suction_applied_pa"], 400);
    // 400 Pa divided by 249.0889 Pa per inch of water column is 1.605852.
    EXPECT_NEAR(row["suction_applied_inwc"].get<double>(), 1.605852, 1e-6);
    const double efficiency = row["efficiency_pct"];
    // The default slab is 50 by 50 ft, so 2500 ft2 is the full area. An efficiency of 80 % would
    // give 2000 ft2, or 185.806 m2 with the factor of the next check.
    EXPECT_NEAR(row["area_ft2"].get<double>(), efficiency / 100 * 2500, 1e-3);
    EXPECT_NEAR(row["area_m2"].get<double>(), efficiency / 100 * 2500 * 0.09290304, 1e-4);
    EXPECT_EQ(row["criterion_pa"], -4) << "the efficiency's criterion, the models' own unless the case says";
    // The header is compared whole, so adding, renaming or moving a column fails here. The varied
    // inputs stand right after the case number, under the same names the study gives them.
    const std::string csv = out.read("study.csv");
    EXPECT_EQ(
        csv.substr(0, csv.find('\n')),
        "case,pits[0].suction_pa,status,solver,cells,sweeps,iterations,flow_in_cm3s,flow_in_Ls,flow_in_cfm,"
        "flow_out_cm3s,"
        "flow_out_Ls,flow_out_cfm,model_flow_in,model_flow_out,efficiency_pct,criterion_pa,area_ft2,area_m2,"
        "suction_"
        "applied_pa,suction_applied_inwc,"
        "reason");
}

// A study of n cases whose rows the runner makes up; case 1 takes longest, so they finish backwards.
Study madeUpStudy(int cases) {
    Study study;
    study.inputs = {"n"};
    // Each case carries just its own number as the input n, counted from 1 as the rows are: the
    // case at index 2 has n 3.
    for (int i = 0; i < cases; ++i) study.cases.push_back({{"n", i + 1}});
    return study;
}

// Builds a finished row with only the number and status filled in. It stands for a real result
// where a test cares about order or status, and the summary test fills in the figures it needs on
// top.
CaseJson madeUpRow(long long number) {
    StudyRowFacts facts;
    facts.number = number;
    facts.status = "done";
    return studyRow(facts);
}

TEST(Study, RowsComeInCaseOrderWhateverOrderTheyFinishIn) {
    const Study study = madeUpStudy(8);
    std::vector<long long> finished;
    std::mutex mutex;
    StudyOptions options;
    // As many jobs as cases lets them all be under way at once. With one job they would finish in
    // case order and the test would show nothing.
    options.jobs = 8;
    std::ostringstream err;
    const std::vector<CaseJson> rows =
        runStudyCases(study, options,
                      [&](const StudyCase&, long long number) {
                          // Case 1 sleeps 20 * 8 = 160 ms and case 8 only 20 ms, so later cases
                          // tend to finish first.
                          std::this_thread::sleep_for(std::chrono::milliseconds(20 * (9 - number)));
                          // The runner is called from several threads at once, so the shared list
                          // needs the lock. The sleep stays outside it, as holding the lock while
                          // sleeping would make the cases wait for each other.
                          std::lock_guard<std::mutex> lock(mutex);
                          finished.push_back(number);
                          return madeUpRow(number);
                      },
                      err, {});
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]["case"], i + 1);
    // Without this check the order of the rows could be right simply because the cases happened to
    // finish in order.
    EXPECT_NE(finished.front(), 1) << "the cases did finish out of order";
}

TEST(Study, CtrlCKeepsTheRowsFinished) {
    const Study study = madeUpStudy(6);
    std::atomic<bool> cancel{false};
    StudyOptions options;
    // One job makes the cases run strictly one after another, so cases 1 and 2 are surely finished
    // and 4 to 6 not yet started when case 3 cancels.
    options.jobs = 1;
    std::ostringstream err;
    const std::vector<CaseJson> rows =
        runStudyCases(study, options,
                      [&](const StudyCase& c, long long number) {
                          if (number == 3) {
                              cancel.store(true);  // Ctrl+C during case 3, which the cancel flag stops
                              return notRunRow(c, number);
                          }
                          return madeUpRow(number);
                      },
                      err, {false, &cancel});
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0]["status"], "done");
    EXPECT_EQ(rows[1]["status"], "done");
    // Row 3 comes from the runner itself. Rows 4 to 6 must be filled in by runStudyCases without
    // calling the runner, which would have returned them as done.
    for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(rows[i]["status"], "not run") << i;
    const CaseJson table = studyTable("x", CaseJson::object(), 6, 1, 1, study.inputs, rows);
    // All six rows are present, yet the table is incomplete: that depends on the status of the
    // rows, not on how many there are.
    EXPECT_FALSE(table["complete"].get<bool>());
}

TEST(Study, CtrlCWritesAnIncompleteTableAndNothingHalfWritten) {
    TempDir dir, out;
    dir.put("study.json", kPitStudy);
    // The flag is set before the run begins, so no case gets to run and the outcome does not
    // depend on timing. The table must still be written, with a "not run" row for each of the 12
    // cases.
    std::atomic<bool> cancel{true};
    const BatchResult study = runRadonModel(
        {"study", (dir / "study.json").string(), "--out", out.path().string()}, {false, &cancel});
    // 130 is the shell's convention for a program ended by Ctrl+C: 128 plus 2, the number of
    // SIGINT.
    EXPECT_EQ(study.status, 130);
    EXPECT_NE(study.err.find("stopped by Ctrl+C"), std::string::npos);
    // One line for the table: its files, and that it is incomplete.
    EXPECT_EQ(study.out.find("table "), study.out.rfind("table ")) << study.out;
    // The check above holds when the first and last match are the same one, but also when there is
    // no match at all; this one rules that out.
    EXPECT_NE(study.out.find("table "), std::string::npos) << study.out;
    EXPECT_NE(study.out.find(", incomplete: 12 cases not run\n"), std::string::npos) << study.out;
    EXPECT_EQ(testing::namesIn(out), (std::vector<std::string>{"study.csv", "study.json"}));
    const CaseJson table = readTable(out);
    EXPECT_FALSE(table["complete"].get<bool>());
    EXPECT_EQ(table["rows"].size(), 12u);
    EXPECT_EQ(table["rows"][5]["status"], "not run");
}

TEST(Study, CtrlCStopsTheProgramKeepingTheRowsFinished) {
    // 600 default cases two at a time take seconds; Ctrl+C (SIGINT) ends the study with its table.
    TempDir dir, out, files;
    dir.put("study.json", R"({"base": {"model": "pit"},
        "vary": {"pits[0].suction_pa": {"from": 1, "to": 600, "step": 1}}})");
    // The tests above pass a cancel flag within their own process. Here the program runs as a
    // child, so that a real signal goes through its own handling and its exit status can be seen.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The strings are named variables because execl takes bare pointers, which must stay valid
        // until the new program replaces this one. If execl fails it returns, and the child leaves
        // with 127 without running the rest of the tests a second time.
        const std::string study = (dir / "study.json").string(), where = out.path().string();
        const std::string caseFiles = files.path().string();
        ::execl(RADON_MODEL_PROGRAM, RADON_MODEL_PROGRAM, "study", study.c_str(), "--jobs", "2", "--out",
                where.c_str(), "--files", caseFiles.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Once the files of a first case are in place (a slow build may take a while to start), Ctrl+C.
    const auto started = std::chrono::steady_clock::now();
    // A case's files are put in place in its own directory once it is done (they are made in a
    // scratch directory below it first).
    const auto aCaseIsDone = [&files] {
        // With an error code, a directory that cannot be opened or a file that cannot be checked
        // counts as "no case yet" instead of throwing while the child is still changing the
        // directory.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(files.path(), error))
            if (std::filesystem::exists(entry.path() / "contour.dat", error)) return true;
        return false;
    };
    // Looks every 10 ms for up to 60 seconds. When the time runs out the signal is sent all the
    // same, and the checks below fail if no row was finished.
    while (!aCaseIsDone() && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The signal goes to the child alone, so the test program is not interrupted with it.
    ASSERT_EQ(::kill(child, SIGINT), 0);
    int status = 0;
    // Waiting until the child has ended also makes sure its tables are written before they are
    // read, and leaves no zombie process behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A program that left SIGINT to its default action would be killed by it and write no table;
    // this tells that end from an orderly exit.
    ASSERT_TRUE(WIFEXITED(status)) << "it ends by itself, not by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(testing::namesIn(out), (std::vector<std::string>{"study.csv", "study.json"}));
    const CaseJson table = readTable(out);
    EXPECT_FALSE(table["complete"].get<bool>());
    ASSERT_EQ(table["rows"].size(), 600u);
    std::size_t done = 0;
    for (const CaseJson& row : table["rows"]) done += row["status"] == "done" ? 1 : 0;
    EXPECT_GT(done, 0u) << "the rows finished are kept";
    // The study must have been cut short. If the machine ran through all 600 cases before the
    // signal came, the test would prove nothing about stopping.
    EXPECT_LT(done, 600u);
    EXPECT_EQ(table["rows"][599]["status"], "not run");
}

TEST(Study, SharesMergeIntoTheTableOfOneRun) {
    TempDir dir, whole, merged, share1, share2, share3;
    dir.put("study.json", kPitStudy);
    const std::string file = (dir / "study.json").string();
    ASSERT_EQ(runRadonModel({"study", file, "--out", whole.path().string()}).status, 0);
    // Lets the loop reach the three directories by share number, with share k at index k - 1.
    const TempDir* shares[] = {&share1, &share2, &share3};
    std::vector<std::string> merge{"merge"};
    for (int k = 1; k <= 3; ++k) {
        const TempDir& share = *shares[k - 1];
        ASSERT_EQ(runRadonModel(
                      {"study", file, "--shard", std::to_string(k) + "/3", "--out", share.path().string()})
                      .status,
                  0);
        // 12 cases in 3 shares give 4 rows each: cases 1 to 4, 5 to 8 and 9 to 12. A share's table
        // holds its own rows, not those of the others.
        EXPECT_EQ(readTable(share)["rows"].size(), 4u);
        merge.push_back((share / "study.json").string());
    }
    // Index 0 is the word merge, so the shares stand at 1 to 3; the swap gives the order 3, 2, 1.
    std::swap(merge[1], merge[3]);  // in any order
    merge.insert(merge.end(), {"--out", merged.path().string()});
    const BatchResult result = runRadonModel(merge);
    ASSERT_EQ(result.status, 0) << result.err;
    // The texts are compared, not the parsed values, so the order of rows and fields and the form
    // of the numbers must match as well.
    EXPECT_EQ(merged.read("study.json"), whole.read("study.json"));
    EXPECT_EQ(merged.read("study.csv"), whole.read("study.csv"));

    // Two shares only: the table says it is incomplete, and the summary which share is missing.
    TempDir part;
    // After the swap above, entries 1 and 2 are shares 3 and 2, so the missing one is share 1 with
    // cases 1 to 4. A merge with a share missing still exits with 0; the table and the summary
    // tell of the gap.
    const BatchResult partial = runRadonModel({"merge", merge[1], merge[2], "--out", part.path().string()});
    ASSERT_EQ(partial.status, 0);
    EXPECT_FALSE(readTable(part)["complete"].get<bool>());
    EXPECT_NE(
        partial.out.find("table        " + (part / "study.csv").string() + ", " +
                         (part / "study.json").string() + ", incomplete: share 1/3 (cases 1 to 4) missing\n"),
        std::string::npos)
        << partial.out;
}

// A case that failed in one share (a full disk, say) and ran in the share run again is taken from
// the run that finished it, whichever table comes first.
TEST(Study, AFailedCaseIsTakenFromTheShareThatRanIt) {
    TempDir dir, whole, failed, merged;
    dir.put("study.json", kPitStudy);
    ASSERT_EQ(runRadonModel({"study", (dir / "study.json").string(), "--out", whole.path().string()}).status,
              0);
    CaseJson table = readTable(whole);
    // A reference into the copied table, so the edits below change what is written to the second
    // directory and leave the whole run's file alone.
    CaseJson& row = table["rows"][0];
    // A failed case has no results, so every result column is blanked before the status and reason
    // are set. In the whole run this row, case 1, is a refusal: a refused row also counts as
    // settled and wins over a failed one.
    for (const std::string& column : studyResultColumns()) row[column] = nullptr;
    row["status"] = "failed";
    row["reason"] = "CONTOUR.DAT could not be written; no files written";
    table["complete"] = false;
    failed.put("study.json", table.dump(2) + "\n");
    // Both orders are tried because a merge that simply kept the first or the last row it met
    // would pass one of them. The two tables cover the same 12 cases, so overlapping tables are
    // accepted here.
    for (const auto& order : {std::pair{&failed, &whole}, std::pair{&whole, &failed}}) {
        const BatchResult result =
            runRadonModel({"merge", (*order.first / "study.json").string(),
                           (*order.second / "study.json").string(), "--out", merged.path().string()});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(merged.read("study.json"), whole.read("study.json"));
    }
}

TEST(Study, MergeRefusesTablesOfAnotherStudy) {
    TempDir dir, a, b, out;
    dir.put("a.json", kPitStudy);
    dir.put("b.json", R"({"base": {"model": "pit"}, "cases": [{"pits[0].suction_pa": 400}]})");
    ASSERT_EQ(runRadonModel({"study", (dir / "a.json").string(), "--out", a.path().string()}).status, 0);
    ASSERT_EQ(runRadonModel({"study", (dir / "b.json").string(), "--out", b.path().string()}).status, 0);
    // The first table sets what the others are measured against, so the message blames the second
    // and names the first for comparison.
    const BatchResult result = runRadonModel(
        {"merge", (a / "study.json").string(), (b / "study.json").string(), "--out", out.path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "radon-model merge: " + (b / "study.json").string() +
                              ": a table of another study than " + (a / "study.json").string() + "\n");
}

// The two shares of kPitStudy (cases 1 to 6 and 7 to 12), run once for the tests of merge.
class MergeTables : public ::testing::Test {
  protected:
    // Runs once before the first test of the group, as the runs of the model are the slow part.
    // Each share's directory goes away at the end of its turn; only the parsed table is kept.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        dir_->put("study.json", kPitStudy);
        for (int k = 1; k <= 2; ++k) {
            TempDir share;
            const BatchResult run = runRadonModel({"study", (*dir_ / "study.json").string(), "--shard",
                                                   std::to_string(k) + "/2", "--out", share.path().string()});
            ASSERT_EQ(run.status, 0) << run.err;
            shares_[k - 1] = readTable(share);
        }
    }
    static void TearDownTestSuite() { delete dir_; }

    // Merges the two tables, as files; the result, with nothing written on a refusal.
    BatchResult merge(const CaseJson& first, const CaseJson& second) {
        files.put("one.json", first.dump(2));
        files.put("two.json", second.dump(2));
        const BatchResult result = runRadonModel({"merge", one(), two(), "--out", out.path().string()});
        // The output directory is shared by all merges of one test, so this check works only while
        // no merge before it has succeeded. A test that also expects a success must do that merge
        // last.
        if (result.status != 0) {
            EXPECT_TRUE(testing::namesIn(out).empty()) << "nothing written";
        }
        return result;
    }
    std::string one() const { return (files / "one.json").string(); }
    std::string two() const { return (files / "two.json").string(); }

    static TempDir* dir_;
    // Shared by the tests of the group: a test edits a copy, never these, or the tests after it
    // would start from a damaged table.
    static CaseJson shares_[2];
    TempDir files, out;
};
TempDir* MergeTables::dir_ = nullptr;
CaseJson MergeTables::shares_[2];

struct Tampering {
    const char* what;
    // A plain function pointer is enough, as the lambdas in the list capture nothing.
    void (*edit)(CaseJson& table);
    std::string message;  // after "radon-model merge: one.json: "
};

TEST_F(MergeTables, EveryTableAndRowIsCheckedAsItIsRead) {
    // Messages count rows from 1 while the edits index from 0, so a change to rows[2] is reported
    // as row 3. The entries for case numbers separate two checks: case 101 lies outside the
    // study's 1 to 12, whereas case 9 is in the study but not in share 1/2, which holds 1 to 6.
    const Tampering tamperings[] = {
        {"a case number as text", [](CaseJson& t) { t["rows"][0]["case"] = "1"; },
         "row 1: case: \"1\" is not a whole number"},
        {"a case number with a fraction", [](CaseJson& t) { t["rows"][2]["case"] = 3.5; },
         "row 3: case: 3.5 is not a whole number"},
        {"a row without inputs", [](CaseJson& t) { t["rows"][0].erase("inputs"); }, "row 1: inputs: missing"},
        {"rows as an object",
         [](CaseJson& t) {
             // A list holding one pair that starts with a string is read by the JSON library as an
             // object, {"a":1}, which is what this entry needs.
             t["rows"] = {{"a", 1}};
         },
         "rows: {\"a\":1} is not a list of rows"},
        {"a row that is a number", [](CaseJson& t) { t["rows"][1] = 7; }, "row 2: a row is an object, not 7"},
        {"a status no table has", [](CaseJson& t) { t["rows"][0]["status"] = "finished"; },
         "row 1: status: \"finished\" is not done, refused or not run"},
        {"case 0", [](CaseJson& t) { t["rows"][0]["case"] = 0; },
         "row 1: case 0 is not a case of the study (1 to 12)"},
        {"case -3", [](CaseJson& t) { t["rows"][0]["case"] = -3; },
         "row 1: case -3 is not a case of the study (1 to 12)"},
        {"a share renumbered past the study",
         [](CaseJson& t) {
             // The six rows become cases 101 to 106, each different and in order, so only the
             // range check can catch them. The first one is reported.
             for (std::size_t r = 0; r < t["rows"].size(); ++r) t["rows"][r]["case"] = 101 + r;
         },
         "row 1: case 101 is not a case of the study (1 to 12)"},
        {"a case of the other share", [](CaseJson& t) { t["rows"][5]["case"] = 9; },
         "row 6: case 9 is not of the table's share 1/2 (cases 1 to 6)"},
        {"a case given twice", [](CaseJson& t) { t["rows"][1]["case"] = 1; },
         "row 2: case 1 is given twice in the table"},
        {"a figure that is not a number", [](CaseJson& t) { t["rows"][1]["efficiency_pct"] = "high"; },
         "row 2: efficiency_pct: \"high\" is not a number"},
        {"a column no table has", [](CaseJson& t) { t["rows"][0]["colour"] = 1; },
         "row 1: colour: not a column of a study table"},
        {"an input the table does not vary",
         [](CaseJson& t) { t["rows"][0]["inputs"]["slab.length_ft"] = 40; },
         "row 1: inputs.slab.length_ft: not an input of the table"},
        {"a column left out", [](CaseJson& t) { t["rows"][0].erase("sweeps"); }, "row 1: sweeps: missing"},
        {"a count of cases as text", [](CaseJson& t) { t["cases"] = "12"; },
         "cases: \"12\" is not a count of cases"},
        {"a share past the shares", [](CaseJson& t) { t["shard"] = "3/2"; },
         "shard: \"3/2\" is not K/N, the K-th of N shares"},
        {"no run options", [](CaseJson& t) { t.erase("run"); },
         "run: no run options (a table of an older radon-model, or not a study table)"},
        {"not a table", [](CaseJson& t) { t = CaseJson::array({1}); },
         "not a study table (study.json) but [1]"},
    };
    for (const Tampering& t : tamperings) {
        SCOPED_TRACE(t.what);
        // Each entry starts from a fresh copy, so one edit cannot hide behind the error of
        // another.
        CaseJson table = shares_[0];
        t.edit(table);
        const BatchResult result = merge(table, shares_[1]);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "radon-model merge: " + one() + ": " + t.message + "\n");
    }
    // The tables as written merge.
    EXPECT_EQ(merge(shares_[0], shares_[1]).status, 0);
}

// A table of a run with other options than the first table's is refused, naming what differs.
TEST_F(MergeTables, TablesOfAnotherRunAreRefused) {
    // Returns a changed copy with a single run option replaced, so that the refusal can come from
    // that option alone.
    const auto withRun = [](const CaseJson& table, const char* option, const CaseJson& value) {
        CaseJson edited = table;
        edited["run"][option] = value;
        return edited;
    };
    // 64 characters is the length of a SHA-256 digest in hexadecimal. The messages show its first
    // 12.
    const std::string digest = std::string(64, 'a');
    const CaseJson fan = {{"file", "fan.csv"}, {"sha256", digest}};
    struct OtherRun {
        CaseJson second;
        std::string message;
    };
    const OtherRun runs[] = {
        {withRun(shares_[1], "solver", "converged"),
         "the base case's solver differs (converged against exact)"},
        {withRun(shares_[1], "target", 80), "the target differs (80 % against none)"},
        {withRun(shares_[1], "fan", fan),
         "the fan curve differs (fan.csv (SHA-256 aaaaaaaaaaaa...) against no fan curve)"},
        {withRun(shares_[1], "study_sha256", std::string(64, 'b')),
         "the study file differs (SHA-256 bbbbbbbbbbbb... "
         "against " +
             shares_[0]["run"]["study_sha256"].get<std::string>().substr(0, 12) + "...)"},
    };
    // The first table is the reference, so each message gives the second table's value first:
    // "converged against exact".
    for (const OtherRun& run : runs) {
        SCOPED_TRACE(run.message);
        const BatchResult result = merge(shares_[0], run.second);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "radon-model merge: " + two() + ": a table of another run than " + one() +
                                  ": " + run.message + "\n");
    }
}

// Shares run with other fan curves, targets or study files, as a scheduler may start them by mistake.
TEST(Study, SharesOfRunsWithOtherOptionsAreNotMerged) {
    TempDir dir, elsewhere;
    const char* const study =
        R"({"base": {"model": "pit"}, "cases": [{"pits[0].suction_pa": 300}, {"pits[0].suction_pa": 400}]})";
    dir.put("study.json", study);
    // The same study with two more line breaks. It parses to the same cases, but the digest is of
    // the file's bytes, so it counts as another study file.
    dir.put("spaced.json", std::string(study) + "\n\n");
    dir.put("fan.csv", "static pressure (in. w.c.),flow (cfm)\n0,172\n2.6,0\n");
    dir.put("other-fan.csv", "static pressure (in. w.c.),flow (cfm)\n0,150\n2.6,0\n");
    // The same curve under the same file name in another directory, as when shares run on
    // different machines. It must count as the same fan.
    elsewhere.put("fan.csv", dir.read("fan.csv"));
    // Runs share k of 2 and hands back its output directory. The pointer keeps the directory alive
    // after the lambda returns, for the merge that reads it.
    const auto share = [&](int k, std::vector<std::string> options, const std::string& file = "study.json") {
        auto out = std::make_unique<TempDir>();
        std::vector<std::string> args{"study", (dir / file).string(), "--shard", std::to_string(k) + "/2",
                                      "--out", out->path().string()};
        args.insert(args.end(), options.begin(), options.end());
        const BatchResult run = runRadonModel(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return out;
    };
    const std::string fan = (dir / "fan.csv").string();
    const auto first = share(1, {"--fan", fan, "--target", "50"});
    struct Second {
        std::vector<std::string> options;
        std::string file;
        std::string differs;  // "" when the shares merge
    };
    // The first two entries must merge: a fan file is matched without regard to its directory, and
    // the target as a number, so 50.0 equals 50. The others change one thing each: the curve,
    // leaving the fan out, the target, and the bytes of the study file.
    const Second seconds[] = {
        {{"--fan", fan, "--target", "50"}, "study.json", ""},
        {{"--fan", (elsewhere / "fan.csv").string(), "--target", "50.0"}, "study.json", ""},
        {{"--fan", (dir / "other-fan.csv").string(), "--target", "50"},
         "study.json",
         "the fan curve differs"},
        {{"--target", "50"}, "study.json", "the fan curve differs"},
        {{"--fan", fan, "--target", "60"}, "study.json", "the target differs (60 % against 50 %)"},
        {{"--fan", fan, "--target", "50"}, "spaced.json", "the study file differs"},
    };
    for (const Second& s : seconds) {
        SCOPED_TRACE(s.file + " " + s.options[1]);
        const auto second = share(2, s.options, s.file);
        TempDir out;
        const BatchResult merged =
            runRadonModel({"merge", (first->path() / "study.json").string(),
                           (second->path() / "study.json").string(), "--out", out.path().string()});
        if (s.differs.empty()) {
            EXPECT_EQ(merged.status, 0) << merged.err;
            EXPECT_TRUE(readTable(out)["complete"].get<bool>());
        } else {
            EXPECT_EQ(merged.status, 1);
            // Only the start of the difference is looked for, since the messages on the fan and
            // the study file go on with digests that depend on the files.
            EXPECT_NE(merged.err.find("a table of another run than " +
                                      (first->path() / "study.json").string() + ": " + s.differs),
                      std::string::npos)
                << merged.err;
        }
    }
    // The merged table of shares with a fan and a target is the table of one run with them.
    TempDir whole, merged;
    ASSERT_EQ(runRadonModel({"study", (dir / "study.json").string(), "--fan", fan, "--target", "50", "--out",
                             whole.path().string()})
                  .status,
              0);
    const auto second = share(2, {"--fan", fan, "--target", "50"});
    // The second share is given first, so the result must not depend on the order here either.
    ASSERT_EQ(runRadonModel({"merge", (second->path() / "study.json").string(),
                             (first->path() / "study.json").string(), "--out", merged.path().string()})
                  .status,
              0);
    EXPECT_EQ(merged.read("study.json"), whole.read("study.json"));
    EXPECT_EQ(merged.read("study.csv"), whole.read("study.csv"));
    const CaseJson run = readTable(whole)["run"];
    // The table records the file name without its directory, so where the fan file lay leaves no
    // trace in it.
    EXPECT_EQ(run["fan"]["file"], "fan.csv");
    EXPECT_EQ(run["target"], 50);
    EXPECT_EQ(run["solver"], "exact");
}

TEST(Study, ValuesFromToStepAreTheDecimalsOfTheSteps) {
    Study study;
    std::string problem;
    // The x values are 20, 20.1, 20.2 and 20.3, and with two y values that makes 8 cases. 0.1 has
    // no exact binary form, so stepping carelessly could miss the end value 20.3 or give it a tail
    // of stray digits.
    ASSERT_TRUE(readStudy(CaseJson::parse(R"({"base": {"model": "pit"},
        "vary": {"pits[0].x_ft": {"from": 20, "to": 20.3, "step": 0.1}, "pits[0].y_ft": [10, 30]}})"),
                          study, problem))
        << problem;
    ASSERT_EQ(study.cases.size(), 8u);
    // The text of the numbers is checked rather than their value, because it is what reaches the
    // table: a whole value must read 20 and not 20.0.
    EXPECT_EQ(study.cases[0].changes[0].second.dump(), "20");
    EXPECT_EQ(study.cases[2].changes[0].second.dump(), "20.1");
    EXPECT_EQ(study.cases[3].changes[1].second.dump(), "30") << "the last input varies fastest";
    // With two y values to each x, index 6 is the first case of the fourth x: 6 / 2 = 3, and the x
    // at index 3 is 20.3.
    EXPECT_EQ(study.cases[6].changes[0].second.dump(), "20.3");
    // A change is kept twice, as the named input and applied in the full case; both must show the
    // same decimals.
    EXPECT_EQ(study.cases[6].json["pits"][0]["x_ft"].dump(), "20.3");
}

struct BadStudy {
    std::string json;
    std::string message;
};

TEST(Study, BadStudiesAreRefusedWithTheReason) {
    // Each message starts with the place of the fault: the varied input, or the entry of cases
    // counted from 0, as in cases[1]. A misspelt input is refused even when it stands in a later
    // case and the first one is good.
    const BadStudy studies[] = {
        {R"({"base": {"model": "pit"}})",
         "give either vary (inputs to combine) or cases (a list), not both or neither"},
        {R"({"base": {"model": "pit"}, "vary": {"slab.length_ft": {"from": 40, "to": 50, "step": 0}}})",
         "vary.slab.length_ft: the step must be above 0 and \"to\" not below \"from\""},
        {R"({"base": {"model": "pit"}, "vary": {"slab.length_ft": []}})",
         "vary.slab.length_ft: give at least one value"},
        {R"({"cases": [{}]})", "base: give the base case ({\"model\": ...})"},
        {R"({"base": {"model": "pit"}, "case": []})",
         "case: unknown field (a study has base, and vary or cases)"},
        // Inputs the case format does not have, or places the case does not have, are found before
        // anything runs.
        {R"({"base": {"model": "pit"}, "vary": {"pits[*].suction": [100, 200]}})",
         "vary: pits[*].suction: unknown field (did you mean suction_pa?)"},
        {R"({"base": {"model": "pit", "pits": [{"x_ft": 15, "y_ft": 25, "suction_pa": 300},
                                               {"x_ft": 35, "y_ft": 25, "suction_pa": 300}]},
             "vary": {"pits[2].y_ft": [10, 20]}})",
         "vary: pits[2].y_ft: pits[2]: the case has 2 pits"},
        {R"({"base": {"model": "pit"}, "cases": [{"pits[0].x_ft": 20}, {"slab.lenght_ft": 40}]})",
         "cases[1]: slab.lenght_ft: unknown field (did you mean length_ft?)"},
        {R"({"base": {"model": "pit"}, "vary": {"pits.x_ft": [10]}})",
         "vary: pits.x_ft: pits is a list: name one entry (pits[0].x_ft) or every one (pits[*].x_ft)"},
        {R"({"base": {"model": "pit"}, "vary": {"pit_radius_cm.x": [10]}})",
         "vary: pit_radius_cm.x: pit_radius_cm is a value, not an object of fields"},
        {R"({"base": {"model": "mat"}, "vary": {"pits[0].x_ft": [10]}})",
         "vary: pits[0].x_ft: unknown field (did you mean mats?)"},
        {R"({"base": {"model": "mat"}, "vary": {"suction_pa[0]": [10]}})",
         "vary: suction_pa[0]: suction_pa is not a list, so it has no entries"},
        {R"({"base": {"model": "pit"}, "cases": [{"pits[2].x_ft": 10}]})",
         "cases[0]: pits[2].x_ft: pits[2]: the case has 1 pits"},
    };
    for (const BadStudy& s : studies) {
        Study study;
        std::string problem;
        EXPECT_FALSE(readStudy(CaseJson::parse(s.json), study, problem));
        EXPECT_EQ(problem, s.message);
    }
    // Inputs of either unit may be varied: the base's input in the other unit gives way.
    Study study;
    std::string problem;
    ASSERT_TRUE(readStudy(
        CaseJson::parse(
            R"({"base": {"model": "pit"}, "vary": {"pits[*].suction_inwc": [1, 1.6], "slab.width_m": [15]}})"),
        study, problem))
        << problem;
    // The whole object is compared so that a leftover suction_pa beside suction_inwc would show.
    // Index 1 is the second suction, 1.6, with the single width 15.
    EXPECT_EQ(study.cases[1].json["pits"][0].dump(), R"({"x_ft":25,"y_ft":25,"suction_inwc":1.6})");
    EXPECT_EQ(study.cases[1].json["slab"].dump(), R"({"length_ft":50,"width_m":15})");
}

// A study that names an input the case format does not have is refused before any case runs, as
// the run of a case file would be; it used to run every case as refused and exit 0.
TEST(Study, AStudyNamingNoInputIsRefusedUpFront) {
    TempDir dir, out;
    dir.put("study.json", R"({"base": {"model": "pit"}, "vary": {"pits[*].suction": [100, 200]}})");
    const BatchResult result =
        runRadonModel({"study", (dir / "study.json").string(), "--out", out.path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "radon-model study: " + (dir / "study.json").string() +
                              ": vary: pits[*].suction: unknown field (did you mean suction_pa?)\n");
    // Nothing may have been printed or written by the time the study is refused, so a script
    // cannot take a leftover table for a result.
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(testing::namesIn(out).empty()) << "no table";
}

TEST(Study, SummaryNamesTheBestCaseAndTheLeastSuctionThatReachesTheTarget) {
    // Makes a finished row from the figures the summary reads, with the other units derived as in
    // a real table. Flow out is negative here, as air leaving the model.
    const auto row = [](long long number, double suction, double flowOut, double efficiency) {
        CaseJson r = madeUpRow(number);
        r["suction_applied_pa"] = suction;
        r["suction_applied_inwc"] = suction / 249.0889;
        r["flow_out_cm3s"] = flowOut;
        r["flow_out_cfm"] = flowOut / 471.947443;
        r["flow_out_Ls"] = flowOut / 1000;
        r["efficiency_pct"] = efficiency;
        return r;
    };
    // Cases 1, 2, 3 and 5 reach 90 %. The least suction among them is 200 Pa, shared by cases 2
    // and 3, and case 3 wins with the smaller flow, 350 against 400 cm3/s, though case 2 is
    // slightly more efficient. Case 4 needs less suction but stops at 80 %.
    const std::vector<CaseJson> rows{row(1, 300, -500, 95), row(2, 200, -400, 91), row(3, 200, -350, 90.5),
                                     row(4, 100, -200, 80), row(5, 400, -600, 97)};
    const CaseJson table = studyTable("x", CaseJson::object(), 5, 1, 1, {}, rows);
    const std::string text = studySummaryText(table, OptionNumber{90, 90, "90"});
    EXPECT_NE(text.find("best         case 5: efficiency 97 %"), std::string::npos) << text;
    EXPECT_NE(text.find("target 90 %: case 3,"), std::string::npos)
        << "200 Pa, then the least flow: " << text;
    // The flow a person reads is the flow drawn, a positive size: 350 cm3/s is 0.741608 cfm.
    EXPECT_NE(text.find(" in. w.c.), flow drawn 0.741608 cfm (0.35 L/s), efficiency 90.5 %"),
              std::string::npos)
        << text;
    // The best case reaches 97 %, so a target of 98 % has no answer, and the summary must say so
    // instead of offering the nearest case.
    EXPECT_NE(studySummaryText(table, OptionNumber{98, 98, "98"}).find("target 98 %: no case reaches it"),
              std::string::npos);
}

}  // namespace
}  // namespace radon
