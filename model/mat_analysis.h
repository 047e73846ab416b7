#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "model/mat_grid.h"
#include "model/mat_inputs.h"
#include "model/mat_model.h"
#include "model/mat_run_check.h"
#include "solver/flow_summary.h"
#include "solver/relaxation.h"

namespace radon {

// The grid record an analysis goes through (MATDIM.TMP): the grid counts are written from the
// stored inputs and the field is sized from them as read back. The data files implement it
// (records/mat_grid_record.h); a run without files keeps it in memory (MatGridHeld).
class MatGridStore {
  public:
    virtual ~MatGridStore() = default;
    // The grid of the stored inputs into the record; false when it could not be stored.
    virtual bool writeGrid() = 0;
    // The counts as the record gives them back; nothing when it could not be read.
    virtual std::optional<MatGridCounts> readGrid() = 0;
};

// The grid record kept in memory: the counts of the inputs given, as they would be read back.
class MatGridHeld : public MatGridStore {
  public:
    explicit MatGridHeld(const MatInputs& inputs) : inputs_(inputs) {}
    bool writeGrid() override;
    std::optional<MatGridCounts> readGrid() override;

  private:
    MatInputs inputs_;
    std::optional<MatGridCounts> counts_;
};

// Where an analysis ended.
enum class MatAnalysisEnd {
    Solved,          // the run met its stop rule; summary holds the measures of its last sweep
    RulesBroken,     // the inputs break a rule (rule says which)
    Refused,         // the inputs keep the rules but cannot be run (refusal says why)
    GridNotWritten,  // the grid record could not be stored
    GridNotRead,     // the grid record could not be read back
    Cancelled,       // the cancel flag stopped the run
    FlowNotFinite,   // the run stopped: its flow balance was no longer a finite number
};

struct MatAnalysis {
    MatAnalysisEnd end = MatAnalysisEnd::Solved;
    BrokenMatRule rule;                  // for RulesBroken
    MatRunRefusal refusal;               // for Refused
    std::optional<FlowSummary> summary;  // for Solved
};

// What the caller sees of an analysis and gives it besides the inputs.
struct MatAnalysisWatch {
    // Once the field is sized, just before the run (a progress screen draws its fixed part).
    std::function<void(const PressureField&)> runStarting;
    MatRunWatcher run;
    const std::atomic<bool>* cancel = nullptr;
    // Solves the sized field in place of the relaxation (the workbench's converged solver);
    // nothing when it was stopped. The relaxation runs when it is empty.
    std::function<std::optional<FlowSummary>(PressureField&)> solve;
};

// The one analysis of the mat inputs: the rules, the run checks on the grid of the inputs, the
// grid record written and read back, the run checks again on the counts read (the field is sized
// from them), the field sized afresh (the earlier field given back first; memory that cannot be
// had refuses the grid as too large), then the one-mat (a count of 1) or the two-mat run. Every
// way out but Solved, Cancelled and FlowNotFinite leaves the field as it was or empty. maxCells is what the
// memory can hold (matFieldCellLimit). The watch's callbacks may throw to leave the analysis.
MatAnalysis analyseMats(const MatInputs& inputs, MatGridStore& grid, PressureField& field, double maxCells,
                        const MatAnalysisWatch& watch = {});

// How many cells a field may have on this computer (half the physical memory).
double matFieldCellLimit();

}  // namespace radon
