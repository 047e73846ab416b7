#include "solver/free_cores.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace radon {

namespace {

// The shortest stretch between two readings that are compared, and the longest: a longer one
// tells of a pause.
constexpr double kWindow = 0.02;  // s
constexpr double kPause = 0.2;    // s

// Below this many cores idle, or used by others, there were none.
constexpr double kNone = 0.5;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::optional<double> ownSeconds() {
    timespec spent{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent) != 0) return std::nullopt;
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

}  // namespace

std::optional<CpuTimes> parseProcStat(std::string_view stat, double ticksPerSecond) {
    if (!(ticksPerSecond > 0)) return std::nullopt;
    std::istringstream lines{std::string(stat)};
    std::string line;
    std::optional<CpuTimes> times;
    int cores = 0, running = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name.size() > 3 && name.starts_with("cpu")) ++cores;
        if (name == "procs_running" && !(fields >> running)) running = 0;
        if (name != "cpu") continue;
        // user nice system idle iowait irq softirq steal (guest time is counted in user already)
        std::array<double, 8> ticks{};
        for (double& value : ticks)
            if (!(fields >> value) || value < 0) return std::nullopt;
        const auto [user, nice, system, idle, iowait, irq, softirq, steal] = ticks;
        times = CpuTimes{};
        times->busy = (user + nice + system + irq + softirq + steal) / ticksPerSecond;
        times->idle = (idle + iowait) / ticksPerSecond;
    }
    if (!times || cores == 0) return std::nullopt;
    times->cores = cores;
    times->running = std::max(0, running);
    return times;
}

std::optional<CpuTimes> readCpuTimes() {
    std::ifstream file("/proc/stat");
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    const long ticks = sysconf(_SC_CLK_TCK);
    std::optional<CpuTimes> times = parseProcStat(text.str(), static_cast<double>(ticks));
    const std::optional<double> own = ownSeconds();
    if (!times || !own) return std::nullopt;
    times->own = *own;
    times->clock = steadySeconds();
    return times;
}

int threadsFreeBetween(const CpuTimes& earlier, const CpuTimes& later) {
    const double wall = later.clock - earlier.clock;
    if (!(wall > 0)) return 1;
    // The system counts in ticks, so over a short stretch busy and idle add up to a few cores more
    // or less than the machine has: they are taken as shares of its cores.
    const double busyTicks = std::max(0.0, later.busy - earlier.busy);
    const double idleTicks = std::max(0.0, later.idle - earlier.idle);
    if (!(busyTicks + idleTicks > 0)) return 1;
    const double share = later.cores / (busyTicks + idleTicks);
    const double busy = busyTicks * share, idle = idleTicks * share;
    const double own = std::max(0.0, (later.own - earlier.own) / wall);
    const double others = std::max(0.0, busy - own);
    const double free = idle >= kNone || others < kNone ? std::round(later.cores - others) : std::floor(own);
    return std::max(1, static_cast<int>(free));
}

int threadsFreeAt(const CpuTimes& times, int ownRunning) {
    if (times.running <= 0) return 0;
    return std::max(1, times.cores - std::max(0, times.running - 1 - ownRunning));
}

FreeCores& FreeCores::shared() {
    static FreeCores cores;
    return cores;
}

int FreeCores::threads(int most, int ownRunning) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const double since = last_ ? steadySeconds() - last_->clock : kPause;
    if (since >= kWindow) {
        const std::optional<CpuTimes> now = readCpuTimes();
        if (!now) return most;
        freeThreads_ = since < kPause ? threadsFreeBetween(*last_, *now) : threadsFreeAt(*now, ownRunning);
        last_ = now;
    }
    return std::clamp(freeThreads_, 1, std::max(1, most));
}

}  // namespace radon
