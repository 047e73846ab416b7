#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "model/pit_grid.h"
#include "model/pit_inputs.h"
#include "model/pit_model.h"
#include "solver/flow_summary.h"
#include "solver/relaxation.h"

namespace radon {

// Where an analysis ended.
enum class PitAnalysisEnd {
    Solved,         // the run met its stop rule; summary holds the measures of its last sweep
    Refused,        // the grid cannot be run (the grid's refusal says why)
    Held,           // the caller's gridAccepted stopped the analysis before the field was sized
    Abandoned,      // the watcher or the cancel flag stopped the run
    FlowNotFinite,  // the run stopped: its flow balance was no longer a finite number
};

struct PitAnalysis {
    PitAnalysisEnd end = PitAnalysisEnd::Solved;
    PitGrid grid;                        // refusal GridTooLarge as well when the memory was short
    std::optional<FlowSummary> summary;  // for Solved
};

// What the caller sees of an analysis and gives it besides the inputs.
struct PitAnalysisWatch {
    // Once the grid has passed its checks, before the field is sized; false stops the analysis
    // (a batch run makes its output directory ready here).
    std::function<bool(const PitGrid&)> gridAccepted;
    // Once the field is sized, just before the run (a progress screen draws its fixed part).
    std::function<void(const PitGrid&)> runStarting;
    PitPassWatcher passStarted;
    std::function<bool()> passSeen;
    const std::atomic<bool>* cancel = nullptr;
    RelaxationTimes* times = nullptr;  // where the run's time went, for measuring it
    // Solves the sized field in place of the relaxation (the workbench's converged solver);
    // nothing when it was stopped. The relaxation runs when it is empty.
    std::function<std::optional<FlowSummary>(PressureField&, const PitGrid&)> solve;
};

// The one analysis of the pit inputs: the grid and its checks, the field sized afresh (the earlier
// field given back first; memory that cannot be had refuses the grid as too large), then the run.
// A refused grid leaves the field as it was or empty.
PitAnalysis analysePit(const PitInputs& inputs, PressureField& field, const PitAnalysisWatch& watch = {});

}  // namespace radon
