/*
 * Starts the workbench server from the command line's options, then holds the calling thread in a
 * loop until the server or the session ends. The address is printed before the browser is tried,
 * so it is at hand if that fails. The browser starter is a child process, which the loop collects
 * without blocking.
 */
#include "web/serve_command.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "batch/batch_options.h"
#include "web/workbench_server.h"

extern char** environ;

namespace radon::web {

namespace {

// The user's browser on the address, as the desktop opens a link; nothing waits for it.
bool openBrowser(const std::string& address, pid_t& child) {
    std::string program = "xdg-open";
    std::string argument = address;
    // posix_spawnp takes writable strings, hence the local copies. No shell is involved, so the
    // '?' in the address stays plain text.
    char* argv[] = {program.data(), argument.data(), nullptr};
    return ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

}  // namespace

int serveCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
                 const BatchSession& session) {
    ServerSettings settings;
    settings.folder = parsed.serve.dir.value_or(".");
    if (parsed.serve.host) settings.host = *parsed.serve.host;
    settings.port = parsed.serve.port;
    WorkbenchServer server(settings);
    std::string problem;
    if (!server.start(problem)) {
        err << "radon-model serve: " << problem << "\n";
        return kExitRefused;
    }
    std::error_code ignored;
    // On an error the path comes back empty, and the folder is printed as it was given.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(settings.folder, ignored);
    out << "radon-model serve: the workbench of " << (folder.empty() ? settings.folder : folder.string())
        << " is at\n"
        << "  " << server.address() << "\n"
        << "Open it in a browser on this computer; Ctrl+C ends the server.\n";
    // The loop below may last for hours; a piped output would otherwise hold the address back.
    out.flush();
    pid_t browser = -1;
    if (parsed.serve.open && !openBrowser(server.address(), browser))
        err << "radon-model serve: --open: xdg-open could not be started; open the address by hand\n";
    while (server.running() && !(session.cancel && session.cancel->load())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (browser > 0 && ::waitpid(browser, nullptr, WNOHANG) == browser) browser = -1;
    }
    server.stop();
    // One last look without waiting, so a starter still running does not delay the end.
    if (browser > 0) ::waitpid(browser, nullptr, WNOHANG);
    out << "radon-model serve: stopped\n";
    return kExitDone;
}

}  // namespace radon::web
