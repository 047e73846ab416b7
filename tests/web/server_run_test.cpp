// Runs through the server: the same bits as radon-model run --json of the same case, the map the
// report draws, refusals in the batch tool's words, Stop, a page that goes away, and the queue.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <thread>

#include "batch/case_file.h"
#include "batch/pressure_map.h"
#include "tests/batch/batch_fixture.h"
#include "tests/web/web_fixture.h"
#include "web/run_queue.h"

namespace radon {
namespace {

using testing::expectRefusal;
using testing::runRadonModel;
using testing::TempDir;

// A case that runs for seconds with the exact solver (a 150 ft mat slab of 20 cm cells).
const std::string kLongCase =
    R"({"model": "mat", "slab": {"length_ft": 150, "width_ft": 150}, "mat_width_cm": 20})";

// The summary member of a run's answer, as its text.
std::string summaryText(const std::string& body) {
    const std::size_t start = body.find("\"summary\":");
    const std::size_t end = body.find(",\"map\":");
    if (start == std::string::npos || end == std::string::npos) return "";
    return body.substr(start + 10, end - start - 10);
}

std::string withoutLineEnd(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

using Clock = std::chrono::steady_clock;

// Waits for a condition for at most the time given.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds most = std::chrono::milliseconds(5000)) {
    const Clock::time_point end = Clock::now() + most;
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class ServerRun : public testing::ServerFixture {};

TEST_F(ServerRun, TheSummaryIsTheBitsOfRadonModelRun) {
    startServer();
    const struct {
        std::string caseText;
        std::string solver;  // "" for the case's own
    } cases[] = {
        {R"({"model": "pit"})", ""},
        {R"({"model": "pit", "pits": [{"x_ft": 12.3, "y_ft": 17.7, "suction_pa": 333.3}, {"x_ft": 40, "y_ft": 30, "suction_pa": 120}]})",
         ""},
        {R"({"model": "pit", "soil": {"permeability_cm2": 1.23456789e-8}})", "converged"},
        {R"({"model": "pit", "solver": "converged"})", ""},
        {R"({"model": "pit", "solver": "converged"})", "exact"},
        {R"({"model": "mat", "mats": [{"orientation": "axial", "length_ft": 30, "distance_ft": 10}]})", ""},
        {R"({"model": "mat"})", "converged"},
    };
    for (const auto& [caseText, solver] : cases) {
        SCOPED_TRACE(caseText + " " + solver);
        folder.put("case.json", caseText);
        TempDir out;
        std::vector<std::string> args{"run", (folder / "case.json").string(), "--json", "--out",
                                      out.path().string()};
        if (!solver.empty()) args.insert(args.end(), {"--solver", solver});
        PressureMapData map;
        BatchSession session;
        session.map = &map;
        const testing::BatchResult expected = runRadonModel(args, session);
        ASSERT_EQ(expected.status, 0) << expected.err;
        const std::string solverField = solver.empty() ? "" : ", \"solver\": \"" + solver + "\"";
        for (const std::string& body :
             {"{\"name\": \"case.json\"" + solverField + "}", "{\"case\": " + caseText + solverField + "}"}) {
            const httplib::Result result = client()->Post("/api/run", body, "application/json");
            ASSERT_TRUE(result);
            ASSERT_EQ(result->status, 200) << result->body;
            EXPECT_EQ(summaryText(result->body), withoutLineEnd(expected.out));
            // The map the report draws, cell for cell.
            const nlohmann::json answer = bodyOf(result);
            EXPECT_EQ(answer["state"], "done");
            const nlohmann::json& drawn = answer["map"];
            EXPECT_EQ(drawn["rows"], map.rows);
            EXPECT_EQ(drawn["columns"], map.columns);
            EXPECT_EQ(drawn["cell_size_cm"].get<float>(), map.cellSize);
            EXPECT_EQ(drawn["contour_pa"], -4);
            std::vector<float> pressure;
            for (const auto& p : drawn["pressure_pa"]) pressure.push_back(p.get<float>());
            EXPECT_EQ(pressure, map.pressure);
            ASSERT_EQ(drawn["suction"].size(), map.suction.size());
            for (std::size_t i = 0; i < map.suction.size(); ++i) {
                EXPECT_EQ(drawn["suction"][i]["row_first"], map.suction[i].rowFirst);
                EXPECT_EQ(drawn["suction"][i]["column_last"], map.suction[i].columnLast);
            }
        }
    }
    // The server's runs leave nothing in the folder but the case.
    EXPECT_EQ(testing::namesIn(folder), std::vector<std::string>{"case.json"});
}

TEST_F(ServerRun, ARefusedRunSaysWhyInTheBatchToolsWords) {
    startServer();
    const std::string cases[] = {
        R"({"model": "pit", "slab": {"length_ft": 80}})",
        R"({"model": "pit", "pits": [{"x_ft": 48, "y_ft": 25, "suction_pa": 400}]})",
        R"({"model": "mat", "mat_width_cm": 10})",
    };
    for (const std::string& caseText : cases) {
        SCOPED_TRACE(caseText);
        folder.put("refused.json", caseText);
        TempDir out;
        const testing::BatchResult expected =
            runRadonModel({"run", (folder / "refused.json").string(), "--out", out.path().string()});
        ASSERT_EQ(expected.status, 1) << expected.out;
        // "radon-model pit: refused: <reason>": the server's words after its own place.
        const std::string words = withoutLineEnd(expected.err.substr(expected.err.find(": ") + 2));
        expectRefusal(client()->Post("/api/run", "{\"case\": " + caseText + "}", "application/json"), 400,
                      "radon-model serve: case: " + words);
        expectRefusal(client()->Post("/api/run", R"({"name": "refused.json"})", "application/json"), 400,
                      "radon-model serve: refused.json: " + words);
    }
    folder.put("bad.json", R"({"model": "pit", "slab": {"length": 40}})");
    BatchRequest request;
    std::string problem;
    ASSERT_FALSE(
        caseToRequest(CaseJson::parse(R"({"model": "pit", "slab": {"length": 40}})"), request, problem));
    expectRefusal(client()->Post("/api/run", R"({"name": "bad.json"})", "application/json"), 400,
                  "radon-model serve: bad.json: " + problem);
    expectRefusal(client()->Post("/api/run", R"({"name": "../bad.json"})", "application/json"), 403);
    expectRefusal(client()->Post("/api/run", R"({"name": "bad.json", "case": {}})", "application/json"), 400,
                  "either the case or the name");
}

// Stop raises the run's cancel flag: the model stops between cells and the page is told.
TEST_F(ServerRun, StopEndsARunEarly) {
    startServer();
    auto answer = std::async(std::launch::async, [this] {
        return client()->Post("/api/run", "{\"case\": " + kLongCase + "}", "application/json");
    });
    ASSERT_TRUE(eventually([this] {
        const auto run = server->runs().find(1);
        return run && run->state() == web::RunState::Running;
    }));
    const httplib::Result progress = client()->Get("/api/runs/1");
    ASSERT_TRUE(progress);
    EXPECT_EQ(bodyOf(progress)["state"], "running") << progress->body;
    const httplib::Result stopped = client()->Post("/api/runs/1/stop", "", "application/json");
    ASSERT_TRUE(stopped);
    EXPECT_EQ(bodyOf(stopped)["stop_requested"], true) << stopped->body;
    const httplib::Result result = answer.get();
    ASSERT_TRUE(result);
    // The answer began before the run ended, so its status is in the body.
    const nlohmann::json body = nlohmann::json::parse(result->body);
    EXPECT_EQ(body["state"], "stopped");
    EXPECT_EQ(body["status"], 409);
    EXPECT_EQ(body["error"], "radon-model serve: run 1: stopped before it was done");
    EXPECT_LT(body["seconds"].get<double>(), 3.0);  // the whole run takes about 7 s
    EXPECT_EQ(bodyOf(client()->Get("/api/runs/1"))["state"], "stopped");
}

// A page that goes away while its run goes on: the next blank of the answer cannot be written,
// and the run is stopped.
TEST_F(ServerRun, ARunWhosePageHasGoneIsStopped) {
    web::ServerSettings settings;
    settings.quickAnswer = std::chrono::milliseconds(0);
    settings.heartbeat = std::chrono::milliseconds(50);
    startServer(settings);
    // The page's request, by hand: the answer's head comes, then the page goes.
    {
        const int page = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(page, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(server->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(page, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const std::string body = "{\"case\": " + kLongCase + "}";
        const std::string request =
            "POST /api/run HTTP/1.1\r\nHost: " + host() + "\r\nX-Radon-Token: " + server->token() +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
        ASSERT_EQ(::send(page, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        std::string head;
        char buffer[512];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(page, buffer, sizeof buffer, 0);
            ASSERT_GT(got, 0);
            head.append(buffer, static_cast<std::size_t>(got));
        }
        EXPECT_NE(head.find("X-Radon-Run: 1"), std::string::npos) << head;
        ::close(page);
    }
    std::shared_ptr<web::QueuedRun> run;
    ASSERT_TRUE(eventually([&] { return (run = server->runs().find(1)) != nullptr; }));
    EXPECT_TRUE(eventually([&] { return run->state() == web::RunState::Stopped; }));
    EXPECT_TRUE(run->stopRequested());
    EXPECT_LT(run->seconds(), 3.0);  // the whole run takes about 7 s
}

// The server ending (Ctrl+C) stops the runs, and each page still gets its run's whole answer.
TEST_F(ServerRun, TheServerEndingStillAnswersItsRuns) {
    web::ServerSettings settings;
    settings.quickAnswer = std::chrono::milliseconds(0);
    settings.heartbeat = std::chrono::milliseconds(1);
    startServer(settings);
    auto answer = std::async(std::launch::async, [this] {
        return client()->Post("/api/run", "{\"case\": " + kLongCase + "}", "application/json");
    });
    ASSERT_TRUE(eventually([this] {
        const auto run = server->runs().find(1);
        return run && run->state() == web::RunState::Running;
    }));
    server->stop();
    const httplib::Result result = answer.get();
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(nlohmann::json::parse(result->body)["state"], "stopped") << result->body;
}

// A run that takes longer than the quick answer comes back whole in the same answer.
TEST_F(ServerRun, ALongerRunIsAnsweredAsItGoes) {
    web::ServerSettings settings;
    settings.quickAnswer = std::chrono::milliseconds(0);
    settings.heartbeat = std::chrono::milliseconds(1);
    startServer(settings);
    folder.put("case.json", R"({"model": "pit", "slab": {"length_ft": 75, "width_ft": 75}})");
    TempDir out;
    const testing::BatchResult expected =
        runRadonModel({"run", (folder / "case.json").string(), "--json", "--out", out.path().string()});
    const httplib::Result result = client()->Post("/api/run", R"({"name": "case.json"})", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("X-Radon-Run"), "1");
    const nlohmann::json body = nlohmann::json::parse(result->body);
    EXPECT_EQ(body["state"], "done");
    EXPECT_EQ(summaryText(result->body), withoutLineEnd(expected.out));
}

// One run per slot at a time: the others wait their turn in order, and the progress says so.
TEST_F(ServerRun, TheQueueRunsNoMoreThanItsLimitAtOnce) {
    web::ServerSettings settings;
    settings.runsAtOnce = 2;
    settings.mostWaiting = 2;
    startServer(settings);
    std::vector<std::future<httplib::Result>> answers;
    for (int i = 0; i < 4; ++i) {
        answers.push_back(std::async(std::launch::async, [this] {
            return client()->Post("/api/run", "{\"case\": " + kLongCase + "}", "application/json");
        }));
        ASSERT_TRUE(eventually([&] { return server->runs().find(i + 1) != nullptr; }));
    }
    ASSERT_TRUE(eventually([this] {
        return server->runs().find(1)->state() == web::RunState::Running &&
               server->runs().find(2)->state() == web::RunState::Running;
    }));
    const nlohmann::json third = bodyOf(client()->Get("/api/runs/3"));
    const nlohmann::json fourth = bodyOf(client()->Get("/api/runs/4"));
    EXPECT_EQ(third["state"], "waiting");
    EXPECT_EQ(third["waiting_before"], 0);
    EXPECT_EQ(fourth["waiting_before"], 1);
    EXPECT_EQ(third["runs_at_once"], 2);
    // The queue is full: a fifth is refused at once.
    expectRefusal(client()->Post("/api/run", "{\"case\": " + kLongCase + "}", "application/json"), 429,
                  "too many runs are waiting");
    // Stopping the first lets the third start; a waiting run stopped never starts.
    client()->Post("/api/runs/4/stop", "", "application/json");
    client()->Post("/api/runs/1/stop", "", "application/json");
    ASSERT_TRUE(eventually([this] { return server->runs().find(3)->state() == web::RunState::Running; }));
    EXPECT_EQ(server->runs().find(4)->seconds(), 0);
    client()->Post("/api/runs/2/stop", "", "application/json");
    client()->Post("/api/runs/3/stop", "", "application/json");
    for (auto& answer : answers) {
        const httplib::Result result = answer.get();
        ASSERT_TRUE(result);
        EXPECT_EQ(nlohmann::json::parse(result->body)["state"], "stopped");
    }
    EXPECT_EQ(server->runs().mostRunningSeen(), 2);
}

// A pit moved on the default slab is shown at once: the run takes a few milliseconds, and its
// answer must not wait for the page's delayed acknowledgement, as the body of an answer written
// after its head would under Nagle's rule (40 ms a time on a connection kept alive). What the
// server adds to the run's own time is measured, so that a slower build tells the same.
TEST_F(ServerRun, TheDefaultPitCaseIsAnsweredInMilliseconds) {
    startServer();
    const auto page = client();
    page->set_keep_alive(true);   // one connection for every run, as a browser keeps it
    page->set_tcp_nodelay(true);  // and sends its requests without delay
    std::vector<double> added;    // ms
    for (int run = 0; run < 15; ++run) {
        const std::string body = R"({"case": {"model": "pit", "pits": [{"x_ft": )" +
                                 std::to_string(15 + run) + R"(, "y_ft": 25, "suction_pa": 400}]}})";
        const Clock::time_point start = Clock::now();
        const httplib::Result result = page->Post("/api/run", body, "application/json");
        const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
        added.push_back(total - 1000 * bodyOf(result)["seconds"].get<double>());
    }
    std::sort(added.begin(), added.end());
    EXPECT_LT(added[added.size() / 2], 25.0) << "median of " << added.size() << " runs";
}

TEST(RunQueue, NeverRunsMoreThanItsLimit) {
    std::atomic<int> running{0}, most{0}, done{0};
    {
        web::RunQueue queue(3, 100);
        for (int i = 0; i < 24; ++i) {
            ASSERT_TRUE(queue.submit([&](const std::atomic<bool>&) {
                const int now = ++running;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                --running;
                ++done;
            }));
        }
        ASSERT_TRUE(eventually([&] { return done == 24; }));
        EXPECT_EQ(queue.mostRunningSeen(), 3);
    }
    EXPECT_EQ(most, 3);
}

TEST(RunQueue, StopReachesTheWorkAndAWaitingRunNeverStarts) {
    web::RunQueue queue(1, 4);
    std::atomic<bool> secondStarted{false};
    const auto first = queue.submit([](const std::atomic<bool>& cancel) {
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto second = queue.submit([&](const std::atomic<bool>&) { secondStarted = true; });
    ASSERT_TRUE(eventually([&] { return first->state() == web::RunState::Running; }));
    EXPECT_EQ(second->state(), web::RunState::Waiting);
    second->stop();
    first->stop();
    EXPECT_TRUE(first->waitFor(std::chrono::milliseconds(5000)));
    EXPECT_TRUE(second->waitFor(std::chrono::milliseconds(5000)));
    EXPECT_EQ(first->state(), web::RunState::Stopped);
    EXPECT_EQ(second->state(), web::RunState::Stopped);
    EXPECT_FALSE(secondStarted);
}

// Closing (the server ending) stops what runs and what waits, and takes no new run.
TEST(RunQueue, ClosingStopsEveryRunAndTakesNoMore) {
    web::RunQueue queue(1, 4);
    const auto running = queue.submit([](const std::atomic<bool>& cancel) {
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto waiting = queue.submit([](const std::atomic<bool>&) {});
    ASSERT_TRUE(eventually([&] { return running->state() == web::RunState::Running; }));
    queue.close();
    EXPECT_TRUE(queue.closed());
    EXPECT_EQ(queue.submit([](const std::atomic<bool>&) {}), nullptr);
    EXPECT_TRUE(running->waitFor(std::chrono::milliseconds(5000)));
    EXPECT_TRUE(waiting->waitFor(std::chrono::milliseconds(5000)));
    EXPECT_EQ(waiting->state(), web::RunState::Stopped);
}

}  // namespace
}  // namespace radon
