// The terminal console through the probe program in a real terminal: glyphs, colours, keys,
// Ctrl+C with and without the trap, signals, failures, pauses, pictures and the write rate.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <regex>

#include "tests/terminal/tmux_session.h"

namespace radon::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Runs during static initialisation and reads kProbe, so it has to stay below it. The two
// functions called here live in another source file but use nothing except their arguments, so the
// order in which the files' globals are set up does not matter.
const std::string kProbe = RADON_PROBE;
const std::string kRunProbe = runAndReport(shellQuoted(kProbe));

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper and the test would run on.
#define REQUIRE_TMUX() \
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed"

// Starts the probe and picks its mode with the first key.
void startProbe(TmuxSession& session, const std::string& mode, const std::string& term = "screen-256color") {
    session.start(80, 25, kRunProbe, term);
    ASSERT_TRUE(session.waitForText("PROBE READY")) << session.dump();
    // With -l tmux types the mode as plain characters instead of looking it up as a key name. The
    // key is sent only after the probe has drawn its prompt. A failed assertion above leaves only
    // this helper, so each test waits for its own text next.
    session.sendKeys({"-l", mode});
}

// The AFTER line comes from the shell script once the probe has ended, so waiting for it first
// makes the queries below describe the terminal as the probe left it. The script then blocks on a
// read, which keeps the pane's state in place.
void expectTerminalRestored(TmuxSession& session, const std::string& after,
                            milliseconds timeout = milliseconds(5000)) {
    ASSERT_TRUE(session.waitForText(after, timeout)) << session.dump();
    EXPECT_EQ(session.query("#{alternate_on}"), "0") << "still on the alternate screen";
    EXPECT_EQ(session.query("#{cursor_flag}"), "1") << "cursor left hidden";
    EXPECT_EQ(session.query("#{keypad_cursor_flag}"), "0") << "keypad left in application mode";
    EXPECT_FALSE(session.showsText("BUSY")) << session.dump();
}

// A number shown after a label, e.g. "PAUSED MS 2003".
long numberAfter(TmuxSession& session, const std::string& label) {
    // The match holds iterators into the screen text, so that text needs a named variable that
    // lives as long. The label goes into the pattern unescaped and must not contain characters
    // special to regular expressions. Without a match the result is -1.
    std::smatch match;
    const std::string screen = session.dump();
    if (!std::regex_search(screen, match, std::regex(label + " ([0-9]+)"))) return -1;
    return std::stol(match[1]);
}

TEST(TerminalConsole, ShowsEveryCodeAsItsCodePage437Glyph) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "g");
    ASSERT_TRUE(session.waitForText("END")) << session.dump();
    const PaneScreen screen = session.screen();
    struct Glyph {
        int code;
        const char* glyph;
    };
    const Glyph glyphs[] = {
        {0, " "},   {1, "☺"},   {3, "♥"},   {10, "◙"},  {13, "♪"},  {24, "↑"},  {25, "↓"},  {26, "→"},
        {27, "←"},  {65, "A"},  {126, "~"}, {127, "⌂"}, {128, "Ç"}, {156, "£"}, {176, "░"}, {178, "▓"},
        {179, "│"}, {182, "╢"}, {186, "║"}, {187, "╗"}, {188, "╝"}, {196, "─"}, {197, "┼"}, {199, "╟"},
        {200, "╚"}, {201, "╔"}, {205, "═"}, {218, "┌"}, {219, "█"}, {224, "α"}, {227, "π"}, {230, "µ"},
        {241, "±"}, {248, "°"}, {251, "√"}, {253, "²"}, {254, "■"},
    };
    for (const Glyph& expected : glyphs) {
        // The probe's chart starts at row 3, column 5, with 16 codes a row: code 65 is at row 3 +
        // 4 = 7, column 5 + 1 = 6.
        EXPECT_EQ(rowText(screen, 3 + expected.code / 16, 5 + expected.code % 16, 1), expected.glyph)
            << "code " << expected.code;
    }
    // Every glyph takes exactly one cell: each row of 16 codes ends where it should.
    for (int row = 3; row < 19; ++row) EXPECT_EQ(rowText(screen, row, 21, 1), "|") << "row " << row;
}

// DOS colour numbers shown as the terminal's: blue 1 is the terminal's 4, red 4 its 1, and so on.
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

TEST(TerminalConsole, ShowsTheSixteenColoursAndBlinking) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "g");
    ASSERT_TRUE(session.waitForText("END")) << session.dump();
    const PaneScreen screen = session.screen();
    for (int colour = 0; colour < 16; ++colour) {
        // The cells are indexed from 0 while the probe counts from 1: colour 3, written at row 20,
        // column 7, is screen[19][6].
        const PaneCell& sample = screen[19][2 * colour];
        EXPECT_EQ(sample.foreground, kTerminalColour[colour]) << "foreground " << colour;
        // With 256 colours the bright ones have numbers of their own, so DOS 12 has to arrive as 9
        // and not as bold 1.
        EXPECT_FALSE(sample.bold) << "foreground " << colour;
    }
    for (int colour = 0; colour < 8; ++colour) {
        EXPECT_EQ(screen[20][2 * colour].background, kTerminalColour[colour]) << "background " << colour;
    }
    const PaneCell& blinking = screen[21][0];
    EXPECT_TRUE(blinking.blink);
    EXPECT_EQ(blinking.foreground, 1) << "blinking red";
    EXPECT_EQ(blinking.background, 4);
}

TEST(TerminalConsole, BrightColoursAreBoldOnAnEightColourTerminal) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "g", "screen");
    ASSERT_TRUE(session.waitForText("END")) << session.dump();
    const PaneScreen screen = session.screen();
    for (int colour = 0; colour < 16; ++colour) {
        const PaneCell& sample = screen[19][2 * colour];
        // Eight colours leave bold to mark the bright half: DOS 12 becomes 12 % 8 = 4, which is
        // the terminal's 1, with bold set.
        EXPECT_EQ(sample.foreground, kTerminalColour[colour % 8]) << "foreground " << colour;
        EXPECT_EQ(sample.bold, colour >= 8) << "foreground " << colour;
    }
}

TEST(TerminalConsole, KeysGiveThePcKeyCodesInTheOrderTyped) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "k");
    ASSERT_TRUE(session.waitForText("KEYS")) << session.dump();
    // The last two keys are typed characters rather than named keys: é must arrive as its single
    // code page 437 byte, 82, and C-m is the carriage return that Enter also sends.
    session.sendKeys({"F1", "Up", "Down", "Left", "Right", "Enter", "BSpace", "F5", "Home", "a", "é", "C-m"});
    const char* expected[] = {"00 3B", "00 48", "00 50", "00 4B", "00 4D", "0D",
                              "08",    "00 85", "00 85", "61",    "82",    "0D"};
    // The probe echoes one key a row from row 2, so the twelfth lands in row 13. Once it is there,
    // the eleven before it have been drawn.
    ASSERT_TRUE(session.waitFor([&] { return session.text(13, 1, 2) == "0D"; })) << session.dump();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(session.text(2 + i, 1, static_cast<int>(std::strlen(expected[i]))), expected[i])
            << "key " << i;
    }
    session.sendKeys({"q"});
    expectTerminalRestored(session, "AFTER rc=0 modes=same");
}

// A terminal description that lacks a key the terminal sends (Home as ESC [ 1 ~ to an xterm
// description): one extended key, not an Esc followed by typing.
TEST(TerminalConsole, AnUnknownKeySequenceIsOneExtendedKey) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "k", "xterm-256color");
    ASSERT_TRUE(session.waitForText("KEYS")) << session.dump();
    session.sendKeys({"Home", "a", "Escape"});
    // Escape is the third key, so finding it in row 4 also proves the count: a Home sequence split
    // into several keys would have pushed it further down.
    ASSERT_TRUE(session.waitFor([&] { return session.text(4, 1, 2) == "1B"; })) << session.dump();
    EXPECT_EQ(session.text(2, 1, 6), "00 85 ");
    EXPECT_EQ(session.text(3, 1, 3), "61 ");
}

TEST(TerminalConsole, EscapeIsRecognisedPromptly) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "k");
    ASSERT_TRUE(session.waitForText("KEYS")) << session.dump();
    // Taken before the key is sent, so the measured time includes running tmux and the polling
    // interval as well as the probe's own delay.
    const auto sent = std::chrono::steady_clock::now();
    session.sendKeys({"Escape"});
    ASSERT_TRUE(session.waitFor([&] { return session.text(2, 1, 2) == "1B"; })) << session.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, milliseconds(800)) << "curses' own delay is a second";
    EXPECT_EQ(session.text(2, 1, 3), "1B ") << "Esc alone, not the start of another key";
}

// Without the trap, Ctrl+C ends the program: at its next screen write, or, in a computation that
// never calls the console, a moment later.
TEST(TerminalConsole, UntrappedCtrlCEndsAComputation) {
    REQUIRE_TMUX();
    struct Case {
        const char* mode;
        const char* what;
        milliseconds within;
    };
    const Case cases[] = {
        {"u", "writing progress", milliseconds(1000)},
        {"b", "without console calls", milliseconds(3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmuxSession session;
        startProbe(session, c.mode);
        ASSERT_TRUE(session.waitForText("BUSY PID")) << session.dump();
        const auto sent = std::chrono::steady_clock::now();
        session.sendKeys({"C-c"});
        // The wait is two seconds longer than the limit, so a program that ends late still gets
        // its terminal checked and fails on the time below. 130 is 128 plus SIGINT's number, 2.
        expectTerminalRestored(session, "AFTER rc=130 modes=same", c.within + milliseconds(2000));
        EXPECT_LT(std::chrono::steady_clock::now() - sent, c.within);
    }
}

TEST(TerminalConsole, ArmedTrapRecordsCtrlCForTheProgram) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "t");
    // The probe shows ARMED after arming the trap, so the key cannot arrive while Ctrl+C would
    // still end the program.
    ASSERT_TRUE(session.waitForText("ARMED")) << session.dump();
    session.sendKeys({"C-c"});
    ASSERT_TRUE(session.waitForText("CAUGHT")) << session.dump();
    EXPECT_TRUE(session.showsText("TRAPPED"));
    // The probe's failure texts, NOT TRAPPED and NOT CAUGHT, contain the words looked for above,
    // so only the absence of NOT tells success from failure.
    EXPECT_FALSE(session.showsText("NOT"));
    EXPECT_EQ(session.query("#{pane_dead}"), "0");
    session.sendKeys({"Space"});
    expectTerminalRestored(session, "AFTER rc=0 modes=same");
}

TEST(TerminalConsole, TerminationSignalsGiveTheTerminalBack) {
    REQUIRE_TMUX();
    struct Case {
        int signal;
        const char* after;
    };
    // The shell reports 128 plus the signal's number: 15 gives 143 and 1 gives 129.
    const Case cases[] = {{SIGTERM, "AFTER rc=143 modes=same"}, {SIGHUP, "AFTER rc=129 modes=same"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        TmuxSession session;
        startProbe(session, "b");
        ASSERT_TRUE(session.waitForText("BUSY PID")) << session.dump();
        const long pid = numberAfter(session, "BUSY PID");
        // This must stop the test before the kill: numberAfter gives -1 when it finds nothing, and
        // kill would take -1 as every process it may signal and 0 as the test's own process group.
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), c.signal), 0);
        expectTerminalRestored(session, c.after);
    }
}

TEST(TerminalConsole, AnUncaughtErrorGivesTheTerminalBackAndIsReported) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "e");
    expectTerminalRestored(session, "AFTER rc=1 modes=same");
    EXPECT_TRUE(session.showsText("probe: probe failure")) << session.dump();
}

TEST(TerminalConsole, PauseWaitsAboutTwoSecondsAndKeysTypedMeanwhileWait) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "p");
    ASSERT_TRUE(session.waitForText("PAUSING")) << session.dump();
    session.sendKeys({"-l", "abc"});
    // A separate call, because under -l the name Enter would be typed as five letters. The probe
    // collects keys until this one arrives.
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText("TYPED", milliseconds(6000))) << session.dump();
    const long paused = numberAfter(session, "PAUSED MS");
    // The lower bound fails if the typed keys cut the pause short; the upper one leaves room for a
    // busy machine.
    EXPECT_GE(paused, 1900);
    EXPECT_LE(paused, 3000);
    EXPECT_TRUE(session.showsText("TYPED abc")) << session.dump();
}

TEST(TerminalConsole, APictureReplacesTheTextScreenUntilItIsLeft) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "i");
    ASSERT_TRUE(session.waitForText("PICTURE TEXT")) << session.dump();
    EXPECT_FALSE(session.showsText("TEXT SCREEN"));
    session.sendKeys({"Space"});
    ASSERT_TRUE(session.waitForText("BACK")) << session.dump();
    // The probe writes only BACK, in row 2, after leaving the picture, so row 1 can show this text
    // only if the console put it back.
    EXPECT_EQ(session.text(1, 1, 11), "TEXT SCREEN");
    EXPECT_FALSE(session.showsText("PICTURE TEXT"));
}

#ifndef RADON_WRITE_LIMIT_MS
// A value defined for the compilation takes the place of this limit.
#define RADON_WRITE_LIMIT_MS 1000
#endif

// A model writes its progress after every sweep: the terminal must not slow it down.
TEST(TerminalConsole, ManyScreenWritesTakeWellUnderASecond) {
    REQUIRE_TMUX();
    TmuxSession session;
    startProbe(session, "w");
    // Waits far beyond the default limit, so that a slow run fails with its measured time rather
    // than with a missing text.
    ASSERT_TRUE(session.waitForText("WRITES 100000 MS", milliseconds(10000))) << session.dump();
    const long elapsed = numberAfter(session, "WRITES 100000 MS");
    std::cout << "100000 writeNumber calls on the terminal console: " << elapsed << " ms\n";
    EXPECT_GE(elapsed, 0);
    EXPECT_LT(elapsed, RADON_WRITE_LIMIT_MS);
}

}  // namespace
}  // namespace radon::testing
