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
// take() copies the cells a balance reads (the two layers under the slab, the two at the bottom and
// the four sides) into a field of its own; start() hands that copy to the balance thread; finish()
// waits for its measures. restore() puts the copied cells back into a field, so that after a run
// its layer under the slab and its faces are those of the sweep whose measures the run returned.
class OverlappedBalance {
  public:
    using Balance = std::function<FlowSummary(const PressureField&)>;
    OverlappedBalance(const PressureField& field, Balance balance);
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
