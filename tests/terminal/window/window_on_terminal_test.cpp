// The terminal console with a desktop display: the probe program runs in a real terminal (tmux)
// whose DISPLAY is a private X server, and the test looks at the server's windows as a person
// at that desktop would, and types into them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "tests/terminal/tmux_session.h"
#include "tests/terminal/window/x_desktop.h"
#include "tests/terminal/window/xvfb_display.h"

namespace radon::testing {
namespace {

using std::chrono::milliseconds;

const std::string kProbe = RADON_PROBE;

bool waitUntil(const std::function<bool()>& condition, milliseconds timeout = milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return condition();
}

constexpr unsigned long kYellow = 0xFFFF55;

// The probe's picture: a yellow line across the middle, the text "PICTURE TEXT".
struct PictureOnDesktop {
    PictureOnDesktop() : server(1024, 768) {}
    XvfbDisplay server;
    TmuxSession session;
    std::unique_ptr<XDesktop> desktop;
    XDesktop::WindowId window = 0;

    // Starts the probe on this desktop and shows its picture; false (with a failure) if it fails.
    void start(const std::string& environment) {
        ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
        desktop = std::make_unique<XDesktop>(server.name());
        ASSERT_TRUE(desktop->connected());
        session.start(
            80, 25,
            runAndReport("env " + environment + " DISPLAY=" + server.name() + " " + shellQuoted(kProbe)));
        ASSERT_TRUE(session.waitForText("PROBE READY")) << session.dump();
        session.sendKeys({"-l", "i"});
        ASSERT_TRUE(session.waitForText("PICTURE TEXT")) << session.dump();
    }
};

#define REQUIRE_DESKTOP_TOOLS()                                             \
    if (!XvfbDisplay::available()) GTEST_SKIP() << "Xvfb is not installed"; \
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed"

struct Answer {
    const char* name;
    std::function<void(PictureOnDesktop&)> give;
    const char* seenAfter;  // in the terminal
};

void PrintTo(const Answer& answer, std::ostream* out) {
    *out << answer.name;
}

class PictureWindowOnTerminal : public ::testing::TestWithParam<Answer> {};

// The picture shows in its own window and in the terminal; an answer from either side leaves
// it, the window goes and the text screen comes back as it was.
TEST_P(PictureWindowOnTerminal, ShowsThePictureInAWindowUntilAKeyLeavesIt) {
#ifndef RADON_HAVE_SDL2
    GTEST_SKIP() << "built without SDL2";
#endif
    REQUIRE_DESKTOP_TOOLS();
    PictureOnDesktop run;
    run.start("-u RADON_NO_WINDOW");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return run.desktop->shownWindow().has_value(); })) << "no window appeared";
    run.window = *run.desktop->shownWindow();
    EXPECT_EQ(run.desktop->size(run.window), std::make_pair(640, 480));
    ASSERT_TRUE(waitUntil([&] { return run.desktop->pixel(run.window, 320, 240) == kYellow; }));
    EXPECT_EQ(run.desktop->pixel(run.window, 100, 240), kYellow);
    EXPECT_EQ(run.desktop->pixel(run.window, 539, 240), kYellow);
    EXPECT_EQ(run.desktop->pixel(run.window, 99, 240), 0u);
    EXPECT_EQ(run.desktop->pixel(run.window, 540, 240), 0u);
    EXPECT_EQ(run.desktop->pixel(run.window, 320, 239), 0u);

    GetParam().give(run);
    ASSERT_TRUE(run.session.waitForText(GetParam().seenAfter)) << run.session.dump();
    EXPECT_TRUE(waitUntil([&] { return !run.desktop->shownWindow().has_value(); })) << "the window stayed";
    if (std::string(GetParam().seenAfter) == "BACK") {
        EXPECT_EQ(run.session.text(1, 1, 11), "TEXT SCREEN");
        EXPECT_EQ(run.session.text(2, 1, 4), "BACK");
        EXPECT_FALSE(run.session.showsText("PICTURE TEXT")) << run.session.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PictureWindowOnTerminal,
    ::testing::Values(
        Answer{"EnterInTheWindow",
               [](PictureOnDesktop& run) { run.desktop->pressKey(run.window, XDesktop::Key::Enter); },
               "BACK"},
        Answer{"CloseButton", [](PictureOnDesktop& run) { run.desktop->pressCloseButton(run.window); },
               "BACK"},
        Answer{"SpaceInTheTerminal", [](PictureOnDesktop& run) { run.session.sendKeys({"Space"}); }, "BACK"},
        Answer{"CtrlCInTheWindow",
               [](PictureOnDesktop& run) {
                   run.desktop->pressKey(run.window, XDesktop::Key::ControlLeft);
                   run.desktop->pressKey(run.window, XDesktop::Key::C, true);
               },
               "AFTER rc=130 modes=same"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureWindowOnTerminal, TheTerminalAloneShowsThePictureWhenAskedTo) {
    REQUIRE_DESKTOP_TOOLS();
    PictureOnDesktop run;
    run.start("RADON_NO_WINDOW=1");
    if (HasFatalFailure()) return;
    EXPECT_FALSE(run.desktop->shownWindow().has_value());
    run.session.sendKeys({"Space"});
    ASSERT_TRUE(run.session.waitForText("BACK")) << run.session.dump();
    EXPECT_FALSE(run.desktop->shownWindow().has_value());
}

}  // namespace
}  // namespace radon::testing
