// Sweeps in flight together. Each thread owns a block of neighbouring columns along the length
// for the whole call, so its cells stay in its core's cache from sweep to sweep, and sweeps its
// block once per sweep, band by band. Sweep s of a column may start once the column before it has
// got through sweep s far enough and the column after it through sweep s - 1: so the first thread
// can be a sweep ahead of the second, the second of the third and so on, and a thread waits for
// its neighbours only at the two ends of its block, where it looks at their progress only now and
// then (see SweepJob::lead). The values are those of the sweeps one after the other.
//
// The first thread runs on the calling thread and calls afterSweep(s) once its block has finished
// sweep s: before it has started sweep s + 1, and so before any cell of sweep s + 1 changes
// (every column's sweep s + 1 waits for the column before it). When afterSweep says to end there,
// it lowers the last sweep of the call, and the others end after that sweep too.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

#include "solver/relaxation.h"
#include "solver/relaxation_pool.h"
#include "solver/relaxation_sweep_job.h"
#include "solver/relaxation_threads.h"

namespace radon {

namespace {

using sweep::Band;
using sweep::BandEnd;
using sweep::BandSweep;
using sweep::NeighbourWatch;
using sweep::SweepJob;

// Columns of a band at most (one thread's block is cut into bands this wide or a little less).
constexpr int kBandWidth = 8;

// Calls with at least this many sweeps keep a quarter of a column's diagonals, up to kLongLead,
// between a thread and the one before it; shorter calls keep only kShortLead (the threads would
// mostly wait to start).
constexpr int kLongCall = 4;
constexpr int kLongLead = 16;
constexpr int kShortLead = 2;

// Part `part` of `parts` near-equal parts of first .. last.
std::pair<int, int> share(int first, int last, int part, int parts) {
    const long long count = std::max(0, last - first + 1);
    return {first + static_cast<int>(count * part / parts),
            first + static_cast<int>(count * (part + 1) / parts) - 1};
}

// The bands of each thread: its block cut into bands of at most kBandWidth columns.
std::vector<std::vector<Band>> planBlocks(int length, int threads) {
    std::vector<std::vector<Band>> blocks(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        const auto [first, last] = share(2, length - 1, t, threads);
        const int columns = last - first + 1;
        const int bands = (columns + kBandWidth - 1) / kBandWidth;
        for (int b = 0; b < bands; ++b) {
            const auto [bandFirst, bandLast] = share(first, last, b, bands);
            blocks[static_cast<std::size_t>(t)].push_back(
                {bandFirst, bandLast - bandFirst + 1, b == 0 && t > 0, b == bands - 1 && t < threads - 1});
        }
    }
    return blocks;
}

// The threads worth running: as many as leave the longest block no longer (a block one column
// longer than the others holds them all up).
int balancedThreads(int columns, int threads) {
    const int longest = (columns + threads - 1) / threads;
    return (columns + longest - 1) / longest;
}

// The sweeps of the call on one thread: no waiting, no one to tell.
int sweepAlone(SweepJob& job, const std::vector<Band>& bands, int sweeps,
               const std::function<bool(int)>& afterSweep) {
    const BandSweep sweepBand = sweep::bandSweep();
    NeighbourWatch watch;
    for (int s = 1; s <= sweeps; ++s) {
        for (const Band& band : bands)
            if (sweepBand(job, band, s, watch) != BandEnd::Swept) return -1;
        if (afterSweep && !afterSweep(s)) return s;
    }
    return sweeps;
}

// The sweeps of the call for one thread's block, until the call ends or is abandoned.
void sweepBlock(SweepJob& job, const std::vector<Band>& bands, bool first,
                const std::function<bool(int)>& afterSweep) {
    const BandSweep sweepBand = sweep::bandSweep();
    NeighbourWatch watch;
    for (int s = 1; s <= job.lastSweep.load(std::memory_order_acquire); ++s) {
        for (const Band& band : bands)
            if (sweepBand(job, band, s, watch) != BandEnd::Swept) return;
        if (first && afterSweep && !afterSweep(s) && s < job.lastSweep.load(std::memory_order_relaxed))
            job.lastSweep.store(s, std::memory_order_release);
    }
}

}  // namespace

int relaxSweepsThreads(PressureField& field, const TopLayerMask& fixed, int sweeps,
                       const std::function<bool(int)>& afterSweep, const std::atomic<bool>* cancel,
                       int threads) {
    const int nd = field.depth(), nw = field.width(), nl = field.length();
    if (fixed.width() != nw || fixed.length() != nl)
        throw std::invalid_argument("the fixed cells do not match the field");
    if (sweeps <= 0) return 0;
    if (nd < 2 || nw < 3 || nl < 3) {  // no cell to relax
        for (int s = 1; s <= sweeps; ++s) {
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return -1;
            if (afterSweep && !afterSweep(s)) return s;
        }
        return sweeps;
    }
    SweepJob job;
    job.cells = field.values().data();
    job.depth = nd;
    job.width = nw;
    job.length = nl;
    job.columnStride = static_cast<std::ptrdiff_t>(field.columnStride());
    job.lastRow = nw + nd - 4;
    job.fixed = &fixed;
    job.cancel = cancel;
    job.lead =
        std::min(sweeps >= kLongCall ? std::min(job.lastRow / 4, kLongLead) : kShortLead, job.lastRow - 1);
    job.lastSweep.store(sweeps, std::memory_order_relaxed);
    const int columns = nl - 2;
    const int count = balancedThreads(columns, WorkerPool::shared().reserve(std::clamp(threads, 1, columns)));
    ThreadChoice::ofThisThread().swept(field.cellCount(), count);
    const std::vector<std::vector<Band>> blocks = planBlocks(nl, count);
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return -1;
    if (count == 1) return sweepAlone(job, blocks[0], sweeps, afterSweep);

    std::vector<sweep::ColumnProgress> progress(static_cast<std::size_t>(nl) + 1);
    job.progress = progress.data();
    std::exception_ptr failure;  // thrown by afterSweep: the others are stopped, then it goes on
    WorkerPool::shared().run(count, [&](int t) {
        try {
            sweepBlock(job, blocks[static_cast<std::size_t>(t)], t == 0, afterSweep);
        } catch (...) {
            failure = std::current_exception();
            sweep::abandon(job);
        }
    });
    if (failure) std::rethrow_exception(failure);
    if (job.abandoned.load(std::memory_order_relaxed)) return -1;
    return job.lastSweep.load(std::memory_order_relaxed);
}

int relaxSweeps(PressureField& field, const TopLayerMask& fixed, int sweeps,
                const std::function<bool(int)>& afterSweep, const std::atomic<bool>* cancel) {
    ThreadChoice& choice = ThreadChoice::ofThisThread();
    int done = 0;
    while (done < sweeps) {
        const int threads = choice.threadsFor(field.cellCount(), sweeps - done);
        const int asked = choice.sweepsToRun(sweeps - done);
        std::function<bool(int)> after;
        if (afterSweep) after = [&afterSweep, done](int s) { return afterSweep(done + s); };
        const auto start = std::chrono::steady_clock::now();
        const int swept = relaxSweepsThreads(field, fixed, asked, after, cancel, threads);
        if (swept < 0) return -1;
        choice.sweptIn(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                       swept);
        done += swept;
        if (swept < asked) break;
    }
    return done;
}

bool relaxSweepThreads(PressureField& field, const TopLayerMask& fixed, const std::atomic<bool>* cancel,
                       int threads) {
    return relaxSweepsThreads(field, fixed, 1, nullptr, cancel, threads) == 1;
}

bool relaxSweep(PressureField& field, const TopLayerMask& fixed, const std::atomic<bool>* cancel) {
    return relaxSweeps(field, fixed, 1, nullptr, cancel) == 1;
}

}  // namespace radon
