/*
 * Runs a script in a tmux server of its own and reads back what the pane shows, as plain text or
 * as cells with colours. Starting a session writes the configuration and the script into the
 * session's directory; every later key press, query or capture is a separate tmux command over the
 * same socket. Coloured captures go through a small escape sequence parser that turns them into
 * rows of cells. Nothing announces a change on the screen, so waiting means asking again until the
 * condition holds or the time is up.
 */
#include "tests/terminal/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace radon::testing {

namespace {

const std::string kTmux = RADON_TMUX;

// Applies one SGR sequence's parameters.
void applyGraphicRendition(const std::vector<int>& parameters, PaneCell& pen) {
    // ESC [ m without parameters is a reset, the same as 0.
    if (parameters.empty()) {
        pen = PaneCell{};
        return;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const int p = parameters[i];
        if (p == 0) {
            pen = PaneCell{};
        } else if (p == 1) {
            pen.bold = true;
        } else if (p == 5) {
            pen.blink = true;
        } else if (p == 22) {
            pen.bold = false;
        } else if (p == 25) {
            pen.blink = false;
        } else if (p >= 30 && p <= 37) {
            pen.foreground = p - 30;
        } else if (p == 39) {
            pen.foreground = -1;
        } else if (p >= 40 && p <= 47) {
            pen.background = p - 40;
        } else if (p == 49) {
            pen.background = -1;
        } else if (p >= 90 && p <= 97) {
            pen.foreground = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            pen.background = p - 100 + 8;
        } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
            (p == 38 ? pen.foreground : pen.background) = parameters[i + 2];
            // Steps over the 5 and the colour number, which would otherwise be read as attributes
            // of their own: in 38;5;9 the 5 would switch on blinking.
            i += 2;
        } else if ((p == 38 || p == 48) && i + 4 < parameters.size() && parameters[i + 1] == 2) {
            i += 4;  // direct colour: not used by the console
        }
    }
}

// The first byte tells how many bytes the character has: é is C3 A9, and C3 gives 2.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

PaneScreen parseCapture(const std::string& capture, int columns) {
    PaneScreen screen;
    std::vector<PaneCell> row;
    PaneCell pen;  // tmux writes only the changes, also from one line to the next
    for (std::size_t i = 0; i < capture.size();) {
        const unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            screen.push_back(row);
            row.clear();
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < capture.size() && (std::isdigit(static_cast<unsigned char>(capture[end])) ||
                                            capture[end] == ';' || capture[end] == ':')) {
                ++end;
            }
            // Only sequences ending in m change the pen; others are skipped without effect.
            if (end < capture.size() && capture[end] == 'm') {
                std::vector<int> parameters;
                std::stringstream list(capture.substr(i + 2, end - i - 2));
                for (std::string item; std::getline(list, item, ';');) {
                    parameters.push_back(item.empty() ? 0 : std::stoi(item));
                }
                applyGraphicRendition(parameters, pen);
            }
            // Steps past the final letter. If the capture breaks off inside the sequence, this
            // lies beyond its end and the loop stops.
            i = end + 1;
        } else {
            PaneCell cell = pen;
            const std::size_t length = utf8Length(c);
            cell.glyph = capture.substr(i, length);
            row.push_back(cell);
            i += length;
        }
    }
    if (!row.empty()) screen.push_back(row);
    // Padding with default cells lets callers index any column of a captured row. Missing rows are
    // not added.
    for (auto& line : screen) line.resize(static_cast<std::size_t>(columns));
    return screen;
}

// Rows and columns count from 1, and the length is in cells, not bytes. Whatever lies off the
// screen adds nothing, so the result may be short or empty.
std::string rowText(const PaneScreen& screen, int row, int column, int length) {
    std::string text;
    if (row < 1 || row > static_cast<int>(screen.size())) return text;
    const auto& cells = screen[row - 1];
    for (int x = column; x < column + length && x >= 1 && x <= static_cast<int>(cells.size()); ++x) {
        text += cells[x - 1].glyph;
    }
    return text;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote cannot appear inside single quotes, so the string is closed, an
            // escaped quote added and the string reopened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// The exit status must be saved straight after the command, before the stty comparison overwrites
// it. The final read keeps the shell waiting, so the report can be read from a live pane.
std::string runAndReport(const std::string& command) {
    return "before=$(stty -g)\n" + command +
           "\nrc=$?\n"
           "if [ \"$(stty -g)\" = \"$before\" ]; then modes=same; else modes=changed; fi\n"
           "echo \"AFTER rc=$rc modes=$modes\"\n"
           "read -r line";
}

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A shell ended by a signal has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool TmuxSession::available() {
    return !kTmux.empty() && ::access(kTmux.c_str(), X_OK) == 0;
}

TmuxSession::TmuxSession() : socket_(dir_.path() / "tmux.socket"), config_(dir_.path() / "tmux.conf") {
    std::filesystem::create_directories(workDirectory());
}

void TmuxSession::start(int columns, int rows, const std::string& script, const std::string& term) {
    // The width is kept because captures are padded to it. The started flag is set before tmux
    // runs, so the destructor also cleans up after a start that failed halfway.
    columns_ = columns;
    started_ = true;
    // No status line: the pane is the whole window. A pane whose program ended stays readable.
    dir_.put("tmux.conf",
             "set -g status off\n"
             "set -g remain-on-exit on\n"
             "set -g default-terminal screen-256color\n"
             "set -g history-limit 100\n");
    // The environment is set inside the script because tmux gives its panes a TERM of its own,
    // which the export replaces. LC_ALL and LC_CTYPE would override LANG, so they go first.
    dir_.put("run.sh", "cd " + shellQuoted(workDirectory().string()) +
                           "\n"
                           "unset LC_ALL LC_CTYPE\n"
                           // The pictures stay in the pane even where the test runs on a desktop.
                           "export RADON_NO_WINDOW=1\n"
                           "export LANG=C.UTF-8 TERM=" +
                           shellQuoted(term) + "\n" + script + "\n");
    tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-s", "test",
          "bash " + shellQuoted((dir_.path() / "run.sh").string())});
}

TmuxSession::~TmuxSession() {
    if (started_) tmux({"kill-server"});
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments) {
    // The socket path separates this server from any other, and TMUX is removed so that a run from
    // inside tmux does not count as nested. Error messages come back as part of the output.
    std::string line = "env -u TMUX LANG=C.UTF-8 " + shellQuoted(kTmux) + " -u -S " +
                       shellQuoted(socket_.string()) + " -f " + shellQuoted(config_.string());
    for (const std::string& argument : arguments) line += " " + shellQuoted(argument);
    return runCommand(line).output;
}

void TmuxSession::sendKeys(const std::vector<std::string>& tmuxKeyNames) {
    std::vector<std::string> arguments{"send-keys", "-t", "test"};
    arguments.insert(arguments.end(), tmuxKeyNames.begin(), tmuxKeyNames.end());
    tmux(arguments);
}

void TmuxSession::resize(int columns, int rows) {
    columns_ = columns;
    tmux({"resize-window", "-t", "test", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::query(const std::string& format) {
    // The line end is stripped so that answers compare equal to plain values such as "0".
    std::string answer = tmux({"display-message", "-p", "-t", "test", format});
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    return answer;
}

PaneScreen TmuxSession::screen() {
    // Here -e keeps the colour sequences and -N the trailing blanks, which may carry a background
    // colour.
    return parseCapture(tmux({"capture-pane", "-p", "-e", "-N", "-t", "test"}), columns_);
}

std::string TmuxSession::text(int row, int column, int length) {
    return rowText(screen(), row, column, length);
}

std::string TmuxSession::dump() {
    // Captured without -e, so no colour sequence can split a text being searched for.
    return tmux({"capture-pane", "-p", "-t", "test"});
}

bool TmuxSession::showsText(const std::string& text) {
    return dump().find(text) != std::string::npos;
}

bool TmuxSession::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Checked before the clock, so the condition is tried at least once even with a zero
        // timeout.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) {
    return waitFor([&] { return showsText(text); }, timeout);
}

}  // namespace radon::testing
