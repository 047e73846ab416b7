#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "solver/flow_summary.h"
#include "solver/relaxation.h"

namespace radon {

// What a model adds to the sweeps of an analysis.
struct RelaxationRun {
    float faceFactor = 0, faceArea = 0;
    // The flow into the model's fixed cells. As the cells around them fall, it must not fall
    // (the flow through a face goes with the fixed cell's pressure minus its neighbour's).
    std::function<float(const PressureField&)> flowOut;
    // Whether the pass about to start will be seen (a progress screen shows it, say). The figures
    // of a pass are worked out only for a pass that is seen; empty: every pass is seen.
    std::function<bool()> passSeen;
    // At the start of every pass that is seen, with the counter and the measures of the sweep
    // before; false abandons the run.
    std::function<bool(const FlowSummary&)> passStarted;
    // After the sweep of every pass that is seen.
    std::function<void()> sweepDone;
    // When more than 0, the balance after every so many sweeps (and the passes seen) in place of
    // the run's own judgement, where the field only falls: for trying the search for the sweep to
    // stop after.
    int balanceEvery = 0;
    // When more than 0, the sweeps run on this many threads in place of the count they time
    // fastest: for measuring them.
    int threads = 0;
};

// Thrown by runRelaxation when a flow balance is no longer a finite number: the flows have grown
// beyond single precision, and the run could never meet its stop rule. Holds that balance.
struct FlowBalanceNotFinite {
    FlowSummary balance;
};

// The measures of the field as it stands: flow in, the model's flow out as given, and the
// efficiency (the share under the slab at or below -4 Pa); the counter is left 0.
FlowSummary flowBalance(const PressureField& field, float faceFactor, float faceArea, float flowOut);

// Where a run's time went, for measuring it.
struct RelaxationTimes {
    double betweenSweeps = 0;  // s: flow balance, figures and screens, while no sweep ran
    int balances = 0;          // sweeps whose flow balance was worked out
    int sweepsAgain = 0;       // sweeps done a second time to find the one the run stops after
};

// An analysis from the field as it stands: passes of one sweep and the flow balance after it,
// until the inflow has caught up with the outflow (flow in < flow out). Returns the measures of
// the last sweep, or nothing when the run was abandoned (passStarted or the cancel flag).
//
// The sweeps, the sweep the run stops after, its measures and the field are those of the passes
// one after the other with the balance after each; so are the figures of every pass seen. The
// balance itself is left out after most sweeps: when the fixed cells hold suction and all else
// starts at 0, the field can only fall from sweep to sweep, even with every rounding (each step
// of a cell's update keeps the order of values), so flow in can only fall and flow out only rise,
// and once the run would stop it would stop after every later sweep. A balance that does not stop
// therefore also clears every sweep before it, and the run looks only every so many sweeps (fewer
// as it nears its end, judged by how fast the two flows close in), besides the passes seen. Should
// it find the run stopped since it last looked, it sweeps again from the start to find the sweep.
// Other starting fields get the balance after every sweep. A balance that is not a finite number
// ends the run by FlowBalanceNotFinite.
std::optional<FlowSummary> runRelaxation(PressureField& field, const TopLayerMask& fixed,
                                         const RelaxationRun& run, const std::atomic<bool>* cancel = nullptr,
                                         RelaxationTimes* times = nullptr);

}  // namespace radon
