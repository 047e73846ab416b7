#include "batch/study_run.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "batch/case_run.h"
#include "batch/fan_run.h"
#include "batch/memory_budget.h"
#include "batch/memory_limit.h"
#include "batch/scratch_directory.h"
#include "batch/study_progress.h"
#include "batch/study_table.h"
#include "solver/relaxation_threads.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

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

bool isDirectory(const std::optional<std::string>& dir, const char* option, std::string& problem) {
    std::error_code error;
    if (!dir || fs::is_directory(*dir, error)) return true;
    problem = std::string(option) + " " + *dir + ": no such directory";
    return false;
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

std::pair<long long, long long> shardCases(long long cases, int shard, int shards) {
    return {(shard - 1) * cases / shards, shard * cases / shards};
}

CaseJson notRunRow(const StudyCase& c, long long number) {
    StudyRowFacts facts;
    facts.number = number;
    facts.inputs = c.changes;
    facts.status = "not run";
    return studyRow(facts);
}

std::vector<CaseJson> runStudyCases(const Study& study, const StudyOptions& options,
                                    const StudyCaseRunner& runner, std::ostream& err,
                                    const BatchSession& session) {
    const long long cases = static_cast<long long>(study.cases.size());
    const auto [first, last] = shardCases(cases, options.shard, options.shards);
    const long long count = last - first;
    std::vector<std::optional<CaseJson>> rows(static_cast<std::size_t>(count));
    std::atomic<long long> next{first};
    std::mutex mutex;
    std::condition_variable changed;
    long long finished = 0;
    int workersLeft = 0;
    const auto stopped = [&session] { return session.cancel != nullptr && session.cancel->load(); };
    StudyProgress progress(err, session.showProgress, count);

    // alone: the calling thread works, and shows the progress after each case.
    const auto work = [&](bool alone) {
        for (;;) {
            if (stopped()) break;
            const long long at = next.fetch_add(1);
            if (at >= last) break;
            const StudyCase& c = study.cases[static_cast<std::size_t>(at)];
            CaseJson row;
            try {
                row = runner(c, at + 1);
            } catch (const std::exception& error) {
                StudyRowFacts facts;
                facts.number = at + 1;
                facts.inputs = c.changes;
                facts.status = "refused";
                facts.reason = std::string("the case could not be run: ") + error.what();
                row = studyRow(facts);
            }
            std::unique_lock<std::mutex> lock(mutex);
            rows[static_cast<std::size_t>(at - first)] = std::move(row);
            ++finished;
            changed.notify_one();
            if (alone) {
                const long long done = finished;
                lock.unlock();
                progress.update(done);
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        --workersLeft;
        changed.notify_one();
    };
    // As many workers as the system makes, up to the jobs; without any the calling thread works.
    const int jobs = jobsFor(options, count);
    std::vector<std::thread> workers;
    std::string notMade;
    while (static_cast<int>(workers.size()) < jobs) {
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
            ++workersLeft;
        }
        work(true);
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (workersLeft > 0) {
            changed.wait_for(lock, std::chrono::milliseconds(200));
            const long long done = finished;
            lock.unlock();
            progress.update(done);
            lock.lock();
        }
    }
    progress.finish();
    for (std::thread& worker : workers) worker.join();

    std::vector<CaseJson> ordered;
    for (long long at = first; at < last; ++at) {
        std::optional<CaseJson>& row = rows[static_cast<std::size_t>(at - first)];
        ordered.push_back(
            row ? std::move(*row)
                : notRunRow({study.cases.changesAt(static_cast<std::size_t>(at)), {}, {}}, at + 1));
    }
    return ordered;
}

int runStudyCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
                    const BatchSession& session) {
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
    const ScratchDirectory scratch;
    if (scratch.path().empty()) return fail("no directory for the files of the cases can be made");
    std::optional<FanCurve> fan;
    if (request.fanCurve) {
        fan.emplace();
        if (!readFanCurve(*request.fanCurve, *fan, problem)) return fail("--fan " + problem);
    }

    const long long cases = static_cast<long long>(study.cases.size());
    const int jobs = jobsFor(options, cases);
    MemoryBudget budget((session.memoryLimit ? *session.memoryLimit : processMemoryLimit()).bytes);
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
        const std::string name = caseName(number, cases);
        BatchSession caseSession;
        caseSession.cancel = session.cancel;
        caseSession.memoryLimit = session.memoryLimit;
        caseSession.keepDataFiles = options.filesDir.has_value();
        if (options.filesDir) {
            caseRequest.outDir = (fs::path(*options.filesDir) / name).string();
            fs::create_directories(caseRequest.outDir);
        } else {
            // A directory of the case's own, so that the cases side by side do not all make and
            // remove their files in one directory (which the system does one at a time).
            caseRequest.outDir = (scratch.path() / name).string();
            fs::create_directory(caseRequest.outDir);
        }
        const RemovedAfterward caseScratch{options.filesDir ? fs::path() : fs::path(caseRequest.outDir)};
        if (options.mapsDir) caseRequest.mapFile = (fs::path(*options.mapsDir) / (name + ".png")).string();
        std::string why;
        const bool settled = caseFacts(caseRequest, facts.facts, why);
        // One case per core, unless the case is too large to share one.
        const bool ownThreads = jobs == 1 || (settled && facts.facts.cells >= kCaseCellsForOwnThreads);
        limitThreadsOfThisThread(ownThreads ? 0 : 1);
        // The cases side by side keep to the memory together; the share is held through the fan's runs.
        const MemoryBudget::Share share = budget.take(settled ? facts.facts.memoryBytes : 0, session.cancel);
        const CaseResult result = runCaseQuietly(caseRequest, caseSession);
        if (result.status == kExitInterrupted) return notRunRow(c, number);
        if (result.status == kExitDone) {
            facts.status = "done";
            facts.result = &result;
        } else {
            facts.reason = result.message;
        }
        if (fan && result.status == kExitDone) {
            const FanCase fanCase = runFanCase(caseRequest, *fan, scratch.path().string(), caseSession);
            if (fanCase.slabRun.status == kExitInterrupted || fanCase.operatingRun.status == kExitInterrupted)
                return notRunRow(c, number);
            facts.fan = fanColumns(fanCase);
        }
        return studyRow(facts);
    };
    std::vector<CaseJson> rows = runStudyCases(study, options, runner, err, session);
    const CaseJson table =
        studyTable(study.fingerprint, cases, options.shard, options.shards, study.inputs, std::move(rows));
    if (!writeStudyTables(request.outDir, table, problem)) return fail(problem);
    const bool stopped = session.cancel != nullptr && session.cancel->load();
    if (stopped)
        err << "radon-model study: stopped by Ctrl+C; the table keeps the cases finished and is marked "
               "incomplete\n";
    out << (request.json ? studySummaryJson(table, options.target) : studySummaryText(table, options.target));
    if (!request.json) {
        const fs::path dir(request.outDir);
        out << "table        " << (dir / "study.csv").string() << ", " << (dir / "study.json").string()
            << "\n";
    }
    return stopped ? kExitInterrupted : kExitDone;
}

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
    if (!mergeStudyTables(tables, merged, problem)) return fail(problem);
    if (!isDirectory(parsed.request.outDir, "--out", problem)) return fail(problem);
    if (!writeStudyTables(parsed.request.outDir, merged, problem)) return fail(problem);
    out << (parsed.request.json ? studySummaryJson(merged, std::nullopt)
                                : studySummaryText(merged, std::nullopt));
    return kExitDone;
}

}  // namespace radon
