#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "model/mat_grid.h"
#include "model/mat_inputs.h"
#include "solver/flow_summary.h"
#include "solver/relaxation.h"
#include "solver/relaxation_run.h"

namespace radon {

// The constants of a run, each rounded to single precision.
struct MatRunConstants {
    float cellSize = 0;     // cm, the mat width
    float faceArea = 0;     // cm2
    float mobility = 0;     // permeability over the viscosity of air
    float faceFactor = 0;   // mobility over the cell size
    float matPressure = 0;  // Pa held at the mat cells: the suction as a negative pressure
};

MatRunConstants matRunConstants(const MatInputs& inputs);

// The grid of a run on a field of the grid's sizes, with the mats of the run placed (mat 1
// first; one mat for a count of 1, otherwise two).
MatGrid matRunGrid(const MatInputs& inputs, const PressureField& field);

// The mat cells, which the sweep leaves alone.
TopLayerMask matMask(const MatGrid& grid);

// The field at the start of a run: all atmospheric, then the cells of mat 1 and then of mat 2
// at the mat pressure.
void initialiseMatField(PressureField& field, const MatGrid& grid, float matPressure);

// The flow from the soil into one mat: its middle cell, then the cells after it (upper run) and
// before it (lower run), each cell through the face below and the two faces across the mat.
float matFlowOut(const PressureField& field, const MatCells& mat, float faceFactor, float faceArea);

// Flow in, flow out and efficiency of the field as it stands; the counter is left 0.
FlowSummary matFlowBalance(const PressureField& field, const MatGrid& grid, const MatRunConstants& constants);

// The run stops once the flow into the mats no longer exceeds the inflow with its factor.
inline bool matRunStops(const FlowSummary& summary) {
    return summary.flowOut > summary.flowIn;
}

// What a progress screen sees of a run: the start of every pass (after the counter has been
// raised, before the sweep, with the measures of the sweep before) and the end of its sweep, for
// the passes that passSeen says will be seen (all when it is empty; see runRelaxation). Either
// may throw to abandon the run.
struct MatRunWatcher {
    std::function<void(const FlowSummary&)> passStarted;
    std::function<void()> sweepDone;
    std::function<bool()> passSeen;
    RelaxationTimes* times = nullptr;  // where the run's time went, for measuring it
};

// A whole analysis on a field of the grid's sizes with the grid's mats placed: the initial
// state, then passes of one sweep and the flow balance until the stop rule holds. Returns the
// measures of the last sweep, or nothing when the cancel flag stopped the run. Throws
// std::invalid_argument for a grid without inner cells or a mat that does not lie in it.
std::optional<FlowSummary> runMatModel(PressureField& field, const MatGrid& grid,
                                       const MatRunConstants& constants, const MatRunWatcher& watcher = {},
                                       const std::atomic<bool>* cancel = nullptr);

// The one-mat and the two-mat analysis of the inputs on a field of the grid's sizes.
std::optional<FlowSummary> solveSingleMat(const MatInputs& inputs, PressureField& field,
                                          const MatRunWatcher& watcher = {},
                                          const std::atomic<bool>* cancel = nullptr);
std::optional<FlowSummary> solveTwoMats(const MatInputs& inputs, PressureField& field,
                                        const MatRunWatcher& watcher = {},
                                        const std::atomic<bool>* cancel = nullptr);

}  // namespace radon
