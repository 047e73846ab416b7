// The real radon in a real terminal: what a person sees, and that every way out gives the
// terminal back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/terminal/tmux_session.h"

namespace radon::testing {
namespace {

namespace fs = std::filesystem;

// RADON_BIN_DIR is a macro given by the build, so the tests run the binary just built and not one
// found on the PATH.
const fs::path kBuiltRadon = fs::path(RADON_BIN_DIR) / "radon";

// A macro and not a function because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on. It therefore comes first in
// each test that opens a session.
#define REQUIRE_TMUX() \
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed"

// Copies radon alone into the session's bin/, so that its neighbours are only what a test puts
// there, and returns the script line that starts it and then reports how it ended.
std::string installRadon(const TmuxSession& session) {
    const fs::path bin = session.directory() / "bin";
    fs::create_directories(bin);
    fs::copy_file(kBuiltRadon, bin / "radon", fs::copy_options::overwrite_existing);
    // The path is quoted because it goes into a shell script line.
    return runAndReport(shellQuoted((bin / "radon").string()));
}

// Puts a small executable beside radon to play a model. The bin directory must exist already, so
// installRadon is called first.
void putScript(const TmuxSession& session, const std::string& name, const std::string& text) {
    const fs::path path = session.directory() / "bin" / name;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // file is made executable and run.
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
}

// The title's place, row 9 and columns 33 to 46, counted from 1, is the sign that the menu is up.
// Tests wait for it before typing, as the program draws in its own time.
bool menuShown(TmuxSession& session) {
    return session.text(9, 33, 14) == "RADON PROGRAMS";
}

// After the program: the normal screen is back with the shell's text at its usual place, the
// cursor visible, the colours and keypad mode reset.
void expectTerminalRestored(TmuxSession& session, const std::string& after) {
    // A failed ASSERT leaves only this helper, so the checks below are skipped but the calling
    // test goes on with its next line.
    ASSERT_TRUE(session.waitForText(after)) << session.dump();
    EXPECT_EQ(session.query("#{alternate_on}"), "0") << "still on the alternate screen";
    EXPECT_EQ(session.query("#{cursor_flag}"), "1") << "cursor left hidden";
    EXPECT_EQ(session.query("#{keypad_cursor_flag}"), "0") << "keypad left in application mode";
    // One snapshot serves the search and the cell checks, so they all speak of the same moment.
    const PaneScreen screen = session.screen();
    int row = 1;
    // Finds the report anywhere in a row, while the check after the loop wants it at column 1. If
    // no row holds it, the loop stops at the last row, still a valid one, and that check fails.
    while (row < static_cast<int>(screen.size()) &&
           rowText(screen, row, 1, 80).find(after) == std::string::npos) {
        ++row;
    }
    EXPECT_EQ(rowText(screen, row, 1, static_cast<int>(after.size())), after) << session.dump();
    // rowText counts rows from 1 but the cell arrays from 0, hence the row - 1.
    const PaneCell& first = screen[row - 1][0];
    EXPECT_EQ(first.foreground, -1);
    EXPECT_EQ(first.background, -1);
    EXPECT_FALSE(first.bold || first.blink);
    EXPECT_EQ(session.dump().find("RADON PROGRAMS"), std::string::npos) << "the menu is still shown";
}

TEST(RadonOnTerminal, ShowsTheFramedMenuInItsColours) {
    REQUIRE_TMUX();
    TmuxSession session;
    session.start(80, 25, installRadon(session));
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    const PaneScreen screen = session.screen();

    struct Glyph {
        int row, column;
        const char* glyph;
    };
    // Corners, sides and the joints of the two inner lines, at rows 10 and 15. Rows and columns
    // count from 1.
    const Glyph frame[] = {
        {8, 22, "╔"},  {8, 58, "╗"},  {17, 22, "╚"}, {17, 58, "╝"}, {9, 22, "║"},  {9, 58, "║"},
        {16, 58, "║"}, {10, 22, "╟"}, {10, 58, "╢"}, {15, 22, "╟"}, {15, 58, "╢"}, {10, 40, "─"},
    };
    for (const Glyph& expected : frame) {
        EXPECT_EQ(rowText(screen, expected.row, expected.column, 1), expected.glyph)
            << "row " << expected.row << ", column " << expected.column;
    }
    // Built in a loop because the glyph takes several bytes in UTF-8, so the string constructor
    // that repeats a char cannot make it. The frame stands in columns 22 and 58, which leaves 58 -
    // 22 - 1 = 35 between them.
    std::string doubleLine;
    for (int i = 0; i < 35; ++i) doubleLine += "═";
    EXPECT_EQ(rowText(screen, 8, 23, 35), doubleLine);
    EXPECT_EQ(rowText(screen, 17, 23, 35), doubleLine);
    // Twenty characters from column 30 put the selected number in column 49, the cell that other
    // tests read to learn the selection.
    EXPECT_EQ(rowText(screen, 16, 30, 20), "Enter Selection:   1");

    // Terminal colour numbers: blue is 4, light grey 7.
    EXPECT_EQ(screen[0][0].background, 4) << "the screen is blue";
    EXPECT_EQ(rowText(screen, 11, 26, 18), "[ 1 ]  SUCTION PIT");
    // The item's 18 characters fill columns 26 to 43; row 11 is screen[10], and each column is one
    // less as an index. The selected item has the menu's two colours swapped, the spaces inside
    // its text included.
    for (int column = 26; column < 26 + 18; ++column) {
        EXPECT_EQ(screen[10][column - 1].foreground, 4) << "item 1 text is blue, column " << column;
        EXPECT_EQ(screen[10][column - 1].background, 7) << "item 1 is on light grey, column " << column;
    }
    EXPECT_EQ(rowText(screen, 12, 26, 15), "[ 2 ]  DRAINMAT");
    // First cell of item 2, row 12 and column 26: an item that is not selected keeps light grey on
    // blue.
    EXPECT_EQ(screen[11][25].foreground, 7);
    EXPECT_EQ(screen[11][25].background, 4);
    EXPECT_EQ(screen[8][32].foreground, 7) << "the title is light grey on blue";
}

// Many shells run with the plain C locale in a UTF-8 terminal: the frame must still be drawn.
TEST(RadonOnTerminal, APlainCLocaleStillGetsTheBoxDrawingGlyphs) {
    REQUIRE_TMUX();
    TmuxSession session;
    // The export is a line of the script ahead of the start line, so radon inherits the setting.
    session.start(80, 25, "export LANG=C\n" + installRadon(session));
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    // Lengths count characters and not bytes: 2 covers both of these glyphs.
    EXPECT_EQ(session.text(8, 22, 2), "╔═");
    EXPECT_EQ(session.text(10, 58, 1), "╢");
}

TEST(RadonOnTerminal, TheHighlightFollowsTheCursorKeys) {
    REQUIRE_TMUX();
    TmuxSession session;
    session.start(80, 25, installRadon(session));
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();

    // True when the given item alone is on light grey and the number in the selection field
    // agrees. Item n stands on row 10 + n, so it is screen[9 + n], and column 26 is index 25.
    // Testing all three items catches a highlight that was not removed from the item left behind.
    const auto highlighted = [&](int item) {
        const PaneScreen screen = session.screen();
        for (int other = 1; other <= 3; ++other) {
            const bool light = screen[9 + other][25].background == 7;
            if (light != (other == item)) return false;
        }
        return rowText(screen, 16, 49, 1) == std::to_string(item);
    };
    // Each move is awaited before the next key, so a step that goes wrong shows up by itself.
    session.sendKeys({"Down"});
    EXPECT_TRUE(session.waitFor([&] { return highlighted(2); })) << session.dump();
    session.sendKeys({"Down"});
    EXPECT_TRUE(session.waitFor([&] { return highlighted(3); })) << session.dump();
    // Two keys sent together, from item 3 past item 2 to item 1; only the final state is awaited,
    // since the one between may be gone before it is seen.
    session.sendKeys({"Up", "Up"});
    EXPECT_TRUE(session.waitFor([&] { return highlighted(1); })) << session.dump();
}

TEST(RadonOnTerminal, QuitEndsTheProgramAndGivesTheTerminalBack) {
    REQUIRE_TMUX();
    TmuxSession session;
    session.start(80, 25, installRadon(session));
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    // Two steps down from item 1 reach item 3, Quit, and Enter takes it.
    session.sendKeys({"Down", "Down", "Enter"});
    expectTerminalRestored(session, "AFTER rc=0 modes=same");
    EXPECT_TRUE(fs::is_empty(session.workDirectory())) << "the launcher writes no file";
    // The pane stays open after the report, so its contents can be examined, and ends once Enter
    // is typed.
    session.sendKeys({"Enter"});
    EXPECT_TRUE(session.waitFor([&] { return session.query("#{pane_dead}") == "1"; }));
}

TEST(RadonOnTerminal, CtrlCEndsItAndGivesTheTerminalBack) {
    REQUIRE_TMUX();
    TmuxSession session;
    session.start(80, 25, installRadon(session));
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    session.sendKeys({"C-c"});
    // 130 is the shell's customary status for an interrupt: 128 plus 2, the number of SIGINT.
    expectTerminalRestored(session, "AFTER rc=130 modes=same");
}

TEST(RadonOnTerminal, AMissingModelIsReportedAndTheMenuComesBack) {
    REQUIRE_TMUX();
    TmuxSession session;
    session.start(80, 25, installRadon(session));  // no matsim beside it
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    // Item 2, DRAINMAT, is the one that needs the matsim program.
    session.sendKeys({"Down", "Enter"});
    ASSERT_TRUE(session.waitForText("The program MATSIM cannot be started:")) << session.dump();
    EXPECT_TRUE(session.showsText("it is not installed beside this one."));
    session.sendKeys({"Space"});
    // All three conditions are awaited together, because the message and the menu need not change
    // in the same instant. The highlight is expected on item 1 although item 2 was chosen.
    ASSERT_TRUE(session.waitFor([&] {
        return menuShown(session) && !session.showsText("cannot be started") &&
               session.screen()[10][25].background == 7;
    })) << "the menu is back with item 1 highlighted:\n"
        << session.dump();
    // Selects by typing the number where other tests use the cursor keys, and shows that the menu
    // still works after the failure.
    session.sendKeys({"3", "Enter"});
    expectTerminalRestored(session, "AFTER rc=0 modes=same");
}

TEST(RadonOnTerminal, HandsOverToTheModelBesideItInTheSameDirectory) {
    REQUIRE_TMUX();
    TmuxSession session;
    const std::string script = installRadon(session);
    // The script prints its argument count and its working directory: it must get no arguments and
    // run where the user started radon, not in the bin directory that holds it.
    putScript(session, "pitsim", "#!/bin/sh\necho \"PITSIM STARTED args=$# cwd=$(pwd)\"\n");
    session.start(80, 25, script);
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    session.sendKeys({"Enter"});
    // The report comes after the program has ended, so by then the model's line has been written.
    ASSERT_TRUE(session.waitForText("AFTER rc=0 modes=same")) << session.dump();
    EXPECT_TRUE(session.showsText("PITSIM STARTED args=0 cwd=" + session.workDirectory().string()))
        << session.dump();
    // The script only prints a line and never touches the screen modes, so the normal screen and
    // the visible cursor must be radon's doing before the hand-over.
    EXPECT_EQ(session.query("#{alternate_on}"), "0");
    EXPECT_EQ(session.query("#{cursor_flag}"), "1");
}

TEST(RadonOnTerminal, AModelThatWillNotStartIsReportedAfterTheTerminalIsBack) {
    REQUIRE_TMUX();
    TmuxSession session;
    const std::string script = installRadon(session);
    // The file exists and is executable, so it counts as installed, but the system cannot run it
    // because its interpreter does not exist. The failure thus shows only at the start itself,
    // when the terminal has been given back: radon ends with status 1 and does not return to its
    // menu.
    putScript(session, "pitsim", "#!/nonexistent/interpreter\n");
    session.start(80, 25, script);
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    session.sendKeys({"Enter"});
    expectTerminalRestored(session, "AFTER rc=1 modes=same");
    EXPECT_TRUE(session.showsText("The program PITSIM cannot be started")) << session.dump();
}

TEST(RadonOnTerminal, ALargerTerminalShowsTheScreenInItsTopLeftCorner) {
    REQUIRE_TMUX();
    TmuxSession session;
    session.start(100, 30, installRadon(session));
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    const PaneScreen screen = session.screen();
    EXPECT_EQ(rowText(screen, 8, 22, 1), "╔");
    // Column 80 of rows 1 and 25 are the right-hand corners of the program's screen; the two cells
    // tested after them are the first ones outside it, column 81 and row 26.
    EXPECT_EQ(screen[0][79].background, 4);
    EXPECT_EQ(screen[24][79].background, 4);
    EXPECT_NE(screen[0][80].background, 4) << "nothing right of column 80";
    EXPECT_NE(screen[25][0].background, 4) << "nothing below row 25";
}

TEST(RadonOnTerminal, ASmallerTerminalAsksToBeEnlargedWhileTheProgramGoesOn) {
    REQUIRE_TMUX();
    TmuxSession session;
    // Too small both ways here; the last resize of the test makes only the width too small, which
    // must bring the notice up as well.
    session.start(60, 20, installRadon(session));
    ASSERT_TRUE(session.waitForText("at least 80x25")) << session.dump();
    session.sendKeys({"Down"});  // typed at the notice: no answer to a menu the user cannot see
    session.resize(80, 25);
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    // Had the Down been kept and played later, item 2 would be highlighted now. The key has to be
    // dropped, not put off.
    EXPECT_EQ(session.screen()[10][25].background, 7) << "item 1 still highlighted:\n" << session.dump();
    EXPECT_FALSE(session.showsText("at least 80x25"));
    // The same key again, this time with the menu visible, so it must move the highlight to row
    // 12.
    session.sendKeys({"Down"});
    EXPECT_TRUE(session.waitFor([&] { return session.screen()[11][25].background == 7; }))
        << "keys act again once the screen shows:\n"
        << session.dump();
    session.resize(70, 25);
    EXPECT_TRUE(session.waitForText("at least 80x25")) << session.dump();
}

// Shrunk at the launcher, the terminal shows only the notice: "2" and Enter typed then start no
// model unseen, while Ctrl+C still ends the program.
TEST(RadonOnTerminal, WhileTheTooSmallNoticeIsUpNoKeyReachesTheProgram) {
    REQUIRE_TMUX();
    TmuxSession session;
    const std::string script = installRadon(session);
    putScript(session, "matsim", "#!/bin/sh\necho \"MATSIM STARTED\"\n");
    session.start(80, 25, script);
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    session.resize(60, 20);
    ASSERT_TRUE(session.waitForText("at least 80x25")) << session.dump();
    // On a visible menu these two keys would start matsim, whose script would print its line.
    session.sendKeys({"2", "Enter"});
    // Expects the wait to fail, so a good run spends the whole second here, giving a wrongly
    // started model time to show itself.
    EXPECT_FALSE(session.waitForText("MATSIM STARTED", std::chrono::milliseconds(1000))) << session.dump();
    session.resize(80, 25);
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); })) << session.dump();
    EXPECT_EQ(session.screen()[10][25].background, 7) << "item 1 still highlighted:\n" << session.dump();
    // Column 49 of row 16 holds the selected number, so a 2 that was taken without its Enter would
    // show here.
    EXPECT_NE(session.text(16, 49, 1), "2") << "the 2 was not taken:\n" << session.dump();

    // Shrunk a second time to try Ctrl+C under the notice, the one key that must still work there.
    session.resize(60, 20);
    ASSERT_TRUE(session.waitForText("at least 80x25")) << session.dump();
    session.sendKeys({"C-c"});
    ASSERT_TRUE(session.waitForText("AFTER rc=130")) << session.dump();
    // Checked again after the end, in case the keys typed earlier were acted on late.
    EXPECT_FALSE(session.showsText("MATSIM STARTED")) << session.dump();
}

// Input comes from /dev/null, so these answers cannot depend on a terminal. Status 0 goes with a
// request that was answered and 2 with a refused argument; a plain file name is refused just as an
// unknown option is.
TEST(RadonArguments, HelpAndVersionAnswerWithoutATerminalAndOthersAreRefused) {
    struct Case {
        const char* arguments;
        int status;
        const char* shows;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: radon [--help | --version]"},
        {"--version", 0, "RADON version 2.1"},
        {"-x", 2, "unexpected argument '-x'"},
        {"data.txt", 2, "Usage: radon"},
    };
    for (const Case& c : cases) {
        const CommandResult result =
            runCommand(shellQuoted(kBuiltRadon.string()) + " " + c.arguments + " </dev/null");
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_NE(result.output.find(c.shows), std::string::npos) << c.arguments << ":\n" << result.output;
        // ESC [ opens a terminal control sequence; finding none shows that the screen was not set
        // up before the arguments were looked at.
        EXPECT_EQ(result.output.find("\x1b["), std::string::npos)
            << "no terminal control for " << c.arguments;
    }
}

TEST(RadonArguments, WithoutATerminalItSaysSoAndEnds) {
    // The order of the redirections matters: 2>&1 first sends the error output to where the
    // standard output goes, then >/dev/null discards the standard output alone. Only the error
    // output is left to read, so the message must be written there.
    const CommandResult result =
        runCommand("{ " + shellQuoted(kBuiltRadon.string()) + " </dev/null 2>&1 >/dev/null; }");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("needs a terminal"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace radon::testing
