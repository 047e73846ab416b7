// The fast sweep. It visits the cells in another order than the plain loop but gives the same
// values: every cell is still updated after its neighbours with the lower index in each direction
// and before those with the higher index, and each cell's sum is formed as in the plain loop.
//
// Order: length columns one after the other (the plain loop has them inside each depth layer),
// and in each column the diagonals d + w = const, from the corner under the slab. The cells of
// one diagonal do not depend on each other and lie side by side in memory (PressureField shifts
// each depth's width run), so several of them are updated per instruction (four in AVX2 where the
// processor has it). A thread sweeps a band of a few columns at once, skewed by one diagonal per column (a
// lone diagonal would wait for the one before it); threads take the bands in turn, each band keeping a few
// diagonals behind the band before it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <vector>

#include "solver/relaxation.h"
#include "solver/relaxation_pool.h"
#include "solver/relaxation_threads.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define RADON_SWEEP_AVX2 1
#include <immintrin.h>
#else
#define RADON_SWEEP_AVX2 0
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

// A run of deeper cells of one diagonal and their neighbours, each as a run of the same length:
// (below, above, length+1, length-1, width-1, width+1). No two cells of the run are neighbours,
// and none of the inputs lies on the diagonal.
struct DeepRun {
    float* out;
    const float *below, *above, *lengthUp, *lengthDown, *widthDown, *widthUp;
    int n;
};

// The kernel any processor runs: the compiler vectorises the loop as far as the target allows.
struct PlainKernel {
    [[gnu::always_inline]] static void relax(const DeepRun& run) {
        float* __restrict out = run.out;
        const float* __restrict below = run.below;
        const float* __restrict above = run.above;
        const float* __restrict lengthUp = run.lengthUp;
        const float* __restrict lengthDown = run.lengthDown;
        const float* __restrict widthDown = run.widthDown;
        const float* __restrict widthUp = run.widthUp;
        for (int i = 0; i < run.n; ++i) {
            const double sum = static_cast<double>(below[i]) + above[i] + lengthUp[i] + lengthDown[i] +
                               widthDown[i] + widthUp[i];
            out[i] = static_cast<float>(sum / 6.0);
        }
    }
};

namespace plain {
using Kernel = PlainKernel;
#include "solver/relaxation_band.inc"
}  // namespace plain

#if RADON_SWEEP_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")
// Four cells at a time in AVX2 (a third faster than what the compiler makes of the plain loop).
// Each lane takes the steps of one cell of the plain loop (widen, add in order, divide, round),
// so it gets the same bits.
struct Avx2Kernel {
    [[gnu::always_inline]] static void four(const DeepRun& r, int i) {
        __m256d sum = _mm256_cvtps_pd(_mm_loadu_ps(r.below + i));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(r.above + i)));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(r.lengthUp + i)));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(r.lengthDown + i)));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(r.widthDown + i)));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(r.widthUp + i)));
        _mm_storeu_ps(r.out + i, _mm256_cvtpd_ps(_mm256_div_pd(sum, _mm256_set1_pd(6.0))));
    }
    [[gnu::always_inline]] static void relax(const DeepRun& r) {
        if (r.n < 4) {
            PlainKernel::relax(r);
            return;
        }
        int i = 0;
        for (; i + 8 <= r.n; i += 8) {
            four(r, i);
            four(r, i + 4);
        }
        for (; i + 4 <= r.n; i += 4) four(r, i);
        // The last cells in a four that overlaps some done already: those are worked out again
        // from the same inputs, so they keep their values.
        if (i < r.n) four(r, r.n - 4);
    }
};

namespace avx2 {
using Kernel = Avx2Kernel;
#include "solver/relaxation_band.inc"
}  // namespace avx2
#pragma GCC pop_options
#endif

// The band sweep this processor runs fastest.
using BandSweep = bool (*)(SweepJob&, int, int, bool, bool);
std::atomic<bool> portableKernel{false};

BandSweep bandSweep() {
#if RADON_SWEEP_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && !portableKernel.load(std::memory_order_relaxed)) return avx2::sweepBand;
#endif
    return plain::sweepBand;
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
            if (!bandSweep()(job, l, std::min(kBandWidth, nl - l), false, false)) return false;
        return true;
    }
    const std::vector<Band> bands = planBands(columns, count, kBandWidth);
    std::vector<ColumnProgress> progress(static_cast<std::size_t>(nl) + 1);
    job.progress = progress.data();
    WorkerPool::shared().run(count, [&job, &bands, count, nl](int t) {
        const BandSweep sweepBand = bandSweep();
        for (std::size_t i = static_cast<std::size_t>(t); i < bands.size();
             i += static_cast<std::size_t>(count)) {
            const Band& band = bands[i];
            if (!sweepBand(job, band.first, band.count, band.first > 2, band.first + band.count <= nl - 1))
                return;
        }
    });
    return !job.abandoned.load(std::memory_order_relaxed);
}

void useSweepKernel(SweepKernel kernel) {
    portableKernel.store(kernel == SweepKernel::Portable, std::memory_order_relaxed);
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
