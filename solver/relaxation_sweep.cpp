// The kernels of the fast sweep and their band sweeps. The fast sweep visits the cells in another
// order than the plain loop but gives the same values: every cell is still updated after its
// neighbours with the lower index in each direction and before those with the higher index (in
// the same sweep), and each cell's sum is formed as in the plain loop.
//
// Order within a column along the length: the diagonals d + w = const, from the corner under the
// slab. The cells of one diagonal do not depend on each other and lie side by side in memory
// (PressureField shifts each depth's width run), so several of them are updated per instruction
// (four in AVX2 where the processor has it). A band of a few columns is swept at once, skewed by
// one diagonal per column (see relaxation_band.inc); relaxation_pipeline.cpp hands the bands to
// the threads and keeps several sweeps in flight.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "solver/relaxation.h"
#include "solver/relaxation_pool.h"
#include "solver/relaxation_sweep_job.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define RADON_SWEEP_AVX2 1
#else
#define RADON_SWEEP_AVX2 0
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace radon {

namespace sweep {

bool cancelRequested(const SweepJob& job) {
    return (job.cancel != nullptr && job.cancel->load(std::memory_order_relaxed)) ||
           job.abandoned.load(std::memory_order_relaxed);
}

void abandon(SweepJob& job) {
    job.abandoned.store(true, std::memory_order_relaxed);
}

namespace {

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// A neighbour usually gets there within microseconds: the waiter spins this long (by the clock: a
// pause takes 3 cycles on some processors and 140 on others) before it takes short naps, which
// free its core should the neighbour have lost its own.
constexpr auto kSpinFor = std::chrono::microseconds(100);
constexpr auto kNap = std::chrono::microseconds(20);

}  // namespace

long long waitForColumn(SweepJob& job, int column, long long needed, long long wanted, bool endsCall) {
    std::chrono::steady_clock::time_point napFrom{};
    for (unsigned spins = 0;; ++spins) {
        const long long done = job.progress[column].diagonals.load(std::memory_order_acquire);
        long long enough = wanted;
        if (endsCall) {
            const long long end =
                static_cast<long long>(job.lastSweep.load(std::memory_order_acquire)) * job.lastRow;
            if (needed > end) return kCallEnded;
            enough = std::min(enough, end);
        }
        if (done >= enough) return done;
        if (cancelRequested(job)) {
            abandon(job);
            return kAbandoned;
        }
        if (spins % 64 != 63) {
            cpuRelax();
        } else if (spins == 63) {
            napFrom = std::chrono::steady_clock::now() + kSpinFor;
        } else if (std::chrono::steady_clock::now() >= napFrom) {
            std::this_thread::sleep_for(kNap);
        }
    }
}

namespace {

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

#pragma GCC push_options
#pragma GCC target("avx512f,avx2")
// GCC 12's own AVX-512 conversions leave a lane of a register they fill whole "uninitialised".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
// Eight cells at a time in AVX-512, each lane again the steps of one cell of the plain loop. Runs
// of fewer than eight cells take the AVX2 kernel.
struct Avx512Kernel {
    [[gnu::always_inline]] static void eight(const DeepRun& r, int i) {
        __m512d sum = _mm512_cvtps_pd(_mm256_loadu_ps(r.below + i));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(r.above + i)));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(r.lengthUp + i)));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(r.lengthDown + i)));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(r.widthDown + i)));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(r.widthUp + i)));
        _mm256_storeu_ps(r.out + i, _mm512_cvtpd_ps(_mm512_div_pd(sum, _mm512_set1_pd(6.0))));
    }
    [[gnu::always_inline]] static void relax(const DeepRun& r) {
        if (r.n < 8) {
            Avx2Kernel::relax(r);
            return;
        }
        int i = 0;
        for (; i + 8 <= r.n; i += 8) eight(r, i);
        // As in AVX2: the last cells in an eight that overlaps some done already.
        if (i < r.n) eight(r, r.n - 8);
    }
};

namespace avx512 {
using Kernel = Avx512Kernel;
#include "solver/relaxation_band.inc"
}  // namespace avx512
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

std::atomic<SweepKernel> chosenKernel{SweepKernel::Fastest};

}  // namespace

BandSweep bandSweep() {
#if RADON_SWEEP_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f");
    const SweepKernel kernel = chosenKernel.load(std::memory_order_relaxed);
    if (kernel == SweepKernel::Fastest && avx512) return avx512::sweepBand;
    if (kernel != SweepKernel::Portable && avx2) return avx2::sweepBand;
#endif
    return plain::sweepBand;
}

}  // namespace sweep

void useSweepKernel(SweepKernel kernel) {
    sweep::chosenKernel.store(kernel, std::memory_order_relaxed);
}

}  // namespace radon
