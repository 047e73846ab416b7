// The fast sweep. It visits the cells in another order than the plain loop but gives the same
// values: every cell is still updated after its neighbours with the lower index in each direction
// and before those with the higher index, and each cell's sum is formed as in the plain loop.
//
// Order: length columns one after the other (the plain loop has them inside each depth layer),
// and in each column the diagonals d + w = const, from the corner under the slab. The cells of
// one diagonal do not depend on each other and lie side by side in memory (PressureField shifts
// each depth's width run), so the compiler can update several of them per instruction. A thread
// sweeps a band of a few columns at once, skewed by one diagonal per column (a lone diagonal would
// wait for the one before it); threads take the bands in turn, each band keeping a few diagonals
// behind the band before it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <vector>

#include "relaxation.h"
#include "relaxation_pool.h"
#include "relaxation_threads.h"

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define RADON_SWEEP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RADON_SWEEP_CLONES
#endif

namespace radon {

namespace {

// Columns swept side by side by one thread (see sweepBand).
constexpr int kBandWidth = 4;

// How far (in diagonals) a band keeps behind the band before it, so that the two threads do not
// write and read the same cache lines at the same time.
constexpr int kLeadRows = 2;

// Diagonals of a column finished in this sweep, on a cache line of its own.
struct alignas(64) ColumnProgress {
    std::atomic<int> rows{0};
};

struct SweepJob {
    float* cells = nullptr;
    int depth = 0;
    int width = 0;
    int length = 0;
    std::ptrdiff_t columnStride = 0;
    int lastRow = 0;
    const TopLayerMask* fixed = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    ColumnProgress* progress = nullptr;  // by length index
    std::atomic<bool> abandoned{false};
};

bool cancelRequested(const SweepJob& job) {
    return (job.cancel != nullptr && job.cancel->load(std::memory_order_relaxed)) ||
           job.abandoned.load(std::memory_order_relaxed);
}

// Gives the sweep up: every thread stops at its next step or wait, and the sweep reports it.
void abandon(SweepJob& job) {
    job.abandoned.store(true, std::memory_order_relaxed);
}

// Waits until column l has finished `rows` diagonals; returns how many it has, or -1 when the
// sweep was cancelled meanwhile.
int waitForColumn(SweepJob& job, int l, int rows) {
    Backoff backoff;
    for (;;) {
        const int done = job.progress[l].rows.load(std::memory_order_acquire);
        if (done >= rows) return done;
        if (cancelRequested(job)) {
            abandon(job);
            return -1;
        }
        backoff.pause();
    }
}

// A cell under the slab: (below, width+1, width-1, length+1, length-1) / 5.
[[gnu::always_inline]] inline void relaxTopCell(float* cell, std::ptrdiff_t rowStride,
                                                std::ptrdiff_t columnStride) {
    const double sum = static_cast<double>(cell[rowStride + 1]) + cell[rowStride] + cell[-rowStride] +
                       cell[columnStride] + cell[-columnStride];
    cell[0] = static_cast<float>(sum / 5.0);
}

// n deeper cells of one diagonal: (below, above, length+1, length-1, width-1, width+1) / 6.
// No two of them are neighbours, and none of the inputs lies on the diagonal.
[[gnu::always_inline]] inline void relaxDeepCells(float* __restrict out, const float* __restrict below,
                                                  const float* __restrict above,
                                                  const float* __restrict lengthUp,
                                                  const float* __restrict lengthDown,
                                                  const float* __restrict widthDown,
                                                  const float* __restrict widthUp, int n) {
    for (int i = 0; i < n; ++i) {
        const double sum = static_cast<double>(below[i]) + above[i] + lengthUp[i] + lengthDown[i] +
                           widthDown[i] + widthUp[i];
        out[i] = static_cast<float>(sum / 6.0);
    }
}

// Diagonal r of column l.
[[gnu::always_inline]] inline void relaxDiagonal(const SweepJob& job, int l, int r) {
    const int nd = job.depth, nw = job.width;
    const std::ptrdiff_t rowStride = nd, columnStride = job.columnStride;
    // Diagonal r holds the cells with (d - 1) + (w - 1) = r, the cell at depth d in slot d - 1.
    float* diagonal = job.cells + columnStride * (l - 1) + rowStride * r;
    if (r <= nw - 2 && !job.fixed->isFixed(r + 1, l)) relaxTopCell(diagonal, rowStride, columnStride);
    const int first = std::max(2, r - nw + 3), last = std::min(nd - 1, r);
    if (first <= last) {
        float* out = diagonal + (first - 1);
        relaxDeepCells(out, out + rowStride + 1, out - rowStride - 1, out + columnStride, out - columnStride,
                       out - rowStride, out + rowStride, last - first + 1);
    }
}

// Sweeps the band of columns first .. first + count - 1. The columns run skewed, each one diagonal
// behind the one before it, so that one step updates `count` diagonals that do not depend on each
// other (one diagonal alone waits for the one before it to be stored). `waits`: column first - 1
// is swept by another thread at the same time; `tells`: the column after the band is.
RADON_SWEEP_CLONES bool sweepBand(SweepJob& job, int first, int count, bool waits, bool tells) {
    const int lastRow = job.lastRow;
    int ready = waits ? 0 : lastRow;  // diagonals of column first - 1 known to be finished
    for (int step = 1; step <= lastRow + count - 1; ++step) {
        if (step <= lastRow && step > ready) {
            ready = waitForColumn(job, first - 1, std::min(step + kLeadRows, lastRow));
            if (ready < 0) return false;
        }
        if (cancelRequested(job)) {
            abandon(job);
            return false;
        }
        for (int j = std::max(0, step - lastRow); j < count && step - j >= 1; ++j)
            relaxDiagonal(job, first + j, step - j);
        if (tells && step >= count)
            job.progress[first + count - 1].rows.store(step - count + 1, std::memory_order_release);
    }
    return true;
}

struct Band {
    int first = 0;  // length index of its first column
    int count = 0;
};

// Bands for `threads` threads that take them in turn (band i goes to thread i % threads), about
// `width` columns wide, each thread getting as equal a share of the columns as can be.
std::vector<Band> planBands(int columns, int threads, int width) {
    const int rounds = std::max(1, (columns + threads * width / 2) / (threads * width));
    std::vector<Band> bands;
    int first = 2;
    for (int k = 0; k < rounds; ++k) {
        for (int t = 0; t < threads; ++t) {
            const int share = columns / threads + (t < columns % threads ? 1 : 0);
            const int count = share / rounds + (k < share % rounds ? 1 : 0);
            if (count == 0) continue;
            bands.push_back({first, count});
            first += count;
        }
    }
    return bands;
}

}  // namespace

bool relaxSweepThreads(PressureField& field, const TopLayerMask& fixed, const std::atomic<bool>* cancel,
                       int threads) {
    const int nd = field.depth(), nw = field.width(), nl = field.length();
    if (fixed.width() != nw || fixed.length() != nl)
        throw std::invalid_argument("the fixed cells do not match the field");
    if (nd < 2 || nl < 3) return true;
    SweepJob job;
    job.cells = field.values().data();
    job.depth = nd;
    job.width = nw;
    job.length = nl;
    job.columnStride = static_cast<std::ptrdiff_t>(field.columnStride());
    job.lastRow = nw + nd - 4;
    job.fixed = &fixed;
    job.cancel = cancel;
    const int columns = nl - 2;
    const int count = WorkerPool::shared().reserve(std::clamp(threads, 1, columns));
    ThreadChoice::ofThisThread().swept(field.cellCount(), count);
    if (count == 1) {
        for (int l = 2; l <= nl - 1; l += kBandWidth)
            if (!sweepBand(job, l, std::min(kBandWidth, nl - l), false, false)) return false;
        return true;
    }
    const std::vector<Band> bands = planBands(columns, count, kBandWidth);
    std::vector<ColumnProgress> progress(static_cast<std::size_t>(nl) + 1);
    job.progress = progress.data();
    WorkerPool::shared().run(count, [&job, &bands, count, nl](int t) {
        for (std::size_t i = static_cast<std::size_t>(t); i < bands.size();
             i += static_cast<std::size_t>(count)) {
            const Band& band = bands[i];
            if (!sweepBand(job, band.first, band.count, band.first > 2, band.first + band.count <= nl - 1))
                return;
        }
    });
    return !job.abandoned.load(std::memory_order_relaxed);
}

bool relaxSweep(PressureField& field, const TopLayerMask& fixed, const std::atomic<bool>* cancel) {
    ThreadChoice& choice = ThreadChoice::ofThisThread();
    const int threads = choice.threadsFor(field.cellCount());
    const auto start = std::chrono::steady_clock::now();
    const bool complete = relaxSweepThreads(field, fixed, cancel, threads);
    if (complete)
        choice.sweptIn(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return complete;
}

}  // namespace radon
