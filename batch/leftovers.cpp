#include "batch/leftovers.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <system_error>

namespace radon {

namespace fs = std::filesystem;

namespace {

constexpr char kTag[] = "radon-model-";

// The digits at the start of the text as a process id (0 for none, or for a number no pid is).
long pidAt(const std::string& text, std::size_t at, std::size_t& end) {
    long pid = 0;
    end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - at < 10)
        pid = pid * 10 + (text[end++] - '0');
    return end > at && pid > 0 && pid <= 4194304 ? pid : 0;  // the largest pid Linux gives
}

// The machine's name as a tag takes it: letters and digits only.
const std::string& hostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        std::string kept;
        if (::gethostname(name, sizeof name - 1) == 0)
            for (const char* c = name; *c != '\0' && kept.size() < 16; ++c)
                if (std::isalnum(static_cast<unsigned char>(*c))) kept += *c;
        return kept.empty() ? std::string("host") : kept;
    }();
    return tag;
}

// Whether the text at `at` is "-<host>" of this machine followed by the character; `end` is then
// just past the host.
bool thisHostAt(const std::string& text, std::size_t at, char after, std::size_t& end) {
    const std::string& host = hostTag();
    if (at >= text.size() || text[at] != '-' || text.compare(at + 1, host.size(), host) != 0) return false;
    end = at + 1 + host.size();
    return end < text.size() && text[end] == after;
}

bool writerIsGone(long pid) {
    if (pid == static_cast<long>(::getpid())) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

const std::string& writerTag() {
    // A forked child has a pid of its own, so the tag is made afresh when the pid differs.
    static thread_local std::string tag;
    static thread_local pid_t taggedPid = 0;
    if (taggedPid != ::getpid()) {
        taggedPid = ::getpid();
        tag = writerTagOf(taggedPid);
    }
    return tag;
}

std::string writerTagOf(long pid) {
    return kTag + std::to_string(pid) + "-" + hostTag();
}

long leftoverWriter(const std::string& name) {
    std::size_t end = 0, hostEnd = 0;
    // A scratch directory: [.]radon-model-<pid>-<host>-XXXXXX.
    const std::size_t start = name.rfind('.', 0) == 0 ? 1 : 0;
    if (name.compare(start, sizeof kTag - 1, kTag) == 0) {
        const long pid = pidAt(name, start + sizeof kTag - 1, end);
        if (pid != 0 && thisHostAt(name, end, '-', hostEnd) && hostEnd + 7 == name.size()) return pid;
    }
    // A temporary: .NAME.radon-model-<pid>-<host>.<letters>.part (a writer's own temporary of it too).
    const std::string part = ".part";
    if (name.size() < part.size() || name.compare(name.size() - part.size(), part.size(), part) != 0 ||
        name[0] != '.')
        return 0;
    const std::string tag = std::string(".") + kTag;
    for (std::size_t at = name.find(tag); at != std::string::npos; at = name.find(tag, at + 1)) {
        const long pid = pidAt(name, at + tag.size(), end);
        if (pid != 0 && thisHostAt(name, end, '.', hostEnd)) return pid;
    }
    return 0;
}

void removeLeftoversOfGoneWriters(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        const long pid = leftoverWriter(name);
        if (pid == 0 || !writerIsGone(pid)) continue;
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0 || status.st_uid != ::geteuid()) continue;
        std::error_code ignored;
        // A scratch directory goes with all in it; a link is removed itself, never what it points at.
        const bool scratch = name.size() > 7 && name[name.size() - 7] == '-';
        if (S_ISDIR(status.st_mode) && scratch)
            fs::remove_all(entry.path(), ignored);
        else if (!S_ISDIR(status.st_mode))
            fs::remove(entry.path(), ignored);
    }
}

fs::path makeWriterDirectory(const fs::path& folder, const std::string& prefix) {
    removeLeftoversOfGoneWriters(folder);
    std::string pattern =
        (folder / (prefix + std::to_string(::getpid()) + "-" + hostTag() + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace radon
