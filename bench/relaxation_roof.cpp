// Times the exact update alone, as the sweep's kernel does it, over small arrays that stay in the
// first cache, to give the sweep's times a measure of what the cores can do.

#include "bench/relaxation_roof.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define RADON_ROOF_AVX2 1
#include <immintrin.h>
#else
#define RADON_ROOF_AVX2 0
#endif

namespace radon::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Cells per pass and the distance between the six inputs of a cell (all of it about 6 KB).
constexpr int kCells = 512;
constexpr int kSpread = 96;
constexpr auto kTimed = std::chrono::milliseconds(300);

struct Arrays {
    std::vector<float> in = std::vector<float>(kCells + 6 * kSpread, 1.0f);
    std::vector<float> out = std::vector<float>(kCells, 0.0f);
};

void passPortable(Arrays& a) {
    const float* in = a.in.data();
    float* out = a.out.data();
    for (int i = 0; i < kCells; ++i) {
        const double sum = static_cast<double>(in[i]) + in[i + kSpread] + in[i + 2 * kSpread] +
                           in[i + 3 * kSpread] + in[i + 4 * kSpread] + in[i + 5 * kSpread];
        out[i] = static_cast<float>(sum / 6.0);
    }
}

#if RADON_ROOF_AVX2
[[gnu::target("avx2")]] void passAvx2(Arrays& a) {
    const float* in = a.in.data();
    float* out = a.out.data();
    const __m256d six = _mm256_set1_pd(6.0);
    for (int i = 0; i < kCells; i += 4) {
        __m256d sum = _mm256_cvtps_pd(_mm_loadu_ps(in + i));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(in + i + kSpread)));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(in + i + 2 * kSpread)));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(in + i + 3 * kSpread)));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(in + i + 4 * kSpread)));
        sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(in + i + 5 * kSpread)));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(_mm256_div_pd(sum, six)));
    }
}

// GCC 12's own AVX-512 conversions leave a lane of a register they fill whole "uninitialised".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
[[gnu::target("avx512f,avx2")]] void passAvx512(Arrays& a) {
    const float* in = a.in.data();
    float* out = a.out.data();
    const __m512d six = _mm512_set1_pd(6.0);
    for (int i = 0; i < kCells; i += 8) {
        __m512d sum = _mm512_cvtps_pd(_mm256_loadu_ps(in + i));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(in + i + kSpread)));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(in + i + 2 * kSpread)));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(in + i + 3 * kSpread)));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(in + i + 4 * kSpread)));
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(in + i + 5 * kSpread)));
        _mm256_storeu_ps(out + i, _mm512_cvtpd_ps(_mm512_div_pd(sum, six)));
    }
}
#pragma GCC diagnostic pop
#endif

// The kernel the fast sweep runs on this processor.
void pass(Arrays& a) {
#if RADON_ROOF_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f");
    if (avx512) {
        passAvx512(a);
        return;
    }
    if (avx2) {
        passAvx2(a);
        return;
    }
#endif
    passPortable(a);
}

// Updates per second of one thread, passes until the time is up.
double updatesPerSecond(const std::atomic<bool>& go) {
    Arrays a;
    while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
    long long passes = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kTimed) {
        for (int i = 0; i < 64; ++i) pass(a);
        passes += 64;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    volatile float keep = a.out[kCells / 2];
    (void)keep;
    return static_cast<double>(passes) * kCells / seconds;
}

}  // namespace

Roof measureRoof(int threads) {
    Roof roof;
    std::atomic<bool> go{true};
    roof.oneThread = updatesPerSecond(go);
    go = false;
    std::vector<double> rates(static_cast<std::size_t>(threads), 0.0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&rates, &go, t] { rates[static_cast<std::size_t>(t)] = updatesPerSecond(go); });
    go = true;
    for (std::thread& w : workers) w.join();
    for (double r : rates) roof.allThreads += r;
    return roof;
}

}  // namespace radon::bench
