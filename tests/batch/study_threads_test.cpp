// The threads of a study: --jobs has a bound, and a study whose threads cannot all be made runs
// on those that were, or on the calling thread alone, never ending the program.
#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "batch/batch_options.h"
#include "batch/study_run.h"
#include "batch/study_table.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::runRadonModel;
using testing::TempDir;

// Checks the limit on --jobs and what a study does when threads run out. Refused values go through
// the whole program, while the largest allowed one is only parsed. The later tests put a thread
// maker that fails on demand into BatchSession::startThread, then run a study through
// runStudyCases or the command line. They compare the rows, the note on the error stream and, for
// runStudyCases, the threads that ran the cases.
TEST(StudyThreads, TheJobsHaveABound) {
    const std::string bound = "is more than 1024, the most cases a study runs at a time";
    // The twenty-digit value is beyond 64 bits, yet it must get the same message as 1025, with its
    // digits as typed.
    const std::pair<std::string, std::string> refused[] = {
        {"1025", "--jobs: '1025' " + bound},
        {"200000", "--jobs: '200000' " + bound},
        {"99999999999999999999", "--jobs: '99999999999999999999' " + bound},
    };
    for (const auto& [jobs, message] : refused) {
        const auto result = runRadonModel({"study", "s.json", "--jobs", jobs});
        EXPECT_EQ(result.status, 2) << jobs;
        // Only the first line is compared, so whatever follows the message may change freely.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "radon-model: " + message);
    }
    EXPECT_EQ(kMostStudyJobs, 1024);
    const ParsedCommandLine most = parseBatchArguments({"study", "s.json", "--jobs", "1024"});
    EXPECT_EQ(most.error, "");
    EXPECT_EQ(most.study.jobs, 1024);
}

// Makes `made` threads, then fails as std::thread does when the system has no more.
struct ThreadsThatRunOut {
    int made;
    // The returned function holds this object's address and counts down its made, so the object
    // must outlive every use of the function. With made = 2, two calls give threads and the third
    // throws.
    std::function<std::thread(std::function<void()>)> maker() {
        return [this](std::function<void()> job) {
            if (made == 0) throw std::system_error(EAGAIN, std::generic_category(), "thread");
            --made;
            return std::thread(std::move(job));
        };
    }
};

Study numberedStudy(int cases) {
    Study study;
    study.inputs = {"n"};
    for (int i = 0; i < cases; ++i) study.cases.push_back({{"n", i + 1}});
    return study;
}

TEST(StudyThreads, CasesRunOnTheThreadsThatCouldBeMade) {
    const std::thread::id caller = std::this_thread::get_id();
    // The text of what() depends on the standard library, so the expected reason is taken from an
    // equal exception.
    const std::string reason = std::system_error(EAGAIN, std::generic_category(), "thread").what();
    struct Made {
        int threads;
        std::string note;
    };
    for (const Made& m : {Made{2, "2 of 8"}, Made{0, "0 of 8"}}) {
        SCOPED_TRACE(m.note);
        const Study study = numberedStudy(12);
        StudyOptions options;
        options.jobs = 8;
        ThreadsThatRunOut threads{m.threads};
        BatchSession session;
        session.startThread = threads.maker();
        std::mutex mutex;
        std::set<std::thread::id> ranOn;
        std::ostringstream err;
        const std::vector<CaseJson> rows = runStudyCases(
            study, options,
            [&](const StudyCase&, long long number) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Several threads may run this job at once, and the set they share needs the lock.
                std::lock_guard<std::mutex> lock(mutex);
                ranOn.insert(std::this_thread::get_id());
                StudyRowFacts facts;
                facts.number = number;
                facts.status = "done";
                return studyRow(facts);
            },
            err, session);
        ASSERT_EQ(rows.size(), 12u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Rows stand in the order of the cases, whichever thread finished first: rows[0] holds
            // case 1.
            EXPECT_EQ(rows[i]["case"], i + 1);
            EXPECT_EQ(rows[i]["status"], "done");
        }
        // The whole stream is compared, so the note must come exactly once and nothing else with
        // it.
        EXPECT_EQ(err.str(), "radon-model study: " + m.note +
                                 " cases at a time: no more threads could be made (" + reason + ")\n");
        if (m.threads == 0) {
            EXPECT_EQ(ranOn, std::set<std::thread::id>{caller}) << "the calling thread runs every case";
        } else {
            // One thread may happen to take every case, so two is an upper limit; the caller runs
            // none once a thread was made.
            EXPECT_LE(ranOn.size(), 2u);
            EXPECT_EQ(ranOn.count(caller), 0u);
        }
    }
}

TEST(StudyThreads, AStudyWithoutThreadsOfItsOwnWritesItsWholeTable) {
    TempDir dir, out;
    dir.put("study.json", R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa": [200, 300, 400]}})");
    ThreadsThatRunOut none{0};
    BatchSession session;
    session.startThread = none.maker();
    const auto result = runRadonModel(
        {"study", (dir / "study.json").string(), "--jobs", "200", "--out", out.path().string()}, session);
    EXPECT_EQ(result.status, 0) << result.err;
    // The note counts the smaller of jobs and cases: 200 jobs for 3 cases gives 3, where 8 jobs
    // for 12 cases gave 8.
    EXPECT_NE(result.err.find("0 of 3 cases at a time: no more threads could be made"), std::string::npos);
    const CaseJson table = CaseJson::parse(out.read("study.json"));
    EXPECT_TRUE(table["complete"].get<bool>());
    ASSERT_EQ(table["rows"].size(), 3u);
    for (const CaseJson& row : table["rows"]) EXPECT_EQ(row["status"], "done");
    EXPECT_EQ(table["rows"][2]["sweeps"], 427) << "the default case, as run alone";
}

}  // namespace
}  // namespace radon
