#pragma once

#include <optional>
#include <string>

namespace radon {

// The most memory this process can have, and where that bound comes from ("physical memory",
// "the cgroup's memory.max", "ulimit -v").
struct MemoryLimit {
    double bytes = 0;
    std::string source;
};

// What the system says of the bounds on this process's memory, as read; a bound not given is
// absent or "max" (cgroup v2), or a huge number (cgroup v1, RLIM_INFINITY).
struct MemoryBounds {
    std::optional<std::string> meminfo;      // /proc/meminfo
    double physicalPages = 0, pageSize = 0;  // sysconf, when there is no MemTotal
    std::optional<std::string> cgroupMax;    // memory.max of the process's cgroup (v2)
    std::optional<std::string> cgroupLimit;  // memory.limit_in_bytes (v1)
    std::optional<double> addressSpace;      // getrlimit(RLIMIT_AS), bytes
};

// The smallest of the bounds; decoding only, for the tests.
MemoryLimit memoryLimitOf(const MemoryBounds& bounds);

// The bounds of this process, read once (the cgroup's files looked for along its path from
// /proc/self/cgroup, the nearest limit that is set).
const MemoryLimit& processMemoryLimit();

// Why a run that takes `bytes` cannot be had within the limit, or "" when it fits: "the run would
// take about 155 GB (...), more than the 24.6 GB this process can have (physical memory)".
std::string memoryProblem(double bytes, const std::string& size, const MemoryLimit& limit);

}  // namespace radon
