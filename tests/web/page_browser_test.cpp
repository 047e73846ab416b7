// The page in a real browser (Debian's chromium, headless): opened at the address the server
// prints, it trades the token for its cookie, loads its module under the page's policy, runs the
// default pit case through the server and shows the figures of radon-model pit --json. Opened
// without the token it gets nothing. Skipped when chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "tests/batch/batch_fixture.h"
#include "tests/web/web_fixture.h"

namespace radon {
namespace {

bool haveChromium() {
    return std::system("command -v chromium > /dev/null 2>&1") == 0;
}

// The page's document once its script has run, as chromium shows it.
std::string pageAfterScripts(const testing::TempDir& dir, const std::string& address) {
    std::string command =
        "timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --virtual-time-budget=10000 --user-data-dir=" +
        (dir / "profile").string();
    if (::geteuid() == 0) command += " --no-sandbox";  // Chromium's sandbox refuses to run as root
    const std::string output = (dir / "dom.html").string();
    command += " --dump-dom '" + address + "' > '" + output + "' 2> /dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return dir.read("dom.html");
}

std::string textOf(const std::string& dom, const std::string& id) {
    std::smatch match;
    if (!std::regex_search(dom, match, std::regex("id=\"" + id + "\"[^>]*>([^<]*)<"))) return "";
    return match[1].str();
}

class PageInBrowser : public testing::ServerFixture {};

TEST_F(PageInBrowser, RunsTheDefaultPitCaseThroughTheServer) {
    if (!haveChromium()) GTEST_SKIP() << "chromium is not installed";
    startServer();
    testing::TempDir browser, out;
    const testing::BatchResult expected =
        testing::runRadonModel({"pit", "--json", "--out", out.path().string()});
    ASSERT_EQ(expected.status, 0) << expected.err;
    const nlohmann::json summary = nlohmann::json::parse(expected.out);
    const std::string dom = pageAfterScripts(browser, server->address());
    ASSERT_FALSE(dom.empty());
    EXPECT_EQ(textOf(dom, "run-state").rfind("Done in ", 0), 0u) << textOf(dom, "run-state");
    // The efficiency as the summary writes it, and the flow drawn in cm3/s among the units.
    const std::string efficiency = expected.out.substr(expected.out.find("\"efficiency\":") + 13);
    EXPECT_EQ(textOf(dom, "efficiency"), efficiency.substr(0, efficiency.find('}')) + " %");
    char drawn[32];
    std::snprintf(drawn, sizeof drawn, "%.7g", -summary["flow_out_cm3s"].get<double>());
    EXPECT_NE(textOf(dom, "flow-out").find(std::string(drawn) + " cm3/s) drawn"), std::string::npos)
        << textOf(dom, "flow-out");
    EXPECT_EQ(textOf(dom, "cells"), std::to_string(summary["cells"].get<long long>()));
}

TEST_F(PageInBrowser, WithoutTheTokenThePageGetsNothing) {
    if (!haveChromium()) GTEST_SKIP() << "chromium is not installed";
    startServer();
    testing::TempDir browser;
    const std::string address = server->address();
    const std::string dom = pageAfterScripts(browser, address.substr(0, address.find('?')));
    EXPECT_NE(dom.find("no token or a wrong one"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("id=\"efficiency\""), std::string::npos) << dom;
}

}  // namespace
}  // namespace radon
