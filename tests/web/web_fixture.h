/*
 * Runs a workbench server inside the test program, makes HTTP clients for it and checks the form
 * of its answers. startServer has to come first, since client and host read the port of the
 * running server. A client's result goes to expectRefusal, which checks the status and the JSON
 * message and ends with expectPolicyHeaders.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/temp_dir.h"
#include "web/workbench_server.h"

namespace radon::testing {

// A server on a free port of 127.0.0.1 serving a fresh folder, and clients of it that carry its
// token (or not).
class ServerFixture : public ::testing::Test {
  protected:
    // Replaces any folder in the given settings with the fixture's own; the other settings are
    // kept.
    void startServer(web::ServerSettings settings = {}) {
        settings.folder = folder.path().string();
        server = std::make_unique<web::WorkbenchServer>(settings);
        std::string problem;
        ASSERT_TRUE(server->start(problem)) << problem;
    }

    std::unique_ptr<httplib::Client> client(bool withToken = true) const {
        auto made = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        if (withToken) made->set_default_headers({{"X-Radon-Token", server->token()}});
        made->set_read_timeout(60, 0);
        return made;
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(server->port()); }

    static nlohmann::json bodyOf(const httplib::Result& result) {
        // With exceptions off, text that is not JSON gives a discarded value instead of throwing.
        // The result must hold an answer.
        return nlohmann::json::parse(result->body, nullptr, false);
    }

    TempDir folder;
    // Declared after folder, so the server is destroyed while its folder object still exists.
    std::unique_ptr<web::WorkbenchServer> server;
};

// Every answer, refused or not, carries the page's policy.
inline void expectPolicyHeaders(const httplib::Result& result) {
    ASSERT_TRUE(result);
    const std::string policy = result->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
    EXPECT_EQ(result->get_header_value("X-Content-Type-Options"), "nosniff");
}

// A refusal: the status, and one line of JSON {"error": "radon-model serve: ..."}.
inline void expectRefusal(const httplib::Result& result, int status, const std::string& part = "") {
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, status) << result->body;
    const nlohmann::json body = nlohmann::json::parse(result->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << result->body;
    ASSERT_TRUE(body.contains("error")) << result->body;
    const std::string error = body["error"];
    EXPECT_EQ(error.rfind("radon-model serve: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The default part, an empty string, is found in every text, so leaving it out checks only
    // status and form.
    EXPECT_NE(error.find(part), std::string::npos) << error << " lacks " << part;
    expectPolicyHeaders(result);
}

}  // namespace radon::testing
