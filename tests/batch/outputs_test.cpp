// What a command writes: its output folders held against a second writer, no output over an input
// or another output, every output or none, case folders that are never a planted link, failures
// told from refusals, and nothing left behind on any way out (a crash, kill -9).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "batch/crash_cleanup.h"
#include "batch/leftovers.h"
#include "batch/scratch_directory.h"
#include "batch/study_run.h"
#include "batch/study_table.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

namespace fs = std::filesystem;
using testing::BatchResult;
using testing::filesIn;
using testing::namesIn;
using testing::runRadonModel;
using testing::TempDir;

const char* const kPitCase = R"({"model": "pit", "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 300}]})";
const char* const kTwoCaseStudy = R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa": [200, 400]}})";
const char* const kFanCurve =
    "static pressure (in. w.c.),flow (cfm)\n0,172\n0.5,146\n1.0,120\n1.5,87\n2.0,52\n2.5,14\n2.6,0\n";
const char* const kFieldTest =
    "point,x (ft),y (ft),radius (cm),vacuum (in. w.c.),flow (cfm)\nT,25,25,46,1.5,1.2\n"
    "hole,x (ft),y (ft),vacuum (Pa)\nH1,15,25,14\nH2,5,25,2.5\n";

// Every file under the folder (hidden ones and those of sub-folders too), by relative path, with
// its contents: what a refused command must leave as it was.
std::map<std::string, std::string> everything(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        const std::string name = fs::relative(entry.path(), dir.path()).string();
        files[name] = entry.is_regular_file() ? dir.read(name) : std::string("<folder>");
    }
    return files;
}

// A folder held the way a run holds it, by another open file description: as another process would.
class HeldFolder {
  public:
    explicit HeldFolder(const fs::path& folder)
        : fd_(::open((folder / ".radon-model.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool locked() const { return locked_; }

  private:
    int fd_;
    bool locked_ = false;
};

TEST(OutputFolders, ASecondWriterIsRefusedAtOnce) {
    TempDir inputs;
    inputs.put("case.json", kPitCase);
    inputs.put("study.json", kTwoCaseStudy);
    inputs.put("test.csv", kFieldTest);
    TempDir shard;
    ASSERT_EQ(
        runRadonModel({"study", (inputs / "study.json").string(), "--out", shard.path().string()}).status, 0);
    const struct {
        std::vector<std::string> args;  // the output folder follows
        std::string command;
        std::string option;
    } cases[] = {
        {{"pit", "--out"}, "pit", "--out"},
        {{"mat", "--out"}, "mat", "--out"},
        {{"run", (inputs / "case.json").string(), "--out"}, "run", "--out"},
        {{"study", (inputs / "study.json").string(), "--out"}, "study", "--out"},
        {{"merge", (shard / "study.json").string(), "--out"}, "merge", "--out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.option);
        TempDir out;
        std::vector<std::string> args = c.args;
        args.push_back(out.path().string());
        {
            const HeldFolder other(out.path());
            ASSERT_TRUE(other.locked());
            const BatchResult refused = runRadonModel(args);
            EXPECT_EQ(refused.status, 1);
            EXPECT_EQ(refused.err, "radon-model " + c.command + ": " + c.option + " " + out.path().string() +
                                       " is in use by another radon-model run\n");
            EXPECT_EQ(namesIn(out), std::vector<std::string>{".radon-model.lock"});
        }
        // Once the other run is over, the folder is free again, and the run leaves no lock file.
        const BatchResult run = runRadonModel(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(out.has(".radon-model.lock"));
    }
    // The shares of a study on many machines may draw their maps into one folder: --maps is not held.
    {
        TempDir out, maps;
        const HeldFolder otherShare(maps.path());
        const BatchResult share =
            runRadonModel({"study", (inputs / "study.json").string(), "--shard", "1/2", "--out",
                           out.path().string(), "--maps", maps.path().string()});
        EXPECT_EQ(share.status, 0) << share.err;
        EXPECT_TRUE(maps.has("case-1.png"));
    }
    // A calibration has no --out: the folders of its files are held.
    TempDir out;
    const HeldFolder other(out.path());
    const BatchResult calibrate = runRadonModel(
        {"calibrate", "--test", (inputs / "test.csv").string(), "--save-case", (out / "c.json").string()});
    EXPECT_EQ(calibrate.status, 1);
    EXPECT_EQ(calibrate.err, "radon-model calibrate: the folder " + out.path().string() +
                                 " is in use by another radon-model run\n");
    EXPECT_FALSE(out.has("c.json"));
}

// Each output named here is an input or another output: refused before anything runs, every file
// as it was.
TEST(OutputFolders, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
    TempDir dir;
    const std::string d = dir.path().string() + "/";
    dir.put("case.json", kPitCase);
    dir.put("study.json", kTwoCaseStudy);
    dir.put("fan.csv", kFanCurve);
    dir.put("test.csv", kFieldTest);
    dir.put("contour.dat", "earlier\r\n");
    fs::create_directory(dir / "record");
    ASSERT_EQ(runRadonModel({"pit", "--out", (dir / "record").string()}).status, 0);
    fs::create_directory(dir / "shard");
    ASSERT_EQ(runRadonModel({"study", d + "study.json", "--out", d + "shard"}).status, 0);
    fs::create_symlink(dir / "case.json", dir / "link.png");
    const struct {
        std::vector<std::string> args;
        std::string said;  // the start of the message after "radon-model COMMAND: "
    } cases[] = {
        {{"pit", "--out", d, "--map", d + "contour.dat"},
         "--map " + d + "contour.dat: the same file as the model's"},
        {{"pit", "--out", d, "--map", d + "SUCTPIT.TMP"},
         "--map " + d + "SUCTPIT.TMP: the same file as the model's"},
        {{"mat", "--out", d, "--report", d + "pres.dat"},
         "--report " + d + "pres.dat: the same file as the model's"},
        {{"pit", "--out", d, "--map", d + "same", "--report", d + "same"},
         "--report " + d + "same: the same file as --map " + d + "same"},
        {{"run", d + "case.json", "--out", d, "--save-case", d + "case.json"},
         "--save-case " + d + "case.json: the same file as the case file"},
        {{"run", d + "case.json", "--out", d, "--map", d + "link.png"},
         "--map " + d + "link.png: the same file as the case file"},
        {{"pit", "--out", d, "--fan", d + "fan.csv", "--report", d + "fan.csv"},
         "--report " + d + "fan.csv: the same file as --fan"},
        {{"pit", "--from", d + "record/suctpit.tmp", "--out", d + "record"},
         "the model's suctpit.tmp in --out " + d + "record: the same file as --from"},
        {{"study", d + "study.json", "--out", d + "shard", "--report", d + "shard/study.json"},
         "--report " + d + "shard/study.json: the same file as the table"},
        {{"study", d + "shard/study.json", "--out", d + "shard"},
         "the table " + d + "shard/study.json: the same file as the study file"},
        {{"merge", d + "shard/study.json", "--out", d + "shard"},
         "the table " + d + "shard/study.json: the same file as the table"},
        {{"calibrate", "--test", d + "test.csv", "--save-case", d + "test.csv"},
         "--save-case " + d + "test.csv: the same file as --test"},
        {{"calibrate", "--test", d + "test.csv", "--design", d + "case.json", "--save-case", d + "case.json"},
         "--save-case " + d + "case.json: the same file as --design"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.said);
        const auto before = everything(dir);
        const BatchResult run = runRadonModel(c.args);
        EXPECT_EQ(run.status, 1);
        const std::string prefix = "radon-model " + c.args[0] + ": ";
        EXPECT_EQ(run.err.rfind(prefix + c.said, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find("; nothing run\n"), run.err.size() - 14) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(everything(dir), before);
    }
}

// An output that cannot be written is found before the run, or when it is put in place, and then
// no output is written at all: the model's files, the map, the saved case and the tables stay as
// they were.
TEST(OutputFolders, EveryOutputIsWrittenOrNone) {
    TempDir dir;
    const std::string d = dir.path().string() + "/";
    dir.put("case.json", kPitCase);
    dir.put("study.json", kTwoCaseStudy);
    dir.put("test.csv", kFieldTest);
    fs::create_directory(dir / "a-folder");
    const auto aRun = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--out", d + "out"});
        return args;
    };
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {aRun({"pit", "--map", d + "out/m.png", "--report", d + "a-folder"}),
         "--report " + d + "a-folder: is a directory"},
        {aRun({"mat", "--report", d + "missing/r.html"}),
         "--report " + d + "missing/r.html: no such directory"},
        {aRun({"run", d + "case.json", "--map", d + "out/m.png", "--save-case", d + "missing/c.json"}),
         "--save-case " + d + "missing/c.json: no such directory"},
        {aRun({"pit", "--fan", d + "missing.csv", "--save-case", d + "a-folder"}),
         "--save-case " + d + "a-folder: is a directory"},
        {aRun({"study", d + "study.json", "--report", d + "a-folder"}),
         "--report " + d + "a-folder: is a directory"},
        {aRun({"study", d + "study.json", "--maps", d + "missing"}),
         "--maps " + d + "missing: no such directory"},
        {{"calibrate", "--test", d + "test.csv", "--save-case", d + "out/c.json", "--map", d + "out/m.png",
          "--report", d + "a-folder"},
         "--report " + d + "a-folder: is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        for (const char* name : {"contour.dat", "SUCTPIT.TMP", "PRES.DAT", "OUTP.TMP", "MATDIM.TMP",
                                 "study.json", "study.csv", "m.png"})
            dir.put(std::string("out/") + name, "earlier\r\n");
        const auto before = everything(dir);
        const BatchResult run = runRadonModel(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("radon-model " + c.args[0] + ": " + c.said, 0), 0u) << run.err;
        EXPECT_EQ(everything(dir), before);
    }
    // Found only when the files are put in place (OUTP.TMP is a folder): the report is not left
    // beside the model's files put back.
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out" / "OUTP.TMP");
    const BatchResult late =
        runRadonModel(aRun({"mat", "--report", d + "r.html", "--save-case", d + "c.json"}));
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.err.find("; no files written"), std::string::npos) << late.err;
    EXPECT_FALSE(dir.has("r.html"));
    EXPECT_FALSE(dir.has("c.json"));
    EXPECT_EQ(namesIn(dir),
              (std::vector<std::string>{"a-folder", "case.json", "out", "study.json", "test.csv"}));
    // A run the model refuses saves no case either.
    const BatchResult refused = runRadonModel(
        {"pit", "--pit", "0,0,400", "--save-case", d + "refused.json", "--out", d + "a-folder"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("refused: "), std::string::npos) << refused.err;
    EXPECT_FALSE(dir.has("refused.json"));
}

// A hole name that is no UTF-8 is printed with its bytes replaced, and the calibration's files are
// written, every one of them.
TEST(OutputFolders, ACalibrationWithANameThatIsNoUtf8WritesEveryFile) {
    TempDir dir;
    dir.put("test.csv", std::string(kFieldTest) + "H\xff\xfe,40,40,1.5\n");
    const BatchResult run =
        runRadonModel({"calibrate", "--test", (dir / "test.csv").string(), "--json", "--save-case",
                       (dir / "c.json").string(), "--map", (dir / "m.png").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("H\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos) << run.out;
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"c.json", "m.png", "test.csv"}));
}

// A link planted at a case's folder name (or a file there) is never written through: that case
// fails, the others run, and the study says so.
TEST(StudyCaseFolders, APlantedLinkIsNeverFollowed) {
    TempDir dir, out, files, victim;
    dir.put("study.json", kTwoCaseStudy);
    fs::create_directory_symlink(victim.path(), files / "case-1");
    const BatchResult study = runRadonModel({"study", (dir / "study.json").string(), "--out",
                                             out.path().string(), "--files", files.path().string()});
    EXPECT_EQ(study.status, 1);
    EXPECT_TRUE(namesIn(victim).empty()) << "nothing written through the link";
    const CaseJson table = CaseJson::parse(out.read("study.json"));
    EXPECT_EQ(table["rows"][0]["status"], "failed");
    EXPECT_NE(table["rows"][0]["reason"].get<std::string>().find("a link"), std::string::npos);
    EXPECT_EQ(table["rows"][1]["status"], "done");
    EXPECT_FALSE(table["complete"].get<bool>());
    EXPECT_EQ(study.out.substr(0, study.out.find('\n')), "cases        2 of 2 (1 done, 0 refused, 1 failed)");
    EXPECT_TRUE(fs::exists(files / "case-2" / "contour.dat"));

    // The folders of an earlier run of the study are this user's own: the study runs into them again.
    fs::remove(files / "case-1");
    ASSERT_EQ(runRadonModel({"study", (dir / "study.json").string(), "--out", out.path().string(), "--files",
                             files.path().string()})
                  .status,
              0);
    const BatchResult again = runRadonModel({"study", (dir / "study.json").string(), "--out",
                                             out.path().string(), "--files", files.path().string()});
    EXPECT_EQ(again.status, 0) << again.err;
}

// A case whose file cannot be put in place (its map's name is a folder) failed: it is no refusal
// of its inputs, and the study does not end as done.
TEST(StudyRows, AFileNotWrittenIsAFailureNotARefusal) {
    TempDir dir, out, maps;
    dir.put("study.json", kTwoCaseStudy);
    fs::create_directory(maps / "case-2.png");
    const BatchResult study = runRadonModel({"study", (dir / "study.json").string(), "--out",
                                             out.path().string(), "--maps", maps.path().string(), "--json"});
    EXPECT_EQ(study.status, 1);
    const CaseJson table = CaseJson::parse(out.read("study.json"));
    EXPECT_EQ(table["rows"][0]["status"], "done");
    EXPECT_EQ(table["rows"][1]["status"], "failed");
    EXPECT_NE(table["rows"][1]["reason"].get<std::string>().find("case-2.png"), std::string::npos)
        << table["rows"][1]["reason"];
    EXPECT_TRUE(table["rows"][1]["efficiency_pct"].is_null());
    EXPECT_FALSE(table["complete"].get<bool>());
    const CaseJson summary = CaseJson::parse(study.out);
    EXPECT_EQ(summary.value("failed", -1), 1);
    EXPECT_EQ(summary.value("refused", -1), 0);
    EXPECT_NE(out.read("study.csv").find(",failed,"), std::string::npos);
}

// Whatever a case's run throws (no memory, say) is that case's failure.
TEST(StudyRows, ACaseThatThrowsFailed) {
    Study study;
    study.inputs = {"n"};
    for (int i = 1; i <= 3; ++i) study.cases.push_back({{"n", i}});
    std::ostringstream err;
    const std::vector<CaseJson> rows = runStudyCases(study, StudyOptions{},
                                                     [](const StudyCase& c, long long number) {
                                                         if (number == 2) throw std::bad_alloc();
                                                         return notRunRow(c, number);
                                                     },
                                                     err, {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["status"], "failed");
    EXPECT_NE(rows[1]["reason"].get<std::string>().find("bad_alloc"), std::string::npos);
    const CaseJson table = studyTable("x", CaseJson::object(), 3, 1, 1, study.inputs, rows);
    EXPECT_FALSE(table["complete"].get<bool>());
}

// A folder nobody may write into is found before the first case, not after all of them. Root
// writes into read-only folders, so as root a folder of /proc stands in: no file can be made there.
TEST(OutputFolders, AFolderThatTakesNoFileIsFoundBeforeTheFirstCase) {
    const bool root = ::geteuid() == 0;
    TempDir dir, out, maps;
    dir.put("study.json", kTwoCaseStudy);
    for (const char* option : {"--out", "--maps"}) {
        const bool outIsShut = std::string(option) == "--out";
        TempDir& shut = outIsShut ? out : maps;
        const std::string shutPath = root ? "/proc/self/fdinfo" : shut.path().string();
        if (!root) ::chmod(shut.path().c_str(), 0555);
        const BatchResult study = runRadonModel({"study", (dir / "study.json").string(), "--out",
                                                 outIsShut ? shutPath : out.path().string(), "--maps",
                                                 outIsShut ? maps.path().string() : shutPath});
        if (!root) ::chmod(shut.path().c_str(), 0755);
        EXPECT_EQ(study.status, 1);
        EXPECT_EQ(study.err.rfind(std::string("radon-model study: ") + option + " " + shutPath +
                                      ": files cannot be written there",
                                  0),
                  0u)
            << study.err;
        EXPECT_TRUE(namesIn(out).empty());
        EXPECT_TRUE(namesIn(maps).empty());
    }
}

// Ctrl+C once every case of the share has finished (here a share without cases) stops nothing:
// the table is complete and the study is done.
TEST(StudyRows, AStopAfterTheLastCaseKeepsACompleteTable) {
    TempDir dir, out;
    dir.put("study.json", R"({"base": {"model": "pit"}, "cases": [{"pits[0].suction_pa": 300}]})");
    std::atomic<bool> cancel{true};
    const BatchResult study = runRadonModel(
        {"study", (dir / "study.json").string(), "--shard", "1/2", "--out", out.path().string()},
        {false, &cancel});
    EXPECT_EQ(study.status, 0) << study.err;
    EXPECT_EQ(study.err, "");
    EXPECT_TRUE(CaseJson::parse(out.read("study.json"))["complete"].get<bool>());
}

// The stop message of a study names the signal that stopped it.
TEST(StudyRows, TheStopMessageNamesTheSignal) {
    for (const auto& [signal, said, status] :
         {std::tuple{SIGTERM, "stopped by SIGTERM", 143}, std::tuple{SIGHUP, "stopped by SIGHUP", 129}}) {
        TempDir dir, out, logs;
        dir.put("study.json", R"({"base": {"model": "pit"},
            "vary": {"pits[0].suction_pa": {"from": 1, "to": 600, "step": 1}}})");
        const std::string errFile = (logs / "err").string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string study = (dir / "study.json").string(), where = out.path().string();
            if (!std::freopen(errFile.c_str(), "w", stderr)) ::_exit(126);
            ::execl(RADON_MODEL_PROGRAM, RADON_MODEL_PROGRAM, "study", study.c_str(), "--jobs", "2", "--out",
                    where.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the study holds its folder it has begun.
        const auto started = std::chrono::steady_clock::now();
        while (!out.has(".radon-model.lock") &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(::kill(child, signal), 0);
        int exit = 0;
        ASSERT_EQ(::waitpid(child, &exit, 0), child);
        ASSERT_TRUE(WIFEXITED(exit));
        EXPECT_EQ(WEXITSTATUS(exit), status);
        EXPECT_NE(logs.read("err").find(std::string(said) + "; the table keeps the cases finished"),
                  std::string::npos)
            << logs.read("err");
    }
}

// Starts radon-model with the arguments (no core file) and returns its pid.
pid_t startRadonModel(const std::vector<std::string>& args) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // A sanitizer's runtime would take the fatal signals for itself: the program's handlers are
    // what is tested.
    const char* earlier = std::getenv("ASAN_OPTIONS");
    const std::string asan =
        std::string(earlier ? earlier : "") + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
    ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(RADON_MODEL_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stderr);
    ::execv(RADON_MODEL_PROGRAM, argv.data());
    ::_exit(127);
}

// Waits until the folder has an entry whose name starts with the text (a slow build may take a
// while to start).
bool appears(const fs::path& folder, const std::string& start) {
    const auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - since < std::chrono::seconds(20)) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().filename().string().rfind(start, 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

const std::vector<std::string> kLongMatRun{"mat", "--length", "200", "--width", "200", "--large"};

// A fatal signal in the middle of a run (a fault, an abort): the scratch directory and the lock
// file are removed, then the program ends by the signal as it would have.
TEST(CrashCleanup, AFatalSignalRemovesTheScratchDirectory) {
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        std::vector<std::string> args = kLongMatRun;
        args.insert(args.end(), {"--out", dir.path().string()});
        const pid_t child = startRadonModel(args);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(appears(dir.path(), ".radon-model-" + std::to_string(child) + "-"));
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "it ends by the signal";
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(namesIn(dir).empty()) << ::testing::PrintToString(namesIn(dir));
    }
}

// An exception nobody catches ends the program through std::terminate: the registered folders go
// first. (A child of the test, which ends as the program would.)
TEST(CrashCleanup, AnUncaughtExceptionRemovesTheScratchDirectory) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        installCrashCleanup();
        const ScratchDirectory scratch;
        std::ofstream(scratch.path() / "contour.dat") << "a case's file\n";
        const std::string path = scratch.path().string() + "\n";
        if (::write(pipeEnds[1], path.data(), path.size()) != static_cast<ssize_t>(path.size())) ::_exit(126);
        std::thread([] { throw std::runtime_error("not caught"); }).join();
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string path;
    char c = 0;
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') path += c;
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT) << "it ends as std::terminate ends it";
    EXPECT_FALSE(fs::exists(path)) << path;
}

// The pid of a process that has ended.
pid_t aGoneProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// What writers that are gone left in a folder is removed by the next run there; what a writer at
// work (or an interactive program) has there, and what a planted link points at, stays.
TEST(CrashCleanup, TheNextRunRemovesTheLeftoversOfWritersThatAreGone) {
    TempDir out, victim;
    victim.put("precious", "keep me");
    const std::string gone = writerTagOf(aGoneProcess()), living = writerTagOf(::getppid());
    const std::string goneElsewhere = "radon-model-" + std::to_string(aGoneProcess()) + "-elsewhere0machine";
    const std::vector<std::string> leftovers{".study.json." + gone + ".AbCdEfGhIjKl.part",
                                             "..m.png." + gone + ".AbCdEfGhIjKl.part.MnOpQrStUvWx.part"};
    // A writer of another machine may be at work in a folder the machines share.
    const std::vector<std::string> kept{".study.json." + living + ".AbCdEfGhIjKl.part",
                                        ".study.json." + goneElsewhere + ".AbCdEfGhIjKl.part",
                                        "." + goneElsewhere + "-a1B2c3",
                                        ".contour.dat.AbCdEfGhIjKl.part",
                                        "." + living + "-a1B2c3",
                                        "notes." + gone + ".part"};
    for (const std::string& name : leftovers) out.put(name, std::string(1000, 'x'));
    fs::create_directory(out / ("." + gone + "-a1B2c3"));
    out.put("." + gone + "-a1B2c3/CONTOUR.DAT", "half\r\n");
    for (const std::string& name : kept) out.put(name, "kept");
    fs::create_directory_symlink(victim.path(), out / ("." + gone + "-zZ9yY8"));
    const BatchResult run = runRadonModel({"pit", "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"contour.dat", "suctpit.tmp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(out), expected);
    EXPECT_EQ(victim.read("precious"), "keep me");
}

// kill -9 leaves a run's scratch directory (in --out, or in /dev/shm for the runs of a fan's
// line) and its lock file; the next run in that folder removes them.
TEST(CrashCleanup, TheLeftoversOfAKilledRunGoWithTheNextRun) {
    TempDir dir, fans;
    fans.put("fan.csv", kFanCurve);
    const fs::path shm = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    for (const bool withFan : {false, true}) {
        SCOPED_TRACE(withFan);
        std::vector<std::string> args = kLongMatRun;
        args.insert(args.end(), {"--out", dir.path().string()});
        if (withFan) args.insert(args.end(), {"--fan", (fans / "fan.csv").string()});
        const pid_t child = startRadonModel(args);
        ASSERT_GT(child, 0);
        const std::string scratch = "radon-model-" + std::to_string(child) + "-";
        ASSERT_TRUE(withFan ? appears(shm, scratch) : appears(dir.path(), "." + scratch));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(dir.has(".radon-model.lock"));
        std::vector<std::string> next{"mat", "--out", dir.path().string()};
        if (withFan) next.insert(next.end(), {"--fan", (fans / "fan.csv").string()});
        ASSERT_EQ(runRadonModel(next).status, 0);
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"MATDIM.TMP", "OUTP.TMP", "PRES.DAT"}));
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(shm, error))
            EXPECT_NE(entry.path().filename().string().rfind(scratch, 0), 0u) << entry.path();
    }
}

}  // namespace
}  // namespace radon
