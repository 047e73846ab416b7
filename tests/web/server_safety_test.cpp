// The server answers only its own page's requests: the Host header must name it (no DNS
// rebinding), the token must come with every request (header or cookie; in the address on the
// page's first load only), a page of another origin is refused, and bodies have a size limit.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <regex>
#include <thread>

#include "tests/web/web_fixture.h"
#include "web/access_token.h"
#include "web/embedded_page.h"

namespace radon {
namespace {

using testing::expectPolicyHeaders;
using testing::expectRefusal;

// Each TEST_F builds its own fixture object and so its own server, folder and token. The checks
// that a refused file is absent from the folder rest on this, as no other test can have saved it
// there.
class ServerSafety : public testing::ServerFixture {
  protected:
    // A failed ASSERT inside startServer leaves only that function, but googletest skips the test
    // body after a fatal failure in SetUp, so no test goes on with a server that did not start.
    void SetUp() override { startServer(); }
};

// These clients carry the right token, so the Host header is the one thing left to refuse, and the
// expected message proves that it was the reason.
TEST_F(ServerSafety, AWrongHostIsRefused) {
    const std::string port = std::to_string(server->port());
    // The names come close in different ways: a foreign name with the right port, the right
    // address with no port or another port, a name that only begins with localhost, an empty one,
    // and another loopback address. Both name and port must match in full.
    const std::string hosts[] = {"evil.example:" + port,
                                 "evil.example",
                                 "127.0.0.1",
                                 "127.0.0.1:1",
                                 "localhost.evil.example:" + port,
                                 "",
                                 "127.0.0.2:" + port};
    for (const std::string& host : hosts) {
        SCOPED_TRACE(host);
        // The connection still goes to 127.0.0.1. The header given here takes the place of the one
        // httplib would write itself.
        expectRefusal(client()->Get("/api/cases", {{"Host", host}}), 403, "is not this server's name");
    }
    for (const std::string& host : std::vector<std::string>{"127.0.0.1:" + port, "localhost:" + port}) {
        const httplib::Result result = client()->Get("/api/cases", {{"Host", host}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << host << ": " << result->body;
    }
}

TEST_F(ServerSafety, AMissingOrWrongTokenIsRefused) {
    std::string wrong = server->token();
    // Changes the last digit only (a token ending in 7 then ends in 0, one ending in 0 ends in 1),
    // so the length stays right and a comparison that stops early would let it pass.
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    const std::vector<httplib::Headers> tokens = {
        {},
        {{"X-Radon-Token", wrong}},
        {{"X-Radon-Token", server->token().substr(1)}},
        {{"X-Radon-Token", ""}},
        {{"Cookie", "radon_token_" + std::to_string(server->port()) + "=" + wrong}},
        // A cookie of another server on this computer is not this one's.
        {{"Cookie", "radon_token_1=" + server->token()}},
    };
    // With six header sets and nine routes this makes 54 requests. The route that does not exist
    // must also give 403, not 404: the token is checked before the route is looked up, so a caller
    // without it cannot find out which routes there are.
    const std::vector<std::pair<std::string, std::string>> routes = {{"GET", "/"},
                                                                     {"GET", "/page/workbench.js"},
                                                                     {"GET", "/api/cases"},
                                                                     {"GET", "/api/case?name=a.json"},
                                                                     {"PUT", "/api/case?name=a.json"},
                                                                     {"POST", "/api/run"},
                                                                     {"GET", "/api/runs/1"},
                                                                     {"POST", "/api/runs/1/stop"},
                                                                     {"GET", "/no-such-route"}};
    for (const httplib::Headers& headers : tokens) {
        for (const auto& [method, path] : routes) {
            SCOPED_TRACE(method + " " + path);
            // client(false) sets no default token header. The usual client would add the right
            // token to the sets that lack that header, and those requests would pass.
            const auto anonymous = client(false);
            const httplib::Result result =
                method == "GET" ? anonymous->Get(path.c_str(), headers)
                : method == "PUT"
                    ? anonymous->Put(path.c_str(), headers, "{\"model\": \"pit\"}", "application/json")
                    : anonymous->Post(path.c_str(), headers, "{\"case\": {}}", "application/json");
            expectRefusal(result, 403, "no token or a wrong one");
        }
    }
    // The PUT was sent once with every header set. The missing file shows that nothing was written
    // before the refusal.
    EXPECT_FALSE(folder.has("a.json"));
    // The token in the address opens the page only, not the routes.
    expectRefusal(client(false)->Get(("/api/cases?token=" + server->token()).c_str()), 403);
}

// The first load of the page takes the token from its address and hands it back as a cookie that
// scripts cannot read and other sites cannot send; the cookie then opens the rest.
TEST_F(ServerSafety, ThePageTradesTheAddressTokenForAStrictCookie) {
    const httplib::Result page = client(false)->Get(("/?token=" + server->token()).c_str());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200) << page->body;
    expectPolicyHeaders(page);
    const std::string cookie = page->get_header_value("Set-Cookie");
    const std::string name = "radon_token_" + std::to_string(server->port());
    // rfind from position 0 tests that the text starts so. The semicolon makes sure that the value
    // ends right after the token.
    EXPECT_EQ(cookie.rfind(name + "=" + server->token() + ";", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
    // Another cookie comes first, as the server has to find its own among several and not just at
    // the start of the header.
    const httplib::Headers withCookie{{"Cookie", "other=1; " + name + "=" + server->token()}};
    const httplib::Result cases = client(false)->Get("/api/cases", withCookie);
    ASSERT_TRUE(cases);
    EXPECT_EQ(cases->status, 200) << cases->body;
    // A request that carries the header gets no new cookie.
    EXPECT_FALSE(client()->Get("/")->has_header("Set-Cookie"));
}

TEST_F(ServerSafety, APageOfAnotherOriginIsRefused) {
    const std::string port = std::to_string(server->port());
    // Host and token are right here, so only the origin can be refused. It has to match whole: the
    // right address with https fails, as does the right origin with more text after the port.
    // Browsers send "null" for pages without an origin of their own, such as a sandboxed frame.
    for (const std::string& origin : std::vector<std::string>{
             "http://evil.example", "http://evil.example:" + port, "https://127.0.0.1:" + port, "null",
             "http://127.0.0.1:" + port + ".evil.example"}) {
        SCOPED_TRACE(origin);
        expectRefusal(client()->Post("/api/run", {{"Origin", origin}}, "{\"case\": {\"model\": \"pit\"}}",
                                     "application/json"),
                      403, "is not this server");
    }
    // The server's own origin passes. The tests that send no Origin header get 200 as well, so a
    // missing one is no reason to refuse.
    const httplib::Result own = client()->Get("/api/cases", {{"Origin", "http://" + host()}});
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200) << own->body;
}

TEST_F(ServerSafety, AnOversizeBodyIsRefused) {
    // A valid case padded past 64 KB with a note.
    const std::string note(64 * 1024, 'x');
    // The note alone is 65536 bytes and the JSON around it adds 28, which makes 65564, just over
    // the limit. The accepted body below has 61440 + 28 = 61468.
    const std::string oversize = "{\"model\": \"pit\", \"note\": \"" + note + "\"}";
    expectRefusal(client()->Put("/api/case?name=big.json", oversize, "application/json"), 413,
                  "larger than 64 KB");
    expectRefusal(client()->Post("/api/run", "{\"case\": " + oversize + "}", "application/json"), 413);
    EXPECT_FALSE(folder.has("big.json"));
    // Just under the limit is taken.
    const std::string fits = "{\"model\": \"pit\", \"note\": \"" + std::string(60 * 1024, 'x') + "\"}";
    const httplib::Result saved = client()->Put("/api/case?name=fits.json", fits, "application/json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200) << saved->body;
}

// Unknown routes, wrong methods and bodies that are not JSON get a JSON refusal, not a crash.
TEST_F(ServerSafety, BadRequestsGetAJsonRefusal) {
    expectRefusal(client()->Get("/api/nothing"), 404, "no such page or route");
    expectRefusal(client()->Get("/page/nothing.js"), 404, "no such page");
    // Taken as a slash, %2F would make this name climb out of /page/. It gets the same 404 as an
    // unknown name.
    expectRefusal(client()->Get("/page/..%2Fworkbench_server.cpp"), 404);
    // The path exists for GET and PUT; a method without a route gives 404 here, not 405.
    expectRefusal(client()->Delete("/api/case?name=a.json"), 404);
    expectRefusal(client()->Post("/api/run", "{\"case\": ", "application/json"), 400,
                  "parse error at line 1");
    expectRefusal(client()->Post("/api/run", "[1, 2]", "application/json"), 400, "give an object");
    // An unknown field is refused rather than ignored, so a misspelt setting cannot silently run
    // with its default.
    expectRefusal(client()->Post("/api/run", "{\"case\": {}, \"fast\": true}", "application/json"), 400,
                  "unknown field \"fast\"");
    expectRefusal(client()->Post("/api/run", "{\"case\": {\"model\": \"pit\"}, \"solver\": \"quick\"}",
                                 "application/json"),
                  400, "solver: \"quick\" is not");
    expectRefusal(client()->Get("/api/runs/99"), 404, "run 99: no such run");
    // A browser sends these three types to another origin without asking the server first, as
    // plain forms do, while application/json makes it ask with a preflight. Insisting on JSON
    // therefore keeps out posts from foreign forms.
    for (const char* type :
         {"text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x"}) {
        SCOPED_TRACE(type);
        expectRefusal(client()->Post("/api/run", "{\"case\": {\"model\": \"pit\"}}", type), 415,
                      "send the body as application/json");
        expectRefusal(client()->Put("/api/case?name=typed.json", "{\"model\": \"pit\"}", type), 415);
    }
    EXPECT_FALSE(folder.has("typed.json"));
    expectRefusal(client()->Get("/api/case"), 400, "give the case's ?name=");
    // The server still answers.
    EXPECT_EQ(client()->Get("/api/cases")->status, 200);
}

// The page and its module come from the program itself, with their media types; the markup has
// no inline script, so that the policy can forbid it.
TEST_F(ServerSafety, ThePageIsBuiltInAndHasNoInlineScript) {
    const httplib::Result page = client()->Get("/");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // Group 1 is the tag's attributes, group 2 the text between the tags, which must be empty.
    const std::regex script(R"(<script([^>]*)>([^<]*)</script>)");
    int scripts = 0;
    for (auto it = std::sregex_iterator(page->body.begin(), page->body.end(), script);
         it != std::sregex_iterator(); ++it, ++scripts) {
        EXPECT_NE((*it)[1].str().find("type=\"module\" src=\"/page/"), std::string::npos) << (*it)[0];
        EXPECT_EQ((*it)[2].str(), "");
    }
    // The loop above would also pass with no match at all, so the count is checked too.
    EXPECT_EQ(scripts, 1);
    // Finds whitespace, then "on", letters and an equals sign, as in " onclick=".
    EXPECT_FALSE(std::regex_search(page->body, std::regex(R"(\son[a-z]+=)"))) << "an inline handler";
    ASSERT_FALSE(web::pageFiles().empty());
    for (const web::PageFile& file : web::pageFiles()) {
        SCOPED_TRACE(std::string(file.name));
        const httplib::Result served = client()->Get(("/page/" + std::string(file.name)).c_str());
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200);
        // An empty answer would equal an empty file, hence the check below that the file has
        // bytes.
        EXPECT_EQ(served->body, file.bytes);
        EXPECT_EQ(served->get_header_value("Content-Type"), file.type);
        EXPECT_FALSE(file.bytes.empty());
    }
    // The loop compares the server with the table it serves from. This checks one entry against
    // fixed values, so a wrong type in the table itself is noticed.
    const httplib::Result module = client()->Get("/page/workbench.js");
    EXPECT_EQ(module->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_NE(module->body.find("/api/run"), std::string::npos);
}

// A page opens several connections at once (a browser up to six per server): every one is taken at
// once, none dropped to come again a second later.
TEST_F(ServerSafety, ConnectionsOpenedAtOnceAreAnsweredAtOnce) {
    constexpr int kPages = 16;
    std::atomic<int> ready{0};
    // Declared after ready, so destroyed before it. The destructor of a future from std::async
    // waits for its thread, so no thread can still use ready once it is gone.
    std::vector<std::future<std::pair<int, double>>> answers;
    for (int page = 0; page < kPages; ++page) {
        // The async policy is needed: a deferred task would run only inside get(), and the first
        // one would wait forever for ready to reach 16.
        answers.push_back(std::async(std::launch::async, [this, &ready] {
            const auto connection = client();
            // Each thread counts itself in and then spins until all 16 have done so, so that the
            // requests start together. The client connects only with its first request, so the
            // time measured includes the connecting.
            ++ready;
            while (ready < kPages) std::this_thread::yield();
            const auto start = std::chrono::steady_clock::now();
            const httplib::Result result = connection->Get("/api/cases");
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Status 0 stands for no answer at all. The values are checked in the test's own
            // thread below.
            return std::make_pair(result ? result->status : 0, seconds);
        }));
    }
    for (auto& answer : answers) {
        const auto [status, seconds] = answer.get();
        EXPECT_EQ(status, 200);
        // A connection attempt dropped from a full queue is repeated by TCP after about a second,
        // so half a second tells a dropped one from one taken at once.
        EXPECT_LT(seconds, 0.5);
    }
}

// The head of what a raw connection gets back for the bytes sent (nothing when the server closes
// it or half a second passes without an answer).
std::string rawExchange(int port, const std::string& bytes) {
    const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return "";
    // The limit holds for each recv, not for the whole exchange; when it runs out, recv returns -1
    // and the loop ends. MSG_NOSIGNAL below turns a send to a closed connection into an error,
    // where SIGPIPE would end the test program.
    timeval wait{0, 500 * 1000};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // The end of the head is searched for in all that was gathered, not in the last buffer,
    // because the four bytes can be split between two reads.
    std::string answer;
    char buffer[4096];
    // The head of the answer is enough: its status.
    for (ssize_t got; answer.find("\r\n\r\n") == std::string::npos &&
                      (got = ::recv(connection, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(connection);
    return answer;
}

// Requests no page sends: none of them brings the server down, and those it answers get a 4xx.
TEST_F(ServerSafety, MalformedRequestsDoNotBringItDown) {
    // The right host and token take a request past those checks, on to the code that parses the
    // rest. The blank line that ends a head is not included; each request adds its own.
    const std::string head =
        "Host: " + host() + "\r\nX-Radon-Token: " + server->token() + "\r\nConnection: close\r\n";
    // Among them are a run number of 21 digits, too large for 64 bits, and a chunk size that is
    // not hex. The last body is exactly the 15 bytes announced: a quote, two escapes of six
    // characters, the byte 0xff, which cannot occur in UTF-8, and a quote.
    const std::string requests[] = {
        "\r\n\r\n",
        "GARBAGE\r\n\r\n",
        "GET\r\n\r\n",
        "GET / HTTP/9.9\r\n" + head + "\r\n",
        "GET /api/case?name=%zz%00%ff HTTP/1.1\r\n" + head + "\r\n",
        "GET /api/runs/999999999999999999999 HTTP/1.1\r\n" + head + "\r\n",
        "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n" + head + "\r\n",
        "GET / HTTP/1.1\r\n" + head + "X-Long: " + std::string(20000, 'b') + "\r\n\r\n",
        "POST /api/run HTTP/1.1\r\n" + head +
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
        "PUT /api/case?name=x.json HTTP/1.1\r\n" + head +
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(70000, '1') +
            "\r\n",
        "POST /api/run HTTP/1.1\r\n" + head +
            "Content-Type: application/json\r\nContent-Length: 15\r\n\r\n\"\\ud800\\udc00\xff\"",
    };
    for (const std::string& request : requests) {
        // Cut to 80 characters because some requests are over 20000 bytes long.
        SCOPED_TRACE(request.substr(0, 80));
        const std::string answer = rawExchange(server->port(), request);
        // Closing the connection without an answer is allowed. Then only the request that follows
        // shows whether the server lives.
        if (!answer.empty()) {
            // The match holds iterators into answer, so it must be made on that string, which
            // outlives it, and not on a temporary copy. It has two entries (the whole and the
            // digits) when found and none otherwise.
            const std::smatch status = [&] {
                std::smatch match;
                std::regex_search(answer, match, std::regex("^HTTP/1\\.1 (\\d{3})"));
                return match;
            }();
            ASSERT_EQ(status.size(), 2u) << answer.substr(0, 200);
            EXPECT_EQ(status[1].str()[0], '4') << answer.substr(0, 200);
        }
        // Asked after each request over a new client, so that a failure is traced to the request
        // that caused it.
        const httplib::Result still = client()->Get("/api/cases");
        ASSERT_TRUE(still);
        EXPECT_EQ(still->status, 200);
    }
    EXPECT_FALSE(folder.has("x.json"));
}

TEST(AccessToken, IsLongRandomAndComparedWhole) {
    const std::optional<std::string> first = web::newAccessToken(), second = web::newAccessToken();
    // Making a token can fail and then gives an empty optional; the lines below dereference both.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 64u);  // 256 bits in hex
    EXPECT_TRUE(std::regex_match(*first, std::regex("[0-9a-f]{64}")));
    // Two random 256-bit values are equal so rarely that this cannot fail by chance in practice.
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(web::sameToken(*first, *first));
    // Neither a prefix of 63 digits nor the token with one digit more may pass, so the length
    // counts too.
    EXPECT_FALSE(web::sameToken(first->substr(0, 63), *first));
    EXPECT_FALSE(web::sameToken(*first + "0", *first));
    // Equal as strings, yet refused: an empty token must not open anything.
    EXPECT_FALSE(web::sameToken("", ""));
}

TEST(ServerStart, TwoServersHaveTheirOwnPortsAndTokens) {
    testing::TempDir folder;
    web::ServerSettings settings;
    settings.folder = folder.path().string();
    web::WorkbenchServer one(settings), two(settings);
    std::string problem;
    ASSERT_TRUE(one.start(problem)) << problem;
    ASSERT_TRUE(two.start(problem)) << problem;
    EXPECT_NE(one.port(), two.port());
    EXPECT_NE(one.token(), two.token());
    // The address holds the token, so opening it is the first load that is answered with the
    // cookie.
    EXPECT_EQ(one.address(), "http://127.0.0.1:" + std::to_string(one.port()) + "/?token=" + one.token());
}

// A second server on a port taken already is refused, not given half of its requests.
TEST(ServerStart, APortTakenAlreadyIsRefused) {
    testing::TempDir folder;
    web::ServerSettings settings;
    settings.folder = folder.path().string();
    web::WorkbenchServer first(settings);
    std::string problem;
    ASSERT_TRUE(first.start(problem)) << problem;
    // Read after start, when the first server has its port, and given to the second as a fixed
    // one.
    settings.port = first.port();
    web::WorkbenchServer second(settings);
    EXPECT_FALSE(second.start(problem));
    EXPECT_EQ(problem, "127.0.0.1:" + std::to_string(first.port()) + ": cannot listen there");
}

TEST(ServerStart, AFolderThatIsNotThereIsRefused) {
    testing::TempDir folder;
    web::ServerSettings settings;
    // A name inside a folder just made for this test, so it cannot exist by accident.
    settings.folder = (folder / "nowhere").string();
    web::WorkbenchServer server(settings);
    std::string problem;
    EXPECT_FALSE(server.start(problem));
    EXPECT_EQ(problem, settings.folder + ": is not a folder that can be read");
}

}  // namespace
}  // namespace radon
