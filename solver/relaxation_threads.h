#pragma once

#include <cstddef>
#include <vector>

namespace radon {

// Chooses how many threads sweep a block, by timing the sweeps themselves. More threads are not
// always faster: the cores may be busy with other programs (a thread that loses its core holds up
// those that wait for its diagonals), or share their caches and arithmetic units with each other.
// The values never depend on the count, so any choice is safe; this one is about speed only.
//
// It keeps a time per sweep for each candidate count (1, 2, 4, ... up to relaxationThreads()),
// tries each twice at first, then keeps to the fastest and times one other again every so many
// sweeps, so that it follows the machine's load during a run.
class ThreadChoice {
  public:
    // The choice of the calling thread (each thread that sweeps has its own).
    static ThreadChoice& ofThisThread();

    // Threads for the next sweep of a block of this many cells.
    int threadsFor(std::size_t cells);
    // The time that sweep took.
    void sweptIn(double seconds);
    // The count timed fastest so far for the block of the last threadsFor().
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
    void startBlock(std::size_t cells);
    std::size_t fastest() const;

    std::size_t cells_ = 0;
    int limit_ = 0;  // the thread's limit when the candidates were chosen
    std::vector<Candidate> candidates_;
    std::size_t current_ = 0;  // the candidate of the sweep under way
    bool retrying_ = false;    // that candidate is not the fastest; it is timed again
    long sweeps_ = 0;
    std::size_t lastCells_ = 0;
    int lastThreads_ = 1;
};

// Threads for work on a block of this many cells when nothing has been timed: one per so many
// cells, up to relaxationThreads() and the limit of the calling thread.
int threadsForCells(std::size_t cells);

// The most threads the sweeps and balances called from the calling thread may use; 0 (the start)
// for no limit of its own. Several runs side by side, each on its own thread, keep to one thread
// each this way instead of all waiting for the one pool. The values do not depend on it.
void limitThreadsOfThisThread(int most);
int threadLimitOfThisThread();

}  // namespace radon
