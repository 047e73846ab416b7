// radon-model serve: its options, the address it prints, and Ctrl+C (the session's cancel flag)
// ending it cleanly.
#include "web/serve_command.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <regex>
#include <thread>

#include "batch/batch_options.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::runRadonModel;
using testing::TempDir;

// Port 0 makes the kernel pick an unused port when the socket is bound to loopback; getsockname
// then reads the pick back. The socket is closed before the return, so that the program under test
// can bind the same number.
int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // getsockname reads this as the room in address and overwrites it with the length used, so it
    // must be set before the call.
    socklen_t size = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

// The session keeps a pointer to the caller's flag, not a copy, so the flag must outlive the run.
// The tests that start a thread declare the flag first and join before it goes out of scope.
BatchSession servingSession(const std::atomic<bool>& cancel) {
    BatchSession session;
    session.cancel = &cancel;
    session.serve = web::serveCommand;
    return session;
}

// runRadonModel returns only when the server has ended, so it runs on its own thread while this
// one asks for a page, raises the flag and joins.
TEST(ServeCommand, ServesTheFolderUntilCtrlC) {
    TempDir folder;
    folder.put("design.json", R"({"model": "pit"})");
    // The printed address can be read only after the run has returned, so the port has to be known
    // beforehand.
    const int port = freePort();
    std::atomic<bool> cancel{false};
    testing::BatchResult result;
    std::thread serving([&] {
        result = runRadonModel({"serve", "--dir", folder.path().string(), "--port", std::to_string(port)},
                               servingSession(cancel));
    });
    httplib::Client page("127.0.0.1", port);
    int status = 0;
    // The server may not be listening yet. A failed request leaves status at 0 and is tried again
    // after 10 ms, up to 500 times; an HTTP answer of whatever status ends the loop.
    for (int attempt = 0; attempt < 500 && status == 0; ++attempt) {
        if (const httplib::Result answer = page.Get("/api/cases")) {
            status = answer->status;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    cancel = true;
    // The other thread writes result, so it is read only after the join.
    serving.join();
    EXPECT_EQ(status, 403);  // no token
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::regex address("  http://127\\.0\\.0\\.1:" + std::to_string(port) + "/\\?token=[0-9a-f]{64}\n");
    EXPECT_TRUE(std::regex_search(result.out, address)) << result.out;
    // rfind from position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this line. The path is made canonical because the temporary folder's own
    // path may run through a link.
    EXPECT_EQ(result.out.rfind("radon-model serve: the workbench of " +
                                   std::filesystem::canonical(folder.path()).string() + " is at\n",
                               0),
              0u)
        << result.out;
    EXPECT_NE(result.out.find("radon-model serve: stopped\n"), std::string::npos) << result.out;
    // Nothing was written in the folder.
    EXPECT_EQ(testing::namesIn(folder), std::vector<std::string>{"design.json"});
}

// --open hands the address to xdg-open, as a desktop opens a link.
TEST(ServeCommand, OpenStartsTheBrowserOnTheAddress) {
    TempDir folder, bin;
    // The script writes its first argument to a file beside itself, found through $0. echo adds a
    // line end, which the checks on the address below count on.
    bin.put("xdg-open", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/opened\"\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // The old value is copied, because setenv may invalidate what getenv returned. The script's
    // folder goes in front so that its xdg-open is found first, and the old folders stay because
    // the script calls dirname.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
    std::atomic<bool> cancel{false};
    testing::BatchResult result;
    // PATH is changed before this thread starts and put back after it is joined, since setenv must
    // not run while another thread reads the environment.
    std::thread serving([&] {
        result = runRadonModel({"serve", "--dir", folder.path().string(), "--open"}, servingSession(cancel));
    });
    // The shell creates the file empty before echo fills it, so the wait is for contents and not
    // for the file.
    for (int wait = 0; wait < 500 && bin.read("opened").empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cancel = true;
    serving.join();
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string opened = bin.read("opened");
    ASSERT_FALSE(opened.empty());
    // opened still ends with echo's line end, so this also requires the printed address to end its
    // line.
    EXPECT_NE(result.out.find("  " + opened), std::string::npos) << opened << " is not in " << result.out;
    EXPECT_TRUE(std::regex_match(opened, std::regex("http://127\\.0\\.0\\.1:[0-9]+/\\?token=[0-9a-f]{64}\n")))
        << opened;
}

// The real program: Ctrl+C (or SIGTERM, or SIGHUP) stops the run under way and ends the server
// with status 0, its usual end.
TEST(ServeCommand, CtrlCEndsTheProgramCleanly) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir folder, logs;
        const int port = freePort();
        const std::string outFile = (logs / "out").string();
        // The child becomes the real program, so the signal can be sent to a process of its own
        // and leaves the test process alone.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The redirected output survives the exec. _exit is used on failure so that the child
            // does not run the test process's exit handlers or flush its copied buffers.
            if (!std::freopen(outFile.c_str(), "w", stdout)) ::_exit(126);
            ::execl(RADON_MODEL_PROGRAM, RADON_MODEL_PROGRAM, "serve", "--dir", folder.path().c_str(),
                    "--port", std::to_string(port).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::smatch token;
        const std::regex address("token=([0-9a-f]{64})");
        // token holds iterators into this string, so it must not change after the search that
        // succeeds, as token[1] is read further down.
        std::string out;
        for (int wait = 0; wait < 1000 && !std::regex_search(out = logs.read("out"), token, address); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A match has two entries, the whole text and the 64 digits; a search that failed leaves
        // none.
        ASSERT_EQ(token.size(), 2u) << out;
        httplib::Client page("127.0.0.1", port);
        page.set_default_headers({{"X-Radon-Token", token[1].str()}});
        ASSERT_EQ(page.Get("/api/cases")->status, 200);
        // A run of seconds under way when the signal comes.
        auto run = std::async(std::launch::async, [&] {
            // Post blocks until the run ends, so it has its own thread and its own client, while
            // page goes on asking for progress.
            httplib::Client runner("127.0.0.1", port);
            runner.set_default_headers({{"X-Radon-Token", token[1].str()}});
            runner.set_read_timeout(30, 0);
            return runner.Post(
                "/api/run",
                R"({"case": {"model": "mat", "slab": {"length_ft": 150, "width_ft": 150}, "mat_width_cm": 20}})",
                "application/json");
        });
        // The signal should meet a run that is computing, so this waits until run 1, the first of
        // this new server, is reported as running.
        for (int wait = 0; wait < 500; ++wait) {
            const httplib::Result progress = page.Get("/api/runs/1");
            if (progress && progress->body.find("\"running\"") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(::kill(child, signal), 0);
        const auto sent = std::chrono::steady_clock::now();
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3)) << "it stops at once";
        // The default action of all three signals is to kill the process, and WIFEXITED would then
        // be false. True means that the program handled the signal and returned.
        ASSERT_TRUE(WIFEXITED(status)) << "it ends by itself, not by the signal";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(logs.read("out").find("radon-model serve: stopped\n"), std::string::npos)
            << logs.read("out");
        // The answer is collected after the process has gone, so the server must have sent it in
        // full before it ended.
        const httplib::Result stopped = run.get();
        ASSERT_TRUE(stopped) << httplib::to_string(stopped.error());
        EXPECT_NE(stopped->body.find("\"state\":\"stopped\""), std::string::npos) << stopped->body;
    }
    // The help says so.
    EXPECT_NE(
        runRadonModel({"serve", "--help"}).out.find("Exit status: 0 ended by Ctrl+C, SIGTERM or SIGHUP"),
        std::string::npos);
}

TEST(ServeCommand, RefusalsAreOneLine) {
    TempDir folder;
    // The flag is up from the start, so a server that was started instead of refused would be told
    // to end at once and not hold up the test.
    const std::atomic<bool> cancel{true};
    const testing::BatchResult missing =
        runRadonModel({"serve", "--dir", (folder / "nowhere").string()}, servingSession(cancel));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "radon-model serve: " + (folder / "nowhere").string() + ": is not a folder that can be read\n");
    // A port taken already.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The listening socket keeps the port occupied, so it is closed only after the second run has
    // returned.
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t size = sizeof address;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const testing::BatchResult busy =
        runRadonModel({"serve", "--dir", folder.path().string(), "--port", port}, servingSession(cancel));
    ::close(taken);
    EXPECT_EQ(busy.status, 1);
    EXPECT_EQ(busy.err, "radon-model serve: 127.0.0.1:" + port + ": cannot listen there\n");
    // A radon-model built without the server says so.
    const testing::BatchResult without = runRadonModel({"serve"});
    // No session is passed here, so no serve function is set; that is how the program knows it has
    // no server.
    EXPECT_EQ(without.status, 1);
    EXPECT_EQ(without.err, "radon-model serve: this program was built without the web server\n");
}

TEST(ServeCommand, TheOptionsAreRead) {
    const ParsedCommandLine all =
        parseBatchArguments({"serve", "--port", "8123", "--dir", "cases", "--host", "192.168.1.5", "--open"});
    ASSERT_EQ(all.command, BatchCommand::Run) << all.error;
    EXPECT_EQ(all.task, BatchTask::Serve);
    EXPECT_EQ(all.serve.port, 8123);
    EXPECT_EQ(all.serve.dir, "cases");
    EXPECT_EQ(all.serve.host, "192.168.1.5");
    EXPECT_TRUE(all.serve.open);
    const ParsedCommandLine none = parseBatchArguments({"serve"});
    EXPECT_EQ(none.task, BatchTask::Serve);
    // An absent --port reads the same as --port 0, which lies within the accepted range.
    EXPECT_EQ(none.serve.port, 0);
    EXPECT_FALSE(none.serve.dir || none.serve.host || none.serve.open);
    // Each row is one mistake with its whole message. 65536 is one above the highest port, and the
    // last row shows that an option is checked against the command it is given to.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } wrong[] = {
        {{"serve", "--port", "http"}, "--port: 'http' is not a port from 0 to 65535"},
        {{"serve", "--port", "65536"}, "--port: '65536' is not a port from 0 to 65535"},
        {{"serve", "--port", "-1"}, "--port: '-1' is not a port from 0 to 65535"},
        {{"serve", "--port", "1", "--port", "2"}, "--port is given twice"},
        {{"serve", "--length", "50"}, "--length is not an option of serve"},
        {{"serve", "--dir", ""}, "--dir needs a file name"},
        {{"serve", "--open=yes"}, "--open takes no value"},
        {{"serve", "cases"}, "unexpected argument cases"},
        {{"study", "study.json", "--port", "80"}, "--port is not an option of study"},
    };
    for (const auto& [args, error] : wrong) {
        const ParsedCommandLine parsed = parseBatchArguments(args);
        // args[1] is only a label for a failure; each row has at least two arguments, so the index
        // is valid.
        EXPECT_EQ(parsed.command, BatchCommand::UsageError) << args[1];
        EXPECT_EQ(parsed.error, error);
    }
}

}  // namespace
}  // namespace radon
