#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "model/pit_grid.h"
#include "solver/flow_summary.h"
#include "solver/relaxation.h"
#include "solver/relaxation_run.h"

namespace radon {

// The field at the start of a run: all atmospheric but the suction cells, point 1 set first.
// The field must have the grid's sizes.
void initialisePitField(PressureField& field, const PitGrid& grid);

// The suction cells of the active points, which the sweep leaves alone.
TopLayerMask suctionMask(const PitGrid& grid);

// The flow into the suction cell of one active point (index 0 is point 1).
float suctionPointFlow(const PressureField& field, const PitGrid& grid, int point);

// The flow into the suction cells of all active points.
float pitFlowOut(const PressureField& field, const PitGrid& grid);

// Flow in, flow out and efficiency of the field as it stands; the counter is left 0.
FlowSummary pitFlowBalance(const PressureField& field, const PitGrid& grid);

// The run stops once the inflow, with its factor, has caught up with the outflow.
inline bool pitRunStops(const FlowSummary& summary) {
    return summary.flowIn < summary.flowOut;
}

// Called at the start of every pass, after the counter has been raised and before the sweep,
// with the counter and the measures of the sweep before; false abandons the run.
using PitPassWatcher = std::function<bool(const FlowSummary&)>;

// A whole analysis on a field of the grid's sizes: the initial state, then passes of one sweep
// and the flow balance until the stop rule holds. Returns the measures of the last sweep, or
// nothing when the watcher or the cancel flag abandoned the run. The watcher is called for the
// passes that passSeen says will be seen (all when it is empty), and so is the balance worked out
// for them (see runRelaxation); the results do not depend on it. times, when given, says where
// the run's time went.
std::optional<FlowSummary> runPitModel(PressureField& field, const PitGrid& grid,
                                       const PitPassWatcher& watcher = nullptr,
                                       const std::atomic<bool>* cancel = nullptr,
                                       const std::function<bool()>& passSeen = nullptr,
                                       RelaxationTimes* times = nullptr);

}  // namespace radon
