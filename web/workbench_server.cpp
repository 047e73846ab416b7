/*
 * Answers the workbench page over HTTP: it serves the built-in files, lists, opens and saves the
 * folder's cases, and runs them through the queue. start makes the token, sets the routes, binds,
 * and fills in port and hosts before the serving thread begins, since the handlers read these
 * without a lock. Requests pass guard before a handler sees them. For a run, a worker fills a
 * shared RunOutcome, and the answer is built from it once the run has ended. stop ends the runs
 * first, gives their answers time to go out, then closes the server.
 */
#include "web/workbench_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include "batch/batch_run.h"
#include "batch/case_file.h"
#include "batch/case_run.h"
#include "batch/pressure_map.h"
#include "batch/run_summary.h"
#include "batch/scratch_directory.h"
#include "web/access_token.h"
#include "web/case_folder.h"
#include "web/embedded_page.h"
#include "web/run_queue.h"

namespace radon::web {

namespace {

using Json = nlohmann::ordered_json;

// What every answer carries: the page runs only its own files (no inline script, nothing from
// elsewhere), is never framed, and no answer is taken for another media type or kept in a cache.
const char* const kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// Room for the case and the few fields around it in a request.
constexpr std::size_t kLargestBody = kLargestCaseBytes;

// Bytes that are not UTF-8, possible in a file name, become the replacement character; the
// library's default would throw in the middle of an answer.
std::string dumped(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Text a request gave, in a message: control characters as \xNN, so that it stays one line.
std::string shown(std::string_view text) {
    std::string out;
    // Cut to 300 bytes so that a huge header or path does not come back whole. A line feed becomes
    // the four characters \x0A.
    for (const char c : text.substr(0, 300)) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string message(const std::string& place, const std::string& reason) {
    return "radon-model serve: " + place + ": " + reason;
}

void answer(httplib::Response& res, int status, const Json& json) {
    res.status = status;
    res.set_content(dumped(json), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& text) {
    answer(res, status, Json{{"error", text}});
}

// Called only with answers other than Done, so the default stands for Refused.
int statusOf(FolderAnswer folderAnswer) {
    switch (folderAnswer) {
        case FolderAnswer::Forbidden:
            return 403;
        case FolderAnswer::Missing:
            return 404;
        default:
            return 400;
    }
}

// JSON text in the batch tool's words: "parse error at line 3, column 5: ..." without the tag.
std::optional<Json> parsedJson(const std::string& text, std::string& problem) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        std::string what = error.what();
        // The library puts a tag in square brackets before its words; everything up to and
        // including "] " goes. A text without such a tag stays whole.
        if (const std::size_t tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
        problem = what;
        return std::nullopt;
    }
}

Json mapJson(const PressureMapData& map) {
    Json suction = Json::array();
    for (const CellRectangle& cells : map.suction)
        suction.push_back({{"row_first", cells.rowFirst},
                           {"row_last", cells.rowLast},
                           {"column_first", cells.columnFirst},
                           {"column_last", cells.columnLast}});
    Json pressure = Json::array();
    // Each float widens to double without loss and is printed with the digits that bring it back
    // exactly: 0.1f appears as 0.10000000149011612.
    for (const float p : map.pressure) pressure.push_back(p);
    return {{"title", map.title},
            {"subtitle", map.subtitle},
            {"suction_name", map.suctionName},
            {"rows", map.rows},
            {"columns", map.columns},
            {"cell_size_cm", map.cellSize},
            {"contour_pa", kMapContourPressure},
            {"pressure_pa", pressure},
            {"suction", suction}};
}

// What a run of the queue leaves for its answer.
struct RunOutcome {
    std::string place;  // the case file's name, or "the case"
    // The worker writes this and the map while the run goes. Read them only after waitFor has
    // returned true: the run's mutex then makes the worker's writes visible.
    CaseResult result;
    PressureMapData map;
};

// The answer to a run that has ended: its status and its JSON text. The summary is the very text
// that radon-model run --json prints, so that the page shows the same bits.
std::pair<int, std::string> endedRunAnswer(const QueuedRun& run, const RunOutcome& outcome) {
    const std::string id = std::to_string(run.id());
    const Json seconds = run.seconds();
    // Tested before the stop flag: a run that finished its work just as the stop came still hands
    // over its result with 200.
    if (outcome.result.status == kExitDone) {
        // The summary is pasted in as text, not parsed and dumped again, which could change how
        // its numbers are written. Only its closing line feeds go, and it must be valid JSON for
        // the whole to be so.
        std::string summary = summaryJson(outcome.result.summary);
        while (!summary.empty() && summary.back() == '\n') summary.pop_back();
        return {200, "{\"run\":" + id + ",\"state\":\"done\",\"status\":200,\"seconds\":" + dumped(seconds) +
                         ",\"summary\":" + summary + ",\"map\":" + dumped(mapJson(outcome.map)) + "}"};
    }
    if (run.stopRequested() || outcome.result.status == kExitInterrupted) {
        // The status is repeated inside the JSON because a long run's HTTP status has already gone
        // out by the time its outcome is known.
        const Json stopped{{"run", run.id()},
                           {"state", "stopped"},
                           {"status", 409},
                           {"seconds", seconds},
                           {"error", message("run " + id, "stopped before it was done")}};
        return {409, dumped(stopped)};
    }
    const Json refused{{"run", run.id()},
                       {"state", "refused"},
                       {"status", 400},
                       {"seconds", seconds},
                       {"error", message(outcome.place, outcome.result.message)}};
    return {400, dumped(refused)};
}

}  // namespace

// Members are built from top to bottom and destroyed in reverse, so the HTTP server goes before
// the queue and the folder its handlers use. The serving thread must be joined before that, which
// stop does.
struct WorkbenchServer::Parts {
    ServerSettings settings;
    CaseFolder folder;
    RunQueue queue;
    httplib::Server server;
    std::thread serving;
    // Stays 0 until start has bound the socket; the cookie's name and the allowed hosts depend on
    // it.
    int port = 0;
    std::vector<std::string> hosts;  // what a Host header may say
    // The answers of runs being written: the server waits for them when it ends, since httplib
    // cuts an answer that goes as it goes short once its socket is closed.
    std::mutex answeringMutex;
    std::condition_variable answeringDone;
    // Guarded by answeringMutex; waitForAnswers waits for it to come back to 0.
    int answering = 0;

    // Counts an answer from its start until the last holder goes.
    std::shared_ptr<void> answerUnderWay() {
        {
            const std::lock_guard lock(answeringMutex);
            ++answering;
        }
        // The pointer is null and holds nothing; a shared_ptr runs its deleter all the same when
        // the last copy goes. Whoever keeps a copy, such as the content provider of a long run,
        // thereby keeps the answer counted.
        return std::shared_ptr<void>(nullptr, [this](void*) {
            {
                const std::lock_guard lock(answeringMutex);
                --answering;
            }
            answeringDone.notify_all();
        });
    }

    // Returns after the given time even if answers are still counted, so a client that reads
    // slowly cannot hold the end of the server for good.
    void waitForAnswers(std::chrono::milliseconds most) {
        std::unique_lock lock(answeringMutex);
        answeringDone.wait_for(lock, most, [this] { return answering == 0; });
    }

    // Folder and queue are built from the member settings, not from the parameter, which has been
    // moved from by then; this relies on settings being declared first. With 8 runs at once and no
    // limit given, 4 * 8 = 32 runs may wait.
    explicit Parts(ServerSettings given)
        : settings(std::move(given)),
          folder(settings.folder),
          queue(runsAtOnceOf(settings),
                settings.mostWaiting > 0 ? settings.mostWaiting : 4 * runsAtOnceOf(settings)) {}

    // hardware_concurrency may return 0 when the number of cores is unknown; at least one run at a
    // time is kept.
    static int runsAtOnceOf(const ServerSettings& settings) {
        return settings.runsAtOnce > 0 ? settings.runsAtOnce
                                       : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }

    // Browsers do not keep cookies apart by port, so two servers on one computer would overwrite
    // each other's token if the name lacked it.
    std::string cookieName() const { return "radon_token_" + std::to_string(port); }

    // An exact comparison, port included: the right name with another port is refused, as is an
    // empty or absent header.
    bool hostAllowed(const std::string& host) const {
        return std::find(hosts.begin(), hosts.end(), host) != hosts.end();
    }

    // What follows the scheme must be an allowed host. An origin of "null" or one with https fails
    // on the prefix.
    bool originAllowed(const std::string& origin) const {
        const std::string scheme = "http://";
        return origin.rfind(scheme, 0) == 0 && hostAllowed(origin.substr(scheme.size()));
    }

    // The token of a request: its header, else its cookie.
    std::string tokenOf(const httplib::Request& req) const {
        // A header that is present decides alone: with a wrong value there, a good cookie is not
        // looked at.
        if (req.has_header("X-Radon-Token")) return req.get_header_value("X-Radon-Token");
        const std::string cookies = req.get_header_value("Cookie");
        const std::string key = cookieName() + "=";
        // Walks the parts between semicolons: in "a=1; radon_token_8080=ab" the second part, once
        // its leading blank is gone, starts with the key for port 8080 and gives "ab".
        for (std::size_t start = 0; start < cookies.size();) {
            std::size_t end = cookies.find(';', start);
            if (end == std::string::npos) end = cookies.size();
            std::string part = cookies.substr(start, end - start);
            part.erase(0, part.find_first_not_of(' '));
            if (part.rfind(key, 0) == 0) return part.substr(key.size());
            start = end + 1;
        }
        return "";
    }

    // The page's first load carries the token in its address; the page then keeps it in a cookie.
    bool firstPageLoad(const httplib::Request& req) const {
        // The token in the address counts for GET on "/" and nowhere else; the scripts and API
        // calls that follow must bring the cookie or the header.
        return req.method == "GET" && req.path == "/" &&
               sameToken(req.get_param_value("token"), settings.token);
    }

    // Runs before routing. Handled means the answer is already filled in and no handler is called;
    // Unhandled lets the request go on. The checks go from who is addressed, to who asks, to the
    // token, to the kind of body.
    httplib::Server::HandlerResponse guard(const httplib::Request& req, httplib::Response& res) const {
        const std::string host = req.get_header_value("Host");
        // The Host header is what the browser believes it is talking to. A foreign name that
        // happens to resolve to this computer is turned away here, before the token is looked at.
        if (!hostAllowed(host)) {
            refuse(res, 403,
                   message("Host " + shown(host), "is not this server's name; open the address it printed"));
            return httplib::Server::HandlerResponse::Handled;
        }
        // A page of another site may not drive this one, even with the user's cookie.
        if (req.has_header("Origin") && !originAllowed(req.get_header_value("Origin"))) {
            refuse(res, 403,
                   message("Origin " + shown(req.get_header_value("Origin")), "is not this server"));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!sameToken(tokenOf(req), settings.token) && !firstPageLoad(req)) {
            refuse(
                res, 403,
                message(shown(req.path),
                        "the request carries no token or a wrong one; open the address the server printed"));
            return httplib::Server::HandlerResponse::Handled;
        }
        // Bodies are JSON: a form of another site cannot pass for one (its types are not JSON's),
        // and the body is refused before it is read.
        const std::string length = req.get_header_value("Content-Length");
        // A request with no body, such as a stop sent with length 0, needs no content type. A
        // chunked body has no length, so its Transfer-Encoding header counts as a body.
        const bool body = !length.empty() && length != "0";
        if ((body || req.has_header("Transfer-Encoding")) &&
            req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
            refuse(res, 415, message(shown(req.path), "send the body as application/json"));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    // Looks the name up in the table of built-in files, so no name from a request reaches the disk
    // here.
    void servePage(const httplib::Request& req, httplib::Response& res, std::string_view name) const {
        for (const PageFile& file : pageFiles()) {
            if (file.name != name) continue;
            res.set_content(std::string(file.bytes), std::string(file.type));
            // Only the load that proved itself by the address sets the cookie. HttpOnly hides it
            // from scripts, and SameSite=Strict keeps the browser from sending it with requests
            // that other sites start.
            if (firstPageLoad(req))
                res.set_header("Set-Cookie",
                               cookieName() + "=" + settings.token + "; Path=/; HttpOnly; SameSite=Strict");
            return;
        }
        refuse(res, 404, message(shown(req.path), "no such page"));
    }

    // The case a request names (?name=) in the folder, read and checked as a case.
    bool readCase(const std::string& name, Json& json, httplib::Response& res) const {
        std::string text, problem;
        const FolderAnswer read = folder.read(name, kLargestCaseBytes, text, problem);
        if (read != FolderAnswer::Done) {
            refuse(res, statusOf(read), message(shown(name), problem));
            return false;
        }
        // problem now takes the parser's words. In the test below a failed parse ends the
        // condition first, so caseToRequest does not run and these words stay.
        const std::optional<Json> parsed = parsedJson(text, problem);
        BatchRequest request;
        if (!parsed || !caseToRequest(*parsed, request, problem)) {
            refuse(res, 400, message(shown(name), problem));
            return false;
        }
        // Set only on success; after a false return the refusal is already in res and the caller
        // must add nothing.
        json = *parsed;
        return true;
    }

    // Files that cannot be read, parsed or taken as a case are left out without a word, so one bad
    // file does not spoil the list. Each listing reads every .json file in the folder again, so
    // its cost grows with their number.
    void listCases(httplib::Response& res) const {
        Json cases = Json::array();
        for (const std::string& name : folder.names(".json")) {
            std::string text, problem;
            if (folder.read(name, kLargestCaseBytes, text, problem) != FolderAnswer::Done) continue;
            const std::optional<Json> json = parsedJson(text, problem);
            BatchRequest request;
            if (!json || !caseToRequest(*json, request, problem)) continue;
            cases.push_back({{"name", name}, {"model", request.model == BatchModel::Pit ? "pit" : "mat"}});
        }
        answer(res, 200, {{"folder", folder.path()}, {"cases", cases}});
    }

    void openCase(const httplib::Request& req, httplib::Response& res) const {
        if (!req.has_param("name")) return refuse(res, 400, message("open", "give the case's ?name="));
        const std::string name = req.get_param_value("name");
        Json json;
        if (readCase(name, json, res)) answer(res, 200, {{"name", name}, {"case", json}});
    }

    // The body is checked as a case before anything is written, so a refused save leaves the
    // existing file as it was.
    void saveCase(const httplib::Request& req, httplib::Response& res) const {
        if (!req.has_param("name")) return refuse(res, 400, message("save", "give the case's ?name="));
        const std::string name = req.get_param_value("name");
        // write tests the name again; here it comes first so that a forbidden name gets 403 before
        // the ending or the body is judged.
        if (std::string problem = fileNameProblem(name); !problem.empty())
            return refuse(res, 403, message(shown(name), problem));
        // The shortest name accepted is six bytes, like "a.json"; ".json" alone would be a hidden
        // file, which the list leaves out.
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".json") != 0)
            return refuse(res, 400, message(shown(name), "a case file's name ends with .json"));
        std::string problem;
        const std::optional<Json> json = parsedJson(req.body, problem);
        BatchRequest request;
        if (!json || !caseToRequest(*json, request, problem))
            return refuse(res, 400, message(shown(name), problem));
        // As radon-model writes a case (batch/case_file.h writeJsonFile).
        const FolderAnswer written = folder.write(name, json->dump(2) + "\n", problem);
        if (written != FolderAnswer::Done)
            return refuse(res, statusOf(written), message(shown(name), problem));
        answer(res, 200, {{"saved", name}});
    }

    // Checks the whole request first, so that a bad one takes no place in the queue. Then it
    // submits the run and answers in one of two ways: at once if the run ends within quickAnswer,
    // otherwise in pieces while it goes on.
    void runCase(const httplib::Request& req, httplib::Response& res) {
        std::string problem;
        const std::optional<Json> body = parsedJson(req.body, problem);
        if (!body) return refuse(res, 400, message("run", problem));
        if (!body->is_object())
            return refuse(res, 400,
                          message("run", "give an object: {\"case\": {...}} or {\"name\": \"CASE.json\"}"));
        for (const auto& [key, value] : body->items())
            if (key != "case" && key != "name" && key != "solver")
                return refuse(res, 400,
                              message("run", "unknown field \"" + shown(key) + "\" (case, name, solver)"));
        BatchRequest request;
        if (body->contains("solver")) {
            const Json& solver = (*body)["solver"];
            // A value that is not text, such as 1, equals neither word and is refused here with
            // its JSON text shown.
            if (solver != "exact" && solver != "converged")
                return refuse(
                    res, 400,
                    message("run", "solver: " + dumped(solver) + " is not \"exact\" or \"converged\""));
            request.solver = solver == "exact" ? BatchSolver::Exact : BatchSolver::Converged;
            request.solverGiven = true;
        }
        auto outcome = std::make_shared<RunOutcome>();
        Json json;
        // Equal means both or neither: the case must come from exactly one place.
        if (body->contains("name") == body->contains("case"))
            return refuse(res, 400, message("run", "give either the case or the name of its file"));
        if (body->contains("name")) {
            if (!(*body)["name"].is_string())
                return refuse(res, 400, message("run", "name: give a file name"));
            const std::string name = (*body)["name"];
            // readCase has already written the refusal into res, so there is nothing left to do
            // but return.
            if (!readCase(name, json, res)) return;
            outcome->place = shown(name);
            request.caseName = name;
        } else {
            json = (*body)["case"];
            outcome->place = "case";
            request.caseName = "case";
        }
        // A case from the folder was checked in readCase against a throwaway request; this call
        // fills the one that will run, and is the only check for a case sent in the body.
        if (!caseToRequest(json, request, problem)) return refuse(res, 400, message(outcome->place, problem));

        // The work holds its own share of outcome and a copy of the request, so it stays valid
        // after this handler has returned or the page has gone.
        const std::shared_ptr<QueuedRun> run =
            queue.submit([outcome, request](const std::atomic<bool>& cancel) {
                const ScratchDirectory scratch;
                if (scratch.path().empty()) {
                    outcome->result.message = "no directory for the run's files";
                    return;
                }
                BatchRequest quiet = request;
                quiet.outDir = scratch.path().string();
                BatchSession session;
                // Points at the flag inside the QueuedRun, so a stop from any thread reaches the
                // model. The worker holds the run while the work goes, so the pointer stays good.
                session.cancel = &cancel;
                session.keepDataFiles = false;
                session.map = &outcome->map;
                outcome->result = runCaseQuietly(quiet, session);
            });
        // submit gives nothing for two reasons; asking closed tells a server that is ending (503)
        // from a full queue (429), which is worth another try.
        if (!run && queue.closed()) return refuse(res, 503, message("run", "the server is ending"));
        if (!run)
            return refuse(res, 429,
                          message("run", "too many runs are waiting already; try again when one is done"));
        // Counted from here on. The provider below takes a copy, so for a long run the count lasts
        // until httplib lets go of the provider.
        const std::shared_ptr<void> underWay = answerUnderWay();
        // Sent with the headers, so the page knows the number for progress and stop requests while
        // the body is still open.
        res.set_header("X-Radon-Run", std::to_string(run->id()));
        // A run that ends in this time gets its true HTTP status. After it the headers must go out
        // with 200, and the page has to read the status in the JSON.
        if (run->waitFor(settings.quickAnswer)) {
            const auto [status, text] = endedRunAnswer(*run, *outcome);
            res.status = status;
            res.set_content(text, "application/json");
            return;
        }
        // A longer run: a blank every heartbeat until it ends (JSON allows the blanks before the
        // value); a blank that cannot be written means the page has gone, and its run is stopped.
        const auto heartbeat = settings.heartbeat;
        // httplib calls this again and again on the connection's thread: true asks for the next
        // call, false drops the connection, and done closes the body.
        res.set_chunked_content_provider(
            "application/json", [run, outcome, heartbeat, underWay](std::size_t, httplib::DataSink& sink) {
                // False means one heartbeat passed without an end, so each call blocks for at most
                // that long before it writes.
                if (!run->waitFor(heartbeat)) {
                    if (sink.write(" ", 1)) return true;
                    // Only raises the flag: a run still waiting then never starts, and one already
                    // going ends when the model next looks at it.
                    run->stop();
                    return false;
                }
                const std::string text = endedRunAnswer(*run, *outcome).second;
                if (!sink.write(text.data(), text.size())) return false;
                sink.done();
                return true;
            });
    }

    // Serves both routes: with stop it first raises the flag, then reports. It does not wait for
    // the end, so the state may still be "running" while stop_requested is already true.
    void runProgress(const httplib::Request& req, httplib::Response& res, bool stop) {
        // The route allows at most 15 digits, which fit in a long long, so stoll cannot overflow.
        // An ended run that the queue has forgotten gives 404, like one that never was.
        const std::shared_ptr<QueuedRun> run = queue.find(std::stoll(req.matches[1].str()));
        if (!run) return refuse(res, 404, message("run " + req.matches[1].str(), "no such run"));
        if (stop) run->stop();
        // Read once, so that the state shown and the choice below agree. If the run starts in
        // between, waitingBefore no longer finds it and gives 0.
        const RunState state = run->state();
        // "done" says that the work returned, not that the case succeeded: a case the model
        // refused ends as done too, and the reason is only in the answer to the run request.
        answer(res, 200,
               {{"run", run->id()},
                {"state", runStateName(state)},
                {"stop_requested", run->stopRequested()},
                {"seconds", run->seconds()},
                {"waiting_before", state == RunState::Waiting ? queue.waitingBefore(run->id()) : 0},
                {"runs_at_once", queue.runsAtOnce()}});
    }

    void setUpRoutes() {
        httplib::Headers always{{"Content-Security-Policy", kContentSecurityPolicy},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"X-Frame-Options", "DENY"},
                                {"Cache-Control", "no-store"}};
        server.set_default_headers(always);
        // A larger body is answered with 413 by httplib, and the error handler below puts the
        // limit into words: 65536 / 1024 = 64 KB.
        server.set_payload_max_length(kLargestBody);
        // An idle connection holds a thread of the pool until this many seconds have passed, so
        // the time is kept short.
        server.set_keep_alive_timeout(2);
        // The head and the body of an answer go out in separate writes: without this, Nagle's
        // wait on the client's delayed acknowledgement adds 40 ms to every answer.
        server.set_tcp_nodelay(true);
        // Handlers that wait for a run take a thread each: room for every run at once and waiting,
        // and for the page's other requests besides.
        const std::size_t threads = static_cast<std::size_t>(queue.runsAtOnce()) * 5 + 8;
        server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        server.set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) { return guard(req, res); });
        server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
            // httplib calls this for error statuses, those set by refuse included. A body means
            // the reason is already given and must not be replaced by the general words.
            if (!res.body.empty()) return;
            const std::string reason = res.status == 413 ? "the request is larger than " +
                                                               std::to_string(kLargestBody / 1024) + " KB"
                                       : res.status == 404 ? "no such page or route"
                                       : res.status == 405 ? "not a method of this route"
                                                           : "the request is not understood";
            refuse(res, res.status, message(shown(req.path.empty() ? req.target : req.path), reason));
        });
        server.set_exception_handler(
            [](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
                // Stays as it is when what was thrown is not a std::exception.
                std::string what = "an unexpected fault";
                try {
                    if (error) std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    what = e.what();
                } catch (...) {
                }
                refuse(res, 500, message(shown(req.path), shown(what)));
            });
        server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
            servePage(req, res, "index.html");
        });
        // The pattern has no '/', so only single names get as far as servePage.
        server.Get(R"(/page/([A-Za-z0-9._-]+))", [this](const httplib::Request& req, httplib::Response& res) {
            servePage(req, res, req.matches[1].str());
        });
        server.Get("/api/cases", [this](const httplib::Request&, httplib::Response& res) { listCases(res); });
        server.Get("/api/case",
                   [this](const httplib::Request& req, httplib::Response& res) { openCase(req, res); });
        server.Put("/api/case",
                   [this](const httplib::Request& req, httplib::Response& res) { saveCase(req, res); });
        server.Post("/api/run",
                    [this](const httplib::Request& req, httplib::Response& res) { runCase(req, res); });
        server.Get(R"(/api/runs/(\d{1,15}))", [this](const httplib::Request& req, httplib::Response& res) {
            runProgress(req, res, false);
        });
        server.Post(
            R"(/api/runs/(\d{1,15})/stop)",
            [this](const httplib::Request& req, httplib::Response& res) { runProgress(req, res, true); });
    }
};

WorkbenchServer::WorkbenchServer(ServerSettings settings)
    : parts_(std::make_unique<Parts>(std::move(settings))) {}

WorkbenchServer::~WorkbenchServer() {
    stop();
}

// Each step needs the ones before it: the folder, the token, the routes, the socket, the hosts,
// and last the thread. On false, problem holds the reason and no thread has been started.
bool WorkbenchServer::start(std::string& problem) {
    Parts& p = *parts_;
    if (!p.folder.isOpen()) {
        problem = p.settings.folder + ": is not a folder that can be read";
        return false;
    }
    // A token given in the settings is kept, so its strength is then up to whoever set it.
    if (p.settings.token.empty()) {
        const std::optional<std::string> token = newAccessToken();
        if (!token) {
            problem = "/dev/urandom gave no token";
            return false;
        }
        p.settings.token = *token;
    }
    // A page that goes away mid-answer must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    p.setUpRoutes();
    // The listening socket: reusable after a restart, but not shared with another server
    // (httplib's SO_REUSEPORT would let a second one on the port take half the requests), and with
    // room for the connections a page opens at once (httplib's backlog of 5 drops the rest, which
    // come again a second later).
    int listening = -1;
    p.server.set_socket_options([&listening](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Kept for the listen call below. httplib runs this function inside the bind calls, while
        // the local variable still lives.
        listening = socket;
    });
    // Port 0 lets the system choose a free one, and the call returns it. Both ways give a port
    // above 0 on success and -1 on failure.
    p.port = p.settings.port == 0
                 ? p.server.bind_to_any_port(p.settings.host)
                 : (p.server.bind_to_port(p.settings.host, p.settings.port) ? p.settings.port : -1);
    // Listening again on a socket that already listens only changes its backlog. The test on the
    // port comes first, so this is not tried without a bound socket.
    if (p.port > 0 && ::listen(listening, SOMAXCONN) != 0) p.port = -1;
    if (p.port <= 0) {
        problem = p.settings.host + ":" + std::to_string(p.settings.port) + ": cannot listen there";
        return false;
    }
    const std::string port = std::to_string(p.port);
    const std::string& host = p.settings.host;
    // The values a Host header may have, with the bound port rather than the one asked for, which
    // may be 0. A host with a colon is an IPv6 address and stands in brackets, as browsers send
    // it.
    p.hosts = {"127.0.0.1:" + port, "localhost:" + port,
               (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port};
    // The reference stays good because Parts lives on the heap and stop joins this thread before
    // it is destroyed.
    p.serving = std::thread([&p] { p.server.listen_after_bind(); });
    // Serving before the answer, so that a stop right after the start is not missed.
    for (int wait = 0; wait < 500 && !p.server.is_running(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

// May be called again, as the destructor does after an explicit stop, and also when start failed:
// closing a closed queue changes nothing, and the thread is joined only if there is one.
void WorkbenchServer::stop() {
    Parts& p = *parts_;
    // Must come first: it flags the runs, whose handlers would otherwise keep waiting, and refuses
    // new ones while the answers drain.
    p.queue.close();
    // The runs end at once, stopped; their answers are written before the socket closes.
    p.waitForAnswers(std::chrono::seconds(5));
    p.server.stop();
    // Returns once the listening loop has ended; only then may the parts that the handlers use be
    // destroyed.
    if (p.serving.joinable()) p.serving.join();
}

bool WorkbenchServer::running() const {
    return parts_->server.is_running();
}

int WorkbenchServer::port() const {
    return parts_->port;
}

const std::string& WorkbenchServer::token() const {
    return parts_->settings.token;
}

// Complete only after start, which sets the port and, if none was given, the token. Whoever has
// this text can open the workbench, since the token in it passes firstPageLoad.
std::string WorkbenchServer::address() const {
    const std::string& host = parts_->settings.host;
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return "http://" + shownHost + ":" + std::to_string(parts_->port) + "/?token=" + parts_->settings.token;
}

const RunQueue& WorkbenchServer::runs() const {
    return parts_->queue;
}

}  // namespace radon::web
