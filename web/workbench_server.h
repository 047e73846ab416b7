#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace radon::web {

class RunQueue;

struct ServerSettings {
    std::string folder = ".";        // the only folder it reads and writes
    std::string host = "127.0.0.1";  // where it listens, and a name the Host header may give
    int port = 0;                    // 0: a free port
    std::string token;               // empty: a new one from /dev/urandom
    int runsAtOnce = 0;              // 0: one per core
    int mostWaiting = 0;             // runs waiting for their turn; 0: four per run at once
    // A run that ends within this time is answered at once, with its own status; a longer one is
    // answered as it goes, a blank now and then, so that a page that has gone away is seen (its
    // run is then stopped) and the run's end comes in the same answer.
    std::chrono::milliseconds quickAnswer{250};
    std::chrono::milliseconds heartbeat{100};
};

// The workbench's web server: the page built into the program, and the routes that list, open,
// save and run the cases of one folder with the same functions as radon-model run. It answers
// only requests that name it in their Host header and carry its token.
class WorkbenchServer {
  public:
    explicit WorkbenchServer(ServerSettings settings);
    ~WorkbenchServer();
    WorkbenchServer(const WorkbenchServer&) = delete;
    WorkbenchServer& operator=(const WorkbenchServer&) = delete;

    // Binds and serves on threads of its own. False, with the reason, when it cannot.
    bool start(std::string& problem);
    void stop();  // stops every run and ends the serving
    bool running() const;

    int port() const;
    const std::string& token() const;
    std::string address() const;  // the page's address to open, with the token
    const RunQueue& runs() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace radon::web
