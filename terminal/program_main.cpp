#include "terminal/program_main.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "records/data_files.h"
#include "terminal/terminal_console.h"

#ifndef RADON_VERSION
#define RADON_VERSION "2.1"
#endif

namespace radon {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void printUsage(std::ostream& out, const std::string& programName) {
    const std::string command = lowerCase(programName);
    out << "Usage: " << command << " [--help | --version]\n"
        << programName << " is one of the radon sub-slab depressurization programs (RADON, PITSIM,\n"
        << "MATSIM, XSGRAPH). It runs full-screen in a colour terminal of at least 80x25 characters\n"
        << "and takes no arguments; its data files are in the current directory.\n";
}

// --help and --version answer without touching the terminal; nothing else is accepted.
std::optional<int> answerArguments(const std::string& programName, int argc, char** argv) {
    if (argc <= 1) return std::nullopt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            printUsage(std::cout, programName);
            return 0;
        }
        if (argument == "--version") {
            std::cout << programName << " version " << RADON_VERSION << "\n";
            return 0;
        }
    }
    std::cerr << lowerCase(programName) << ": unexpected argument '" << argv[1] << "'\n";
    printUsage(std::cerr, programName);
    return 2;
}

// Replaces this process with the named program; returns only when that failed.
int startProgram(const std::string& program) {
    const std::string name = lowerCase(program);
    const std::string path = programBeside(name).string();
    std::cout.flush();
    std::cerr.flush();
    char* const arguments[] = {const_cast<char*>(name.c_str()), nullptr};
    ::execv(path.c_str(), arguments);
    const int error = errno;
    std::cerr << "The program " << program << " cannot be started (" << path << "): " << std::strerror(error)
              << "\n";
    return 1;
}

}  // namespace

int runOnTerminal(const std::string& programName, const std::function<void(Console&, DataFiles&)>& flow,
                  int argc, char** argv) {
    if (auto answered = answerArguments(programName, argc, argv)) return *answered;
    const std::string command = lowerCase(programName);
    std::string next;
    try {
        // On every way out of this block the console gives the terminal back, and then the files
        // are closed: both before the next program starts.
        DataFiles files(".");
        TerminalConsole console;
        next = runFlow(console, files, flow);
    } catch (const ProgramInterrupted&) {
        return 130;
    } catch (const CtrlCTrapSprung&) {
        return 130;  // a trap nobody caught: still the user's Ctrl+C
    } catch (const ProgramTerminated& terminated) {
        return 128 + terminated.signal;  // SIGTERM or SIGHUP, once the run has put its files back
    } catch (const std::exception& error) {
        std::cerr << command << ": " << error.what() << "\n";
        return 1;
    } catch (...) {
        std::cerr << command << ": ended by an unexpected error\n";
        return 1;
    }
    if (next.empty()) return 0;
    return startProgram(next);
}

}  // namespace radon
