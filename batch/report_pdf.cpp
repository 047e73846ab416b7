/*
 * Prints an HTML page to PDF by running headless Chromium as a child process. writeReportPdf finds
 * the browser on PATH, writes the page into a scratch directory, has it printed there, reads the
 * result back and checks that it is complete before writing the destination. Each failure returns
 * false, with the reason put in the caller's problem string. pdfReportProblem makes the same
 * search for the browser without printing, so a caller can ask beforehand.
 */
#include "batch/report_pdf.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "batch/scratch_directory.h"
#include "records/temporary_file.h"

// POSIX leaves this declaration to the program; passing it on gives the child this process's
// environment.
extern char** environ;

namespace radon {

namespace {

// Chromium starts in a second or two; a page of a few maps prints in a few more.
constexpr auto kPrintTimeLimit = std::chrono::seconds(120);

// Runs the program in a process group of its own, its output dropped; false when it could not be
// started, failed, or ran past the time limit (then the group is ended).
bool runQuietly(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which must stay unchanged until the spawn
    // returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from /dev/null gives the child an immediate end of input, so it cannot wait on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid. That is why kill with -child
    // reaches the child and its helpers but not this process.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    // posix_spawn does not search PATH, so the first argument must be the program's path. It
    // returns an error number, 0 for success.
    const int started = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + kPrintTimeLimit;
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs, and the loop then sleeps 50
        // ms before asking again.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return false;
        // A steady clock keeps the limit right when the system time is changed. After the kill, a
        // blocking wait collects the child so that no zombie remains.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // What the browser left running in its group (its helpers) ends with it.
    ::kill(-child, SIGKILL);
    // The status was collected before the group was ended, so that kill does not affect it. A
    // child ended by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// False means the file could not be opened. An empty file gives true with empty bytes, which
// wholePdf then rejects.
bool readWhole(const std::filesystem::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

// A PDF that was written to its end: the header, and the end-of-file mark in its last bytes.
bool wholePdf(const std::string& bytes) {
    if (bytes.rfind("%PDF-", 0) != 0) return false;
    // The mark may be followed by a line end, so the last 64 bytes are searched: from 936 in a
    // file of 1000. Shorter files are searched from 0, as the unsigned subtraction would wrap.
    const std::size_t tail = bytes.size() > 64 ? bytes.size() - 64 : 0;
    return bytes.find("%%EOF", tail) != std::string::npos;
}

}  // namespace

// Case is ignored, so "Report.PDF" counts. A file named just ".pdf" has no extension for
// std::filesystem and does not.
bool isPdfReport(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".pdf";
}

// The first match in PATH order wins; an empty path means none was found.
std::filesystem::path chromiumOnPath() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::stringstream directories(path);
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        // By shell convention an empty entry means the current directory; it is passed over here.
        if (directory.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(directory) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// An empty result means there is nothing to report: either the file is not a PDF or the browser
// was found.
std::string pdfReportProblem(const std::filesystem::path& file) {
    if (!isPdfReport(file) || !chromiumOnPath().empty()) return "";
    return file.string() +
           ": a PDF is printed by headless Chromium and there is no chromium on PATH (install chromium, or "
           "name an .html file for the report)";
}

bool writeReportPdf(const std::filesystem::path& file, const std::string& html, std::string& problem) {
    const std::filesystem::path chromium = chromiumOnPath();
    if (chromium.empty()) {
        problem = pdfReportProblem(file);
        return false;
    }
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        problem = file.string() + ": no directory to print the PDF in";
        return false;
    }
    const std::filesystem::path page = scratch.path() / "report.html";
    const std::filesystem::path printed = scratch.path() / "report.pdf";
    if (!writeWholeFile(page, html)) {
        problem = file.string() + ": the page to print could not be written";
        return false;
    }
    // The profile directory keeps this run apart from the user's own browser profile, and
    // --no-pdf-header-footer leaves the browser's own header and footer lines off the pages.
    std::vector<std::string> args{chromium.string(),
                                  "--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--no-pdf-header-footer",
                                  "--user-data-dir=" + (scratch.path() / "profile").string(),
                                  "--print-to-pdf=" + printed.string()};
    // Chromium's sandbox refuses to start as root.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("file://" + page.string());
    std::string bytes;
    // The order matters: the file is read after the browser has exited, and a good exit status
    // alone is not taken as proof of a complete PDF.
    if (!runQuietly(args) || !readWhole(printed, bytes) || !wholePdf(bytes)) {
        problem = file.string() + ": chromium (" + chromium.string() + ") did not print the report";
        return false;
    }
    // The destination is first touched here, so a failed print leaves an earlier report as it was.
    if (!writeWholeFile(file, bytes)) {
        problem = file.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace radon
