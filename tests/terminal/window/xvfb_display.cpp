/*
 * Runs Xvfb as a child process for the lifetime of an object. The child picks a free display
 * number and writes it to a pipe once it is ready, and the constructor waits for that line. If any
 * step fails, the name stays empty.
 */
#include "tests/terminal/window/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace radon::testing {

namespace {

const std::string kXvfb = RADON_XVFB;
constexpr int kStartTimeoutMs = 10000;

// The display number the server writes once it is ready, or "" when it says nothing in time.
std::string readDisplayNumber(int fd) {
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Waiting in slices of 100 ms lets the loop check its deadline.
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        // End of file means the server exited, so there is no need to wait out the timeout. This
        // works because the parent closes its own writing end first.
        if (got <= 0) break;
        if (c == '\n') return number;
        number += c;
    }
    return "";
}

}  // namespace

bool XvfbDisplay::available() {
    return !kXvfb.empty() && ::access(kXvfb.c_str(), X_OK) == 0;
}

XvfbDisplay::XvfbDisplay(int width, int height) {
    if (!available()) return;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(ready[1], 3);  // dup2 clears close-on-exec on the copy
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, STDIN_FILENO);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execl(kXvfb.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    if (pid_ > 0) {
        const std::string number = readDisplayNumber(ready[0]);
        // The line "42" becomes ":42".
        if (!number.empty()) name_ = ":" + number;
    }
    ::close(ready[0]);
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waiting collects the ended child, so no zombie is left.
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

}  // namespace radon::testing
