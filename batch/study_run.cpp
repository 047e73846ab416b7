#include "batch/study_run.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "batch/case_run.h"
#include "batch/digest.h"
#include "batch/fan_run.h"
#include "batch/scratch_directory.h"
#include "batch/study_progress.h"
#include "batch/study_table.h"
#include "solver/relaxation_threads.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

int jobsFor(const StudyOptions& options, long long cases) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const long long jobs = options.jobs > 0 ? options.jobs : cores;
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

// What the table carries of the run besides its cases: the study file's bytes, the base case's
// solver, the fan curve and the target.
StudyRunOptions runOptionsOf(const CaseJson& studyJson, const std::string& studyText,
                             const ParsedCommandLine& parsed, const std::optional<FanCurve>& fan) {
    StudyRunOptions options;
    options.studySha256 = sha256Hex(studyText);
    const CaseJson& base = studyJson["base"];
    if (base.contains("solver") && base["solver"].is_string())
        options.solver = base["solver"].get<std::string>();
    if (fan) {
        options.fanFile = fs::path(*parsed.request.fanCurve).filename().string();
        options.fanSha256 = fan->sha256;
    }
    if (parsed.study.target) options.targetPct = parsed.study.target->exact;
    return options;
}

// The table's line of the summary: its files, and what an incomplete one lacks.
std::string tableLine(const std::string& outDir, const CaseJson& table, const std::string& missing) {
    const fs::path dir(outDir);
    std::string line = "table        " + (dir / "study.csv").string() + ", " + (dir / "study.json").string();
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
    int workersLeft = jobsFor(options, count);
    const auto stopped = [&session] { return session.cancel != nullptr && session.cancel->load(); };

    const auto work = [&] {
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
            std::lock_guard<std::mutex> lock(mutex);
            rows[static_cast<std::size_t>(at - first)] = std::move(row);
            ++finished;
            changed.notify_one();
        }
        std::lock_guard<std::mutex> lock(mutex);
        --workersLeft;
        changed.notify_one();
    };
    std::vector<std::thread> workers;
    for (int j = workersLeft; j > 0; --j) workers.emplace_back(work);

    StudyProgress progress(err, session.showProgress, count);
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
        ordered.push_back(row ? std::move(*row)
                              : notRunRow(study.cases[static_cast<std::size_t>(at)], at + 1));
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
    std::string problem, studyText;
    const std::optional<CaseJson> json = readJsonFile(parsed.files[0], problem, &studyText);
    if (!json) return fail(problem);
    Study study;
    if (!readStudy(*json, study, problem)) return fail(parsed.files[0] + ": " + problem);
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
    const CaseJson run = studyRunJson(runOptionsOf(*json, studyText, parsed, fan));

    const long long cases = static_cast<long long>(study.cases.size());
    const int jobs = jobsFor(options, cases);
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
    const CaseJson table = studyTable(study.fingerprint, run, cases, options.shard, options.shards,
                                      study.inputs, std::move(rows));
    if (!writeStudyTables(request.outDir, table, problem)) return fail(problem);
    const bool stopped = session.cancel != nullptr && session.cancel->load();
    if (stopped)
        err << "radon-model study: stopped by Ctrl+C; the table keeps the cases finished and is marked "
               "incomplete\n";
    out << (request.json ? studySummaryJson(table, options.target) : studySummaryText(table, options.target));
    if (!request.json) out << tableLine(request.outDir, table, studyMissingText(table));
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
    if (!mergeStudyTables(tables, parsed.files, merged, problem)) return fail(problem);
    if (!isDirectory(parsed.request.outDir, "--out", problem)) return fail(problem);
    if (!writeStudyTables(parsed.request.outDir, merged, problem)) return fail(problem);
    // The shares a table lacks are named, when every table is a share of one split.
    int shares = 0;
    std::vector<int> given;
    for (const CaseJson& table : tables) {
        const std::string shard = table["shard"];
        const int n = std::stoi(shard.substr(shard.find('/') + 1));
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
