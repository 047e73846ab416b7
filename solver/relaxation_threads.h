#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace radon {

// Chooses how many threads sweep a block, by timing the sweeps themselves. More threads are not
// always faster: the cores may be busy with other programs (a thread that loses its core holds up
// those that wait for its columns), or share their caches and arithmetic units with each other.
// The values never depend on the count, so any choice is safe; this one is about speed only.
//
// It keeps a time per sweep for each candidate count (1, 2, 4, ... up to relaxationThreads()),
// tries each twice at first (from one thread up, and no further than a count that was not faster
// than those before it), then keeps to the fastest and tries one other again now and then
// (spending a few per cent of the time on it), so that it follows the machine's load during a
// run. Runs of a few sweeps are timed apart from longer ones: the threads spend much of a short
// run waiting to start and to finish. A count being tried with fewer threads than the fastest
// runs only a few sweeps; one with more threads runs a whole call, as the fastest does, since over
// a few sweeps its start and end would count for most of its time (unless it was far slower when
// last timed: then a few sweeps again, which cost little should it still be slow).
class ThreadChoice {
  public:
    // The most threads free for the sweeps now, at most the count given (see FreeCores).
    using FreeThreads = std::function<int(int most)>;

    // Without `freeThreads` every count may be chosen, whatever else the machine runs.
    explicit ThreadChoice(FreeThreads freeThreads = nullptr) : freeThreads_(std::move(freeThreads)) {}

    // The choice of the calling thread (each thread that sweeps has its own), which keeps to the
    // threads the machine's other programs leave free: trying more would cost far more than it
    // could gain, as threads that wait for cores hold up the others.
    static ThreadChoice& ofThisThread();

    // Threads for the next run of `sweeps` sweeps on a block of this many cells.
    int threadsFor(std::size_t cells, int sweeps = 1);
    // How many of those sweeps to run on them: fewer when the count is being tried.
    int sweepsToRun(int sweeps) const;
    // The time the run took, and the sweeps it made.
    void sweptIn(double seconds, int sweeps = 1);
    // The count timed fastest so far for the runs of the last threadsFor().
    int fastestThreads() const;
    // Every sweep, chosen here or not, tells its count: the flow balance after it uses as many.
    void swept(std::size_t cells, int threads);
    int threadsOfLastSweep(std::size_t cells) const;

  private:
    struct Candidate {
        int threads = 1;
        double seconds = 0;  // per sweep
        int tries = 0;
    };
    // The candidates for runs of one kind (short or long).
    struct Runs {
        std::vector<Candidate> candidates;
        std::size_t current = 0;    // the candidate of the run under way
        bool trying = false;        // that candidate is not the fastest; it is timed again
        double sinceTrial = 0;      // s spent on the fastest since one was last tried
        std::size_t nextTrial = 0;  // the candidate to try next
        // Of the candidates with at most `free` threads.
        std::size_t fastest(int free) const;
        // The candidate still to be tried at first, or candidates.size() when none is (with at
        // most `free` threads).
        std::size_t untried(int free) const;
        // The next count to try again, from `start` on: not the current one, and with at most
        // `free` threads; the current one when no other is.
        std::size_t trialFrom(std::size_t start, int free) const;
        // The fastest timed candidate but `other`, or candidates.size() when there is none.
        std::size_t fastestBesides(std::size_t other) const;
    };
    void startBlock(std::size_t cells);
    // The sweeps to time candidate `tried` on, out of a call of `sweeps`.
    int trialSweeps(const Runs& runs, std::size_t tried, int sweeps) const;

    FreeThreads freeThreads_;
    int free_ = 1 << 30;  // the threads free at the last threadsFor()
    std::size_t cells_ = 0;
    int limit_ = 0;  // the thread's limit when the candidates were chosen
    Runs short_, long_;
    Runs* last_ = &short_;
    bool lastLong_ = false;
    std::size_t lastCells_ = 0;
    int lastThreads_ = 1;
};

// Threads for work on a block of this many cells when nothing has been timed: one per so many
// cells (those of a sweep, or `cellsPerThread`), up to relaxationThreads() and the limit of the
// calling thread.
int threadsForCells(std::size_t cells);
int threadsForCells(std::size_t cells, std::size_t cellsPerThread);

// The most threads the sweeps and balances called from the calling thread may use; 0 (the start)
// for no limit of its own. Several runs side by side, each on its own thread, keep to one thread
// each this way instead of all waiting for the one pool. The values do not depend on it.
void limitThreadsOfThisThread(int most);
int threadLimitOfThisThread();

}  // namespace radon
