/*
 * Runs a study's cases on several threads and writes the results as one table, or joins the tables
 * of several shares into one. The study command reads and checks its input, builds a runner that
 * turns one case into one row, and hands it to a pool of workers that take cases from a shared
 * counter. A case that goes wrong becomes a row with a reason, so the other cases go on. Both
 * commands stage their files first and commit them together, and print the summary after that.
 */
#include "batch/study_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "batch/case_run.h"
#include "batch/digest.h"
#include "batch/fan_run.h"
#include "batch/memory_budget.h"
#include "batch/memory_limit.h"
#include "batch/run_output.h"
#include "batch/scratch_directory.h"
#include "batch/stop_signals.h"
#include "batch/study_progress.h"
#include "batch/study_table.h"
#include "solver/relaxation_threads.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

// Without a number of jobs the cores decide, and hardware_concurrency may return 0, hence the 1.
// The result is at least 1 even for a share without cases, and otherwise no more than the cases: 8
// jobs asked for 3 cases come down to 3.
int jobsFor(const StudyOptions& options, long long cases) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const long long jobs = std::min(options.jobs > 0 ? options.jobs : cores, kMostStudyJobs);
    return static_cast<int>(std::max(1LL, std::min(jobs, cases)));
}

// "case-007" of 240 cases: the names sort in case order.
std::string caseName(long long number, long long cases) {
    std::string digits = std::to_string(number);
    const std::size_t width = std::to_string(cases).size();
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return "case-" + digits;
}

// An option that was not given passes, so callers need not ask first. A path that cannot be looked
// at is reported in the same way as one that does not exist.
bool isDirectory(const std::optional<std::string>& dir, const char* option, std::string& problem) {
    std::error_code error;
    if (!dir || fs::is_directory(*dir, error)) return true;
    problem = std::string(option) + " " + *dir + ": no such directory";
    return false;
}

// What the table carries of the run besides its cases: the study file's bytes, the base case's
// solver, the fan curve and the target.
StudyRunOptions runOptionsOf(const Study& study, const ParsedCommandLine& parsed,
                             const std::optional<FanCurve>& fan) {
    StudyRunOptions options;
    options.studySha256 = study.fileSha256;
    if (!study.baseSolver.empty()) options.solver = study.baseSolver;
    if (fan) {
        // The file name is kept without its folder, so shares run from different folders can still
        // be merged; the digest tells whether the curve is the same.
        options.fanFile = fs::path(*parsed.request.fanCurve).filename().string();
        options.fanSha256 = fan->sha256;
    }
    if (parsed.study.target) options.targetPct = parsed.study.target->exact;
    if (parsed.request.criterionPa) options.criterionPa = parsed.request.criterionPa->exact;
    return options;
}

// The folder of a case's files: made now, or one of this user's folders that is there already (a
// study run again); never a link or anything else planted at its name, which would take the
// case's files elsewhere. False, with the reason.
bool makeCaseFolder(const fs::path& folder, std::string& problem) {
    // Making the folder first and looking afterwards leaves no gap between a check and the making
    // in which something else could take the name.
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) {
        problem = folder.string() + ": cannot be made (" + std::strerror(errno) + ")";
        return false;
    }
    // lstat looks at the link itself where stat would follow it. The owner is compared with the
    // effective user, as whom this process makes its files. The structure starts zeroed, so the
    // message below can read the mode even if lstat failed.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        problem = folder.string() + ": is there already and is not a folder of this user's (" +
                  (S_ISLNK(status.st_mode) ? "a link" : "another file") +
                  "); the case's files are not written";
        return false;
    }
    return true;
}

// The table's line of the summary: its files, and what an incomplete one lacks.
std::string tableLine(const std::string& outDir, const CaseJson& table, const std::string& missing) {
    const fs::path dir(outDir);
    std::string line = "table        " + (dir / "study.csv").string() + ", " + (dir / "study.json").string();
    // What is missing is added when the caller can name it; an incomplete table is called
    // incomplete either way.
    if (!table.at("complete").get<bool>()) line += ", incomplete" + (missing.empty() ? "" : ": " + missing);
    return line + "\n";
}

// A directory removed when the object goes (none for an empty path).
struct RemovedAfterward {
    fs::path path;
    ~RemovedAfterward() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

}  // namespace

// Each share ends where the next begins, so no case is lost or run twice. For 10 cases in 3 shares
// the bounds are 0 to 3, 3 to 6 and 6 to 10; the first bound is left out when counted from 1, so
// share 2 has cases 4 to 6. Multiplying before dividing spreads the remainder. The caller makes
// sure that shards is at least 1.
std::pair<long long, long long> shardCases(long long cases, int shard, int shards) {
    return {(shard - 1) * cases / shards, shard * cases / shards};
}

// Reads nothing but the case's changes, so a StudyCase without its JSON will do.
CaseJson notRunRow(const StudyCase& c, long long number) {
    StudyRowFacts facts;
    facts.number = number;
    facts.inputs = c.changes;
    facts.status = "not run";
    return studyRow(facts);
}

// Returns one row for each case of the share, in case order, whatever order they finish in. The
// calling thread does not run cases unless no worker could be made; it waits, draws the progress
// and joins the workers. The runner is called from several threads at once and must allow for
// that.
std::vector<CaseJson> runStudyCases(const Study& study, const StudyOptions& options,
                                    const StudyCaseRunner& runner, std::ostream& err,
                                    const BatchSession& session) {
    const long long cases = static_cast<long long>(study.cases.size());
    const auto [first, last] = shardCases(cases, options.shard, options.shards);
    const long long count = last - first;
    // One slot per case of the share, empty until the case has its row. The size is fixed before
    // the workers start, so no slot moves while they run.
    std::vector<std::optional<CaseJson>> rows(static_cast<std::size_t>(count));
    std::atomic<long long> next{first};
    std::mutex mutex;
    std::condition_variable changed;
    long long finished = 0;
    int workersLeft = 0;
    // Asked before a case is taken, so a stop keeps new cases from starting; a case under way has
    // to notice the stop in its runner.
    const auto stopped = [&session] { return session.cancel != nullptr && session.cancel->load(); };
    StudyProgress progress(err, session.showProgress, count);

    // alone: the calling thread works, and shows the progress after each case.
    const auto work = [&](bool alone) {
        for (;;) {
            if (stopped()) break;
            // Each worker gets a different case without the lock. Near the end the counter runs
            // past last, once for each worker that finds nothing left, so it is not a count of
            // cases taken.
            const long long at = next.fetch_add(1);
            if (at >= last) break;
            // operator[] returns the case by value; binding it to a const reference keeps it alive
            // until the end of this turn of the loop. The index is 0-based, the case number in the
            // table is one more.
            const StudyCase& c = study.cases[static_cast<std::size_t>(at)];
            CaseJson row;
            // Whatever went wrong (no memory, say) is this case's failure, not the study's end.
            const auto failedRow = [&](const std::string& why) {
                StudyRowFacts facts;
                facts.number = at + 1;
                facts.inputs = c.changes;
                facts.status = "failed";
                facts.reason = "the case could not be run: " + why;
                return studyRow(facts);
            };
            // An exception that left a worker's function would end the whole program.
            try {
                row = runner(c, at + 1);
            } catch (const std::exception& error) {
                row = failedRow(error.what());
            } catch (...) {
                row = failedRow("an unknown error");
            }
            std::unique_lock<std::mutex> lock(mutex);
            rows[static_cast<std::size_t>(at - first)] = std::move(row);
            ++finished;
            changed.notify_one();
            // In this mode nobody else is there to draw the bar. The lock is let go first, as
            // writing to a terminal can be slow.
            if (alone) {
                const long long done = finished;
                lock.unlock();
                progress.update(done);
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        // Reached by every way out of the loop. The waiting thread goes on to join once this count
        // is zero.
        --workersLeft;
        changed.notify_one();
    };
    // As many workers as the system makes, up to the jobs; without any the calling thread works.
    const int jobs = jobsFor(options, count);
    std::vector<std::thread> workers;
    std::string notMade;
    while (static_cast<int>(workers.size()) < jobs) {
        // The worker is counted before it starts and under the lock, so it cannot take itself off
        // the count first. If the thread cannot be made, the count is put back and those already
        // running carry on.
        std::lock_guard<std::mutex> lock(mutex);
        ++workersLeft;
        try {
            workers.push_back(session.startThread ? session.startThread([&work] { work(false); })
                                                  : std::thread([&work] { work(false); }));
        } catch (const std::system_error& error) {
            --workersLeft;
            notMade = error.what();
            break;
        }
    }
    if (!notMade.empty())
        err << "radon-model study: " << workers.size() << " of " << jobs
            << " cases at a time: no more threads could be made (" << notMade << ")\n";
    if (workers.empty()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // work takes itself off the count at its end, so the calling thread must be counted
            // like a worker.
            ++workersLeft;
        }
        work(true);
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The wait ends after 200 ms even if no case has finished, so the time left is worked out
        // afresh during long cases. Waking early does no harm, since the loop asks for the count
        // again. The bar is drawn without the lock so that workers are not held up.
        while (workersLeft > 0) {
            changed.wait_for(lock, std::chrono::milliseconds(200));
            const long long done = finished;
            lock.unlock();
            progress.update(done);
            lock.lock();
        }
    }
    progress.finish();
    // The bar is gone by now. Each thread must be joined before the vector goes, as destroying a
    // joinable std::thread ends the program.
    for (std::thread& worker : workers) worker.join();

    std::vector<CaseJson> ordered;
    // A slot still empty is a case never taken because of a stop. Its row needs just the changes,
    // so changesAt spares making the case's whole JSON.
    for (long long at = first; at < last; ++at) {
        std::optional<CaseJson>& row = rows[static_cast<std::size_t>(at - first)];
        ordered.push_back(
            row ? std::move(*row)
                : notRunRow({study.cases.changesAt(static_cast<std::size_t>(at)), {}, {}}, at + 1));
    }
    return ordered;
}

// Everything that can be refused early (the study, the folders, the fan curve) is checked before
// the first case runs. Rows that failed do not keep the table from being written; they show in the
// exit code.
int runStudyCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
                    const BatchSession& session, const StudyOutputs& outputs) {
    const auto fail = [&err](const std::string& problem) {
        err << "radon-model study: " << problem << "\n";
        return kExitRefused;
    };
    const StudyOptions& options = parsed.study;
    const BatchRequest& request = parsed.request;
    std::string problem;
    Study study;
    if (!readStudyFile(parsed.files[0], study, problem)) return fail(problem);
    if (!isDirectory(request.outDir, "--out", problem) || !isDirectory(options.mapsDir, "--maps", problem) ||
        !isDirectory(options.filesDir, "--files", problem))
        return fail(problem);
    // Must outlive the runner, which puts the folders of cases and the files of the fan's runs in
    // it.
    const ScratchDirectory scratch;
    if (scratch.path().empty()) return fail("no directory for the files of the cases can be made");
    std::optional<FanCurve> fan;
    if (request.fanCurve) {
        fan.emplace();
        if (!readFanCurve(*request.fanCurve, *fan, problem)) return fail("--fan " + problem);
    }
    const CaseJson run = studyRunJson(runOptionsOf(study, parsed, fan));

    const long long cases = static_cast<long long>(study.cases.size());
    const int jobs = jobsFor(options, cases);
    // Shared by all the workers, where most of what the runner uses belongs to one call. The
    // session's limit, when given, takes the place of the process's own.
    MemoryBudget budget((session.memoryLimit ? *session.memoryLimit : processMemoryLimit()).bytes);
    // Returns a row for every outcome it foresees; what is thrown is caught in runStudyCases. The
    // status starts as "refused", so the early returns below need to set no more than a reason.
    const StudyCaseRunner runner = [&](const StudyCase& c, long long number) {
        StudyRowFacts facts;
        facts.number = number;
        facts.inputs = c.changes;
        facts.status = "refused";
        BatchRequest caseRequest;
        if (!c.problem.empty()) {
            facts.reason = c.problem;
            return studyRow(facts);
        }
        if (std::string why; !caseToRequest(c.json, caseRequest, why)) {
            facts.reason = why;
            return studyRow(facts);
        }
        // The option's criterion over every case's own, as on a single run.
        if (request.criterionPa) caseRequest.criterionPa = request.criterionPa;
        // Numbered within the whole study, not the share, so shares that write to one folder do
        // not use the same names.
        const std::string name = caseName(number, cases);
        BatchSession caseSession;
        caseSession.cancel = session.cancel;
        caseSession.memoryLimit = session.memoryLimit;
        caseSession.keepDataFiles = options.filesDir.has_value();
        // A directory of the case's own (without --files, so that the cases side by side do not
        // all make and remove their files in one directory, which the system does one at a time).
        caseRequest.outDir =
            ((options.filesDir ? fs::path(*options.filesDir) : scratch.path()) / name).string();
        if (std::string why; !makeCaseFolder(caseRequest.outDir, why)) {
            facts.status = "failed";
            facts.reason = (options.filesDir ? "--files " : "") + why;
            return studyRow(facts);
        }
        // Set up once the folder is known to be this case's own, so that every return from here on
        // removes it. With --files the path is empty and the folder stays.
        const RemovedAfterward caseScratch{options.filesDir ? fs::path() : fs::path(caseRequest.outDir)};
        if (options.mapsDir) caseRequest.mapFile = (fs::path(*options.mapsDir) / (name + ".png")).string();
        std::string why;
        // A case whose facts cannot be settled is still run, asking for no memory; the reason in
        // its row is then the run's own message.
        const bool settled = caseFacts(caseRequest, facts.facts, why);
        // One case per core, unless the case is too large to share one.
        const bool ownThreads = jobs == 1 || (settled && facts.facts.cells >= kCaseCellsForOwnThreads);
        // Set anew for each case, because one worker runs many and the case before may have been
        // given a different limit.
        limitThreadsOfThisThread(ownThreads ? 0 : 1);
        // The cases side by side keep to the memory together; the share is held through the fan's runs.
        const MemoryBudget::Share share = budget.take(settled ? facts.facts.memoryBytes : 0, session.cancel);
        const CaseResult result = runCaseQuietly(caseRequest, caseSession);
        // A case stopped midway gets the same row as one never started, so a later run of the
        // share can supply it when the tables are merged.
        if (result.ending == RunEnding::Stopped) return notRunRow(c, number);
        if (result.ending == RunEnding::Done) {
            facts.status = "done";
            // A pointer to a local: it holds because studyRow is called before this function
            // returns.
            facts.result = &result;
        } else {
            facts.status = result.ending == RunEnding::Failed ? "failed" : "refused";
            facts.reason = result.message;
        }
        // A stop during the fan's runs gives up the finished case too, since its row would lack
        // the fan's columns.
        if (fan && result.ending == RunEnding::Done) {
            const FanCase fanCase = runFanCase(caseRequest, *fan, scratch.path().string(), caseSession);
            if (fanCase.slabRun.ending == RunEnding::Stopped ||
                (fanCase.operatingRunDone && fanCase.operatingRun.ending == RunEnding::Stopped))
                return notRunRow(c, number);
            // The fan's runs are of the case's inputs: one that failed is the case's failure.
            for (const CaseResult* run : {&fanCase.slabRun, &fanCase.operatingRun}) {
                if ((run == &fanCase.slabRun || fanCase.operatingRunDone) &&
                    run->ending == RunEnding::Failed) {
                    facts.status = "failed";
                    facts.result = nullptr;
                    facts.reason = "the fan's run: " + run->message;
                    return studyRow(facts);
                }
            }
            facts.fan = fanColumns(fanCase);
        }
        return studyRow(facts);
    };
    std::vector<CaseJson> rows = runStudyCases(study, options, runner, err, session);
    // Built from the share's rows but with the count of the whole study, which is what lets the
    // merge tell that two shares belong together.
    const CaseJson table = studyTable(study.fingerprint, run, cases, options.shard, options.shards,
                                      study.inputs, std::move(rows));
    const bool stopped = session.cancel != nullptr && session.cancel->load();
    const bool complete = table.at("complete").get<bool>();
    // The tables and the other outputs (the report) all together, or none of them. A stopped study
    // keeps its table without the other outputs, which would need runs after the stop.
    const fs::path dir(request.outDir);
    RunOutput output;
    if (!output.stageText(dir / "study.json", jsonOutput(table, 2) + "\n", problem) ||
        !output.stageText(dir / "study.csv", studyCsv(table), problem))
        return fail(problem + "; no files written");
    // The extra outputs are staged into the same RunOutput, so that one commit covers them and the
    // table. If they fail, the table is not written either.
    if (outputs && !stopped && !outputs(output, study, table, problem))
        return fail(problem + "; no files written");
    if (!output.commit({})) return fail(output.problem() + "; no files written");
    // A Ctrl+C after the last case has finished stops nothing: the table is whole.
    const bool interrupted = stopped && (!complete || static_cast<bool>(outputs));
    if (interrupted)
        err << "radon-model study: stopped by " << stopSignalName()
            << (complete ? "; the table is complete, the other outputs were not written\n"
                         : "; the table keeps the cases finished and is marked incomplete\n");
    out << (request.json ? studySummaryJson(table, options.target) : studySummaryText(table, options.target));
    if (!request.json) out << tableLine(request.outDir, table, studyMissingText(table));
    if (interrupted) return kExitInterrupted;
    // Refused rows do not count here: a case that cannot be run as given is a result of the study,
    // while one that failed makes the command report it.
    const bool anyFailed = std::any_of(table.at("rows").begin(), table.at("rows").end(),
                                       [](const CaseJson& row) { return row.at("status") == "failed"; });
    return anyFailed ? kExitRefused : kExitDone;
}

// Reads all the tables, merges them and writes the result as a study does. The output folder is
// checked after the merge, so a problem with the tables is reported first.
int runMergeCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err) {
    const auto fail = [&err](const std::string& problem) {
        err << "radon-model merge: " << problem << "\n";
        return kExitRefused;
    };
    std::string problem;
    std::vector<CaseJson> tables;
    for (const std::string& file : parsed.files) {
        std::optional<CaseJson> table = readJsonFile(file, problem);
        if (!table) return fail(problem);
        tables.push_back(std::move(*table));
    }
    CaseJson merged;
    if (!mergeStudyTables(tables, parsed.files, merged, problem)) return fail(problem);
    if (!isDirectory(parsed.request.outDir, "--out", problem)) return fail(problem);
    // Both tables, or neither.
    const fs::path dir(parsed.request.outDir);
    RunOutput output;
    if (!output.stageText(dir / "study.json", jsonOutput(merged, 2) + "\n", problem) ||
        !output.stageText(dir / "study.csv", studyCsv(merged), problem))
        return fail(problem + "; no files written");
    if (!output.commit({})) return fail(output.problem() + "; no files written");
    // The shares a table lacks are named, when every table is a share of one split.
    int shares = 0;
    std::vector<int> given;
    for (const CaseJson& table : tables) {
        // The shard can be split and read without checks because mergeStudyTables has already
        // refused any table whose shard is not K/N.
        const std::string shard = table["shard"];
        const int n = std::stoi(shard.substr(shard.find('/') + 1));
        // The value starts at 0, takes the first N, and falls to -1 for good once another N
        // differs: 3, 3 stays 3, but 3, 4, 4 ends at -1. The call below turns -1 into 1, so that
        // no shares are named for a mixture of splits.
        shares = shares == 0 || shares == n ? n : -1;
        given.push_back(std::stoi(shard.substr(0, shard.find('/'))));
    }
    out << (parsed.request.json ? studySummaryJson(merged, std::nullopt)
                                : studySummaryText(merged, std::nullopt) +
                                      tableLine(parsed.request.outDir, merged,
                                                studyMissingText(merged, std::max(shares, 1), given)));
    return kExitDone;
}

}  // namespace radon
