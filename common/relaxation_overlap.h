#pragma once

#include <functional>
#include <memory>

#include "flow_summary.h"
#include "relaxation.h"

namespace radon {

// Whether a run takes the flow balance of each sweep on a thread of its own while the next sweep
// runs. The results are the same either way; on a small block the hand-over costs more than it saves.
enum class BalanceOverlap { BySize, Always, Never };

// True when a run on this field takes the overlapped path.
bool overlapsBalance(const PressureField& field, BalanceOverlap overlap);

// The flow balance of sweep N, taken while sweep N + 1 runs. The face sums are rounded term after
// term in a fixed order, so the longest of them cannot be made shorter, only hidden behind a sweep.
// take() gathers on the pool what the balance needs: the face terms in the order of their sums,
// the count under the slab and a copy of the two layers under the slab; start() hands them to the
// balance thread, which adds up the faces and takes the flow out of the copy; finish() waits for
// the measures (the counter left 0). restore() puts the copied layer under the slab back into a
// field, so that after a run it is that of the sweep whose measures the run returned.
class OverlappedBalance {
  public:
    // The flow out of a field; only its two layers under the slab hold values.
    using FlowOut = std::function<float(const PressureField&)>;
    OverlappedBalance(const PressureField& field, float faceFactor, float faceArea, float threshold,
                      FlowOut flowOut);
    ~OverlappedBalance();
    OverlappedBalance(const OverlappedBalance&) = delete;
    OverlappedBalance& operator=(const OverlappedBalance&) = delete;

    void take(const PressureField& field);
    void start();
    FlowSummary finish();
    void restore(PressureField& field) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace radon
