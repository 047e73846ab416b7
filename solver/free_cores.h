#pragma once

#include <mutex>
#include <optional>
#include <string_view>

namespace radon {

// Seconds of processor time at one moment: all cores busy and idle (the system's count), this
// program's own, and the steady clock; with the cores and the threads running or ready to.
struct CpuTimes {
    int cores = 0;    // online
    int running = 0;  // all programs' (the reading one's too); 0 when not told
    double busy = 0;
    double idle = 0;
    double own = 0;
    double clock = 0;
};

// The machine's times from the text of /proc/stat, whose figures are in ticks of
// `ticksPerSecond`. From the "cpu" line: busy is user, nice, system, irq, softirq and steal (time
// the host of a virtual machine kept for others), idle is idle and iowait; the cores are its "cpuN"
// lines, the running threads its "procs_running". Nothing when the text holds no "cpu" line. The
// own seconds and the clock are left 0.
std::optional<CpuTimes> parseProcStat(std::string_view stat, double ticksPerSecond);

// The times now; nothing where the system does not tell them.
std::optional<CpuTimes> readCpuTimes();

// How many threads this program can keep running between two readings without waiting for cores
// that other programs use: as many as the machine has, less the cores the others kept busy. When
// no core was left idle and others kept some busy, the others and this program shared the cores,
// and the others would have used more had this program let them: then only as many as this
// program got (down to one), so that its threads give way until a core is left idle again.
// At least one.
int threadsFreeBetween(const CpuTimes& earlier, const CpuTimes& later);

// The same judged from one reading alone, taken on a thread of this program while `ownRunning`
// others of it were running: the cores less the other programs' threads running or ready to run
// then (0 when the reading does not tell them).
int threadsFreeAt(const CpuTimes& times, int ownRunning);

// The threads free on this machine as last measured, over a stretch of at least kWindow (the
// system counts processor time in ticks of 10 ms, so shorter stretches tell little) since the last
// reading. After a pause (no sweeps for a while, or the program just started) a stretch would tell
// of the pause, not of now: the count then comes from the threads running at that moment, until a
// new stretch is over. One for the whole program.
class FreeCores {
  public:
    static FreeCores& shared();

    // At least one and at most `most`; `most` where the system does not tell. `ownRunning`: the
    // threads of this program running besides the calling one.
    int threads(int most, int ownRunning);

    FreeCores(const FreeCores&) = delete;
    FreeCores& operator=(const FreeCores&) = delete;

  private:
    FreeCores() = default;
    std::mutex mutex_;
    std::optional<CpuTimes> last_;
    int freeThreads_ = 0;  // 0: not told
};

}  // namespace radon
