// The two models in a real terminal, started from the launcher as a user starts them: an analysis
// of the default inputs leaves its files in the working directory, and Ctrl+C in a long mat run
// abandons it without touching the files of an earlier run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/terminal/tmux_session.h"

namespace radon::testing {
namespace {

namespace fs = std::filesystem;

// Whether the progress screen shows a counter of two sweeps or more. The screen shows passes as the
// terminal takes them, so a given count may never be shown (a slow build sweeps past it between two).
bool sweptTwice(TmuxSession& pane) {
    const std::string label = "COUNTER            :  ";
    const std::string screen = pane.dump();
    const std::size_t at = screen.find(label);
    return at != std::string::npos && std::atol(screen.c_str() + at + label.size()) >= 2;
}

constexpr auto kRunTime = std::chrono::milliseconds(120000);  // a sanitized default analysis is slow

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

long lineCount(const fs::path& path) {
    const std::string text = fileText(path);
    return std::count(text.begin(), text.end(), '\n');
}

// A number item padded to its print zone, as the data files join their numbers.
std::string zone(const std::string& item) {
    return item + std::string(14 - item.size(), ' ');
}

void putFile(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// A pane running the programs copied into a folder of their own, the launcher first.
class ModelsOnTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        fs::create_directories(bin());
        for (const char* program : {"radon", "pitsim", "matsim"}) {
            fs::copy_file(fs::path(RADON_BIN_DIR) / program, bin() / program);
        }
    }
    fs::path bin() const { return session.directory() / "bin"; }
    fs::path work() const { return session.workDirectory(); }
    void start(const std::string& program) {
        session.start(80, 25, runAndReport(shellQuoted((bin() / program).string())));
    }
    // Waits for the menu itself ("MAIN MENU" also ends the progress screens' last line).
    void choose(const std::string& menuTitle, const std::string& item) {
        ASSERT_TRUE(session.waitFor([&] {
            return session.showsText(menuTitle) && session.showsText("Enter Selection:");
        })) << session.dump();
        session.sendKeys({item, "Enter"});
    }
    void answerDefaults() {
        ASSERT_TRUE(session.waitForText("DO YOU WISH TO EDIT")) << session.dump();
        session.sendKeys({"N", "Enter"});
        ASSERT_TRUE(session.waitForText("DO YOU WANT TO CONTINUE")) << session.dump();
        session.sendKeys({"Y", "Enter"});
    }

    TmuxSession session;
};

TEST_F(ModelsOnTerminal, SuctionPitAnalysisOfTheDefaultsLeavesItsFiles) {
    start("radon");
    choose("RADON PROGRAMS", "1");
    ASSERT_TRUE(session.waitForText("SUCTION PIT")) << session.dump();
    ASSERT_TRUE(session.waitForText("Press any key to continue...")) << session.dump();
    session.sendKeys({"Space"});
    choose("MAIN MENU", "2");
    answerDefaults();
    ASSERT_TRUE(session.waitForText("Press any key to return to MAIN MENU", kRunTime)) << session.dump();
    EXPECT_TRUE(session.showsText("NUMBER OF CELL      : 11774")) << session.dump();
    EXPECT_TRUE(session.showsText("COUNTER             : 427")) << session.dump();

    EXPECT_EQ(lineCount(work() / "contour.dat"), 841);
    EXPECT_EQ(fileText(work() / "contour.dat").substr(0, 2), " 1");
    EXPECT_TRUE(fs::exists(work() / "suctpit.tmp"));

    // Quit removes the run record and goes back to the launcher, whose Quit ends the suite.
    session.sendKeys({"Space"});
    choose("MAIN MENU", "4");
    choose("RADON PROGRAMS", "3");
    ASSERT_TRUE(session.waitForText("AFTER rc=0 modes=same")) << session.dump();
    EXPECT_FALSE(fs::exists(work() / "suctpit.tmp"));
    EXPECT_TRUE(fs::exists(work() / "contour.dat"));
}

TEST_F(ModelsOnTerminal, DrainmatAnalysisOfTheDefaultsLeavesItsFiles) {
    start("radon");
    choose("RADON PROGRAMS", "2");
    ASSERT_TRUE(session.waitForText("Press any key to continue...")) << session.dump();
    session.sendKeys({"Space"});
    choose("MAIN MENU", "3");
    answerDefaults();
    ASSERT_TRUE(session.waitForText("Press any key to return to MAIN MENU", kRunTime)) << session.dump();
    session.sendKeys({"Space"});
    ASSERT_TRUE(session.waitForText("Enter Selection:")) << session.dump();  // the files are written by then

    EXPECT_EQ(lineCount(work() / "PRES.DAT"), 961);
    EXPECT_EQ(fileText(work() / "MATDIM.TMP"), zone(" 15 ") + zone(" 31 ") + " 31 \r\n");
    EXPECT_TRUE(fs::exists(work() / "OUTP.TMP"));
}

TEST_F(ModelsOnTerminal, CtrlCDuringALongMatRunKeepsTheEarlierFiles) {
    // Inputs ready (as ENTER leaves them) for a large slab, and the files of an earlier run.
    fs::create_directories(work());
    putFile(work() / "FLAG.TMP", "-1            -1 \r\n");
    putFile(work() / "MATSIM.TMP",
            " 150          150           .0000006      400           1             20           "
            "  1             100           50            0             0             0 \r\n");
    const std::string earlierPressures = zone(" 1 ") + zone(" 1 ") + " 0 \r\n";
    const std::string earlierSummary = zone("-1167.336 ") + zone("-1167.256 ") + " 231 \r\n";
    const std::string earlierGrid = zone(" 15 ") + zone(" 31 ") + " 31 \r\n";
    putFile(work() / "PRES.DAT", earlierPressures);
    putFile(work() / "OUTP.TMP", earlierSummary);
    putFile(work() / "MATDIM.TMP", earlierGrid);

    start("matsim");
    choose("MAIN MENU", "3");
    ASSERT_TRUE(session.waitForText("CALCULATION  IN  PROGRESS", kRunTime)) << session.dump();
    ASSERT_TRUE(session.waitFor([&] { return sweptTwice(session); }, kRunTime)) << session.dump();
    session.sendKeys({"C-c"});
    ASSERT_TRUE(session.waitForText("Key Ctrl C has been pressed.  Program has been terminated."))
        << session.dump();
    ASSERT_TRUE(session.waitForText("Enter Selection:", kRunTime)) << session.dump();

    EXPECT_EQ(fileText(work() / "FLAG.TMP"), zone(" 0 ") + " 0 \r\n");
    EXPECT_EQ(fileText(work() / "PRES.DAT"), earlierPressures);
    EXPECT_EQ(fileText(work() / "OUTP.TMP"), earlierSummary);
    EXPECT_EQ(fileText(work() / "MATDIM.TMP"), earlierGrid);
    EXPECT_EQ(session.query("#{pane_dead}"), "0") << "the trap keeps MATSIM running";
}

// SIGTERM and SIGHUP in the same long run: the run unwinds as for Ctrl+C, so that the earlier
// MATDIM.TMP is back beside the earlier PRES.DAT and OUTP.TMP; then the program ends with the
// signal's status and the terminal as it was.
TEST_F(ModelsOnTerminal, TerminationSignalsDuringALongMatRunKeepTheEarlierFiles) {
    const struct {
        int signal;
        const char* after;
    } cases[] = {{SIGTERM, "AFTER rc=143 modes=same"}, {SIGHUP, "AFTER rc=129 modes=same"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        TmuxSession pane;
        const fs::path work = pane.workDirectory();
        fs::create_directories(work);
        putFile(work / "FLAG.TMP", "-1            -1 \r\n");
        putFile(work / "MATSIM.TMP",
                " 150          150           .0000006      400           1             20           "
                "  1             100           50            0             0             0 \r\n");
        const std::string earlierPressures = zone(" 1 ") + zone(" 1 ") + " 0 \r\n";
        const std::string earlierSummary = zone("-1167.336 ") + zone("-1167.256 ") + " 231 \r\n";
        const std::string earlierGrid = zone(" 15 ") + zone(" 31 ") + " 31 \r\n";
        putFile(work / "PRES.DAT", earlierPressures);
        putFile(work / "OUTP.TMP", earlierSummary);
        putFile(work / "MATDIM.TMP", earlierGrid);
        // MATSIM in place of a shell that has told its process id.
        const fs::path pidFile = pane.directory() / "matsim.pid";
        const fs::path starter = pane.directory() / "start-matsim";
        putFile(starter, "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\nexec '" +
                             (bin() / "matsim").string() + "'\n");
        ::chmod(starter.c_str(), 0755);
        pane.start(80, 25, runAndReport(shellQuoted(starter.string())));

        ASSERT_TRUE(pane.waitFor([&] {
            return pane.showsText("MAIN MENU") && pane.showsText("Enter Selection:");
        })) << pane.dump();
        pane.sendKeys({"3", "Enter"});
        ASSERT_TRUE(pane.waitForText("CALCULATION  IN  PROGRESS", kRunTime)) << pane.dump();
        ASSERT_TRUE(pane.waitFor([&] { return sweptTwice(pane); }, kRunTime)) << pane.dump();
        EXPECT_NE(fileText(work / "MATDIM.TMP"), earlierGrid) << "the run's own grid record is written";
        const long pid = std::stol(fileText(pidFile));
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), c.signal), 0);

        ASSERT_TRUE(pane.waitForText(c.after, kRunTime)) << pane.dump();
        EXPECT_EQ(pane.query("#{alternate_on}"), "0") << "still on the alternate screen";
        EXPECT_EQ(pane.query("#{cursor_flag}"), "1") << "cursor left hidden";
        EXPECT_EQ(pane.query("#{keypad_cursor_flag}"), "0") << "keypad left in application mode";
        EXPECT_FALSE(pane.showsText("Key Ctrl C has been pressed")) << pane.dump();
        EXPECT_EQ(fileText(work / "MATDIM.TMP"), earlierGrid);
        EXPECT_EQ(fileText(work / "PRES.DAT"), earlierPressures);
        EXPECT_EQ(fileText(work / "OUTP.TMP"), earlierSummary);
    }
}

}  // namespace
}  // namespace radon::testing
