#pragma once

// What the threads of one call to the fast sweep share (relaxation_pipeline.cpp drives them), and
// the band sweep each kernel compiles (relaxation_sweep.cpp, relaxation_band.inc).

#include <atomic>
#include <cstddef>

#include "solver/relaxation.h"

namespace radon::sweep {

// How far a column has come in this call: its diagonals finished, all sweeps counted, that is
// (sweep - 1) x lastRow + the diagonals finished in the sweep under way. On a cache line of its own.
struct alignas(64) ColumnProgress {
    std::atomic<long long> diagonals{0};
};

struct SweepJob {
    float* cells = nullptr;
    int depth = 0;
    int width = 0;
    int length = 0;
    std::ptrdiff_t columnStride = 0;
    int lastRow = 0;  // a column's diagonals are 1 .. lastRow
    const TopLayerMask* fixed = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    ColumnProgress* progress = nullptr;  // by length index; only the columns next to another thread's
    // Diagonals a band keeps behind the column before it when that column is another thread's, so
    // that the two do not write and read the same cache lines at once, and look at its progress
    // only now and then. At most lastRow - 1 (the column before can be at most that far ahead).
    int lead = 0;
    // The call ends after this sweep; the first thread lowers it when its afterSweep says so.
    alignas(64) std::atomic<int> lastSweep{0};
    std::atomic<bool> abandoned{false};
};

// Columns first .. first + count - 1, swept side by side by one thread. The column before it or
// the one after it may be another thread's ("shared"): the band then waits for that column and
// tells it how far its own column next to it has come.
struct Band {
    int first = 0;
    int count = 0;
    bool sharedBefore = false;
    bool sharedAfter = false;
};

// What a thread knows of the shared columns next to its bands (their progress only grows).
struct NeighbourWatch {
    long long before = 0;
    long long after = 0;
};

enum class BandEnd { Swept, CallEnded, Abandoned };

// Sweep `sweep` (1-based in the call) of a band. CallEnded: the call ended before this sweep (no
// cell of the band changed); Abandoned: the sweep was cancelled.
using BandSweep = BandEnd (*)(SweepJob& job, const Band& band, int sweep, NeighbourWatch& watch);

// The band sweep of the fastest kernel this processor runs (or of the portable one when chosen).
BandSweep bandSweep();

bool cancelRequested(const SweepJob& job);
// Gives the call up: every thread stops at its next step or wait.
void abandon(SweepJob& job);

// What waitForColumn returns instead of a progress.
constexpr long long kCallEnded = -1;
constexpr long long kAbandoned = -2;

// Waits until column `column` has come at least to `needed`, and if it can to `wanted` (see
// SweepJob::lead); returns its progress then. `endsCall`: the column belongs to a sweep that
// might not come, because the call may end before it; kCallEnded tells that it did.
long long waitForColumn(SweepJob& job, int column, long long needed, long long wanted, bool endsCall);

}  // namespace radon::sweep
