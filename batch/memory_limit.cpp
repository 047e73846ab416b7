/*
 * Works out the tightest bound on this process's memory and words the refusal of a run that would
 * exceed it. processMemoryLimit reads the system's files and calls into a MemoryBounds, mostly as
 * raw text, and memoryLimitOf decodes that and keeps the smallest bound with its source.
 * memoryProblem then compares an estimate with the result. A bound that cannot be read or decoded
 * drops out, and with none left the limit is infinite.
 */
#include "batch/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "batch/run_size.h"

namespace radon {

namespace {

std::optional<std::string> fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A whole number of bytes at the start of the text ("8589934592\n"); none for "max" or other text.
std::optional<double> bytesOf(const std::string& text) {
    // strtoull accepts a minus sign and wraps the value, so "-1" would read as a huge limit; hence
    // the test of the first character. For "max" no digit is consumed and end stays at start.
    const char* start = text.c_str();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(start, &end, 10);
    if (end == start || (*end != '\0' && *end != '\n') || text[0] == '-') return std::nullopt;
    return static_cast<double>(value);
}

std::optional<double> memTotal(const std::string& meminfo) {
    std::istringstream lines(meminfo);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        // The label is nine characters long, so the rest starts at 9. The file's kB are units of
        // 1024 bytes: "MemTotal: 16384 kB" gives 16777216.
        std::istringstream fields(line.substr(9));
        double kilobytes = 0;
        std::string unit;
        if (fields >> kilobytes >> unit && unit == "kB" && kilobytes > 0) return kilobytes * 1024;
    }
    return std::nullopt;
}

// The path of the process's cgroup of the hierarchy: "0::/user.slice/..." for v2, or the line
// whose controllers include memory for v1.
std::optional<std::string> cgroupPath(const std::string& cgroups, bool v2) {
    std::istringstream lines(cgroups);
    std::string line;
    while (std::getline(lines, line)) {
        // A line reads id:controllers:path. In "0::/user.slice" the colons are at 1 and 2, so the
        // controllers are empty and the path starts at 3. The path may itself hold colons, as the
        // search stops at the second.
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        // The added commas make the match one of a whole name in the list, at its ends too.
        const bool memory = ("," + controllers + ",").find(",memory,") != std::string::npos;
        if (v2 ? line.rfind("0::", 0) == 0 : memory) return line.substr(second + 1);
    }
    return std::nullopt;
}

// The smallest limit set along the cgroup's path, from the root down to the cgroup itself (a
// parent's limit holds for its children too).
std::optional<std::string> cgroupFile(const std::filesystem::path& root, const std::string& path,
                                      const std::string& name) {
    std::vector<std::filesystem::path> along{root};
    // For "/a/b" the folders looked at are root, root/a and root/a/b. Dropping ".." keeps the walk
    // below root.
    for (const std::filesystem::path& part : std::filesystem::path(path).relative_path())
        if (!part.empty() && part != "." && part != "..") along.push_back(along.back() / part);
    std::optional<std::string> smallest;
    for (const std::filesystem::path& at : along) {
        const std::optional<std::string> text = fileText(at / name);
        const std::optional<double> bytes = text ? bytesOf(*text) : std::nullopt;
        // The text is kept, not the number, because MemoryBounds carries it undecoded. Decoding
        // smallest again cannot fail: it is set only from a text that has just been decoded.
        if (bytes && (!smallest || *bytes < *bytesOf(*smallest))) smallest = text;
    }
    return smallest;
}

}  // namespace

MemoryLimit memoryLimitOf(const MemoryBounds& bounds) {
    MemoryLimit limit{std::numeric_limits<double>::infinity(), "no limit known"};
    // On a tie the source considered first stays, since the comparison is strict.
    const auto consider = [&limit](std::optional<double> bytes, const char* source) {
        if (bytes && *bytes > 0 && *bytes < limit.bytes) limit = {*bytes, source};
    };
    std::optional<double> physical = bounds.meminfo ? memTotal(*bounds.meminfo) : std::nullopt;
    if (physical) {
        consider(physical, "physical memory, MemTotal in /proc/meminfo");
    } else if (bounds.physicalPages > 0 && bounds.pageSize > 0) {
        // sysconf gives -1 on failure. Without the tests above zero, two failures would multiply
        // to a limit of 1 byte.
        consider(bounds.physicalPages * bounds.pageSize, "physical memory");
    }
    if (bounds.cgroupMax) consider(bytesOf(*bounds.cgroupMax), "the cgroup's memory.max");
    if (bounds.cgroupLimit) consider(bytesOf(*bounds.cgroupLimit), "the cgroup's memory.limit_in_bytes");
    consider(bounds.addressSpace, "ulimit -v");
    return limit;
}

const MemoryLimit& processMemoryLimit() {
    // The static is filled at the first call, once even with several threads calling; a limit
    // changed later is not seen.
    static const MemoryLimit limit = [] {
        MemoryBounds bounds;
        bounds.meminfo = fileText("/proc/meminfo");
        bounds.physicalPages = static_cast<double>(::sysconf(_SC_PHYS_PAGES));
        bounds.pageSize = static_cast<double>(::sysconf(_SC_PAGESIZE));
        if (const std::optional<std::string> cgroups = fileText("/proc/self/cgroup")) {
            if (const std::optional<std::string> path = cgroupPath(*cgroups, true))
                bounds.cgroupMax = cgroupFile("/sys/fs/cgroup", *path, "memory.max");
            if (const std::optional<std::string> path = cgroupPath(*cgroups, false))
                bounds.cgroupLimit = cgroupFile("/sys/fs/cgroup/memory", *path, "memory.limit_in_bytes");
        }
        if (struct rlimit space{}; ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
            bounds.addressSpace = static_cast<double>(space.rlim_cur);
        return memoryLimitOf(bounds);
    }();
    return limit;
}

std::string memoryProblem(double bytes, const std::string& size, const MemoryLimit& limit) {
    // An estimate equal to the limit still fits.
    if (!(bytes > limit.bytes)) return "";
    return "the run would take about " + bytesText(bytes) + " (" + size + "), more than the " +
           bytesText(limit.bytes) + " this process can have (" + limit.source + ")";
}

}  // namespace radon
