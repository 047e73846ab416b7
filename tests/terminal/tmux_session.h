#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace radon::testing {

// One character cell as a person sees it in the pane: the glyph (UTF-8) and its colours, as
// terminal colour numbers (-1: the terminal's default).
struct PaneCell {
    std::string glyph = " ";
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
};

using PaneScreen = std::vector<std::vector<PaneCell>>;

// Turns `capture-pane -p -e` output into cells, one row per line.
PaneScreen parseCapture(const std::string& capture, int columns);

// A real terminal for one test: a private tmux server on a socket in a fresh directory, with one
// pane of the given size running a bash script. The server goes when the session does.
class TmuxSession {
  public:
    static bool available();

    TmuxSession();
    ~TmuxSession();

    // Starts the pane; the script runs in `workDirectory()` with TERM and a UTF-8 LANG set.
    void start(int columns, int rows, const std::string& script, const std::string& term = "screen-256color");
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    const std::filesystem::path& directory() const { return dir_.path(); }
    std::filesystem::path workDirectory() const { return dir_.path() / "work"; }

    void sendKeys(const std::vector<std::string>& tmuxKeyNames);
    void resize(int columns, int rows);
    // A tmux format about the pane, e.g. "#{pane_dead}" or "#{alternate_on}".
    std::string query(const std::string& format);

    PaneScreen screen();
    std::string text(int row, int column, int length);  // 1-based, from a fresh capture
    std::string dump();                                 // every row, for failure messages
    bool showsText(const std::string& text);            // on any row

    // Polls until the condition holds or the time is up; true when it held.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    bool waitForText(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

  private:
    std::string tmux(const std::vector<std::string>& arguments);

    TempDir dir_;
    int columns_ = 80;
    bool started_ = false;
    std::filesystem::path socket_;
    std::filesystem::path config_;
};

// Text of cells of one row.
std::string rowText(const PaneScreen& screen, int row, int column, int length);

// Runs a command line with /bin/sh; its output (stdout and stderr) and exit status.
struct CommandResult {
    std::string output;
    int status = -1;
};
CommandResult runCommand(const std::string& commandLine);

std::string shellQuoted(const std::string& text);

// Script lines that run a command, then show "AFTER rc=<status> modes=same" (or "modes=changed"
// when the terminal's line modes differ from before) and wait for a line, keeping the pane open.
std::string runAndReport(const std::string& command);

}  // namespace radon::testing
