#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "model/mat_inputs.h"
#include "model/pit_grid.h"
#include "solver/flow_summary.h"
#include "solver/relaxation.h"
#include "solver/structured_solve.h"

namespace radon {

// The converged analysis: the field that the relaxation only approaches, solved to a small
// residual, for runs that ask for it by name. The interactive programs never use it.
struct ConvergedControls {
    double relativeResidual = 1e-8;
    int maxIterations = 200;
    // After every iteration with its count and relative residual; false abandons the run.
    std::function<bool(int iteration, double relativeResidual)> iterationDone;
    const std::atomic<bool>* cancel = nullptr;
    StructuredSolver solver = StructuredSolver::OwnMultigrid;  // hypre's only for comparisons
};

struct ConvergedRun {
    int iterations = 0;
    double relativeResidual = 0;  // |b - A x| / |b| reached
    bool converged = false;       // the residual reached the one asked for
    double fixedCellFlow = 0;     // cm3/s into the suction cells or mats, through every face
    double openFaceFlow = 0;      // cm3/s in through the four sides and the bottom (no factor)
    float efficiency = 0;         // % of the inner cells under the slab at or below -4 Pa
    // cm3/s into each held region asked for (each pit's cell), in its order: how the slab shares
    // the flow among pits held at different pressures.
    std::vector<double> heldRegionFlow;
    // The relaxation's own measures of the converged field (its flow in with the factor 1.005,
    // its flow out, a mat's without the end faces, its efficiency), to compare the two on the same
    // terms; counter 0.
    FlowSummary relaxationMeasures;

    // The measures as the run files keep them: the flows of every face, the iterations as counter.
    FlowSummary summary() const;
};

// The converged field of a model: `field` holds the starting state (fixed cells at their
// pressure, all else atmospheric) and is left holding the solution. Nothing when abandoned.
// `regions`: held regions (parts of `fixed`) whose flows the run gives one by one.
std::optional<ConvergedRun> solveConvergedField(PressureField& field, const TopLayerMask& fixed,
                                                float faceFactor, float faceArea,
                                                const ConvergedControls& controls,
                                                const std::vector<TopLayerMask>& regions = {});

// A pit analysis with the converged solver on a field of the grid's sizes; its held regions are
// the pits, one by one.
std::optional<ConvergedRun> runPitConverged(PressureField& field, const PitGrid& grid,
                                            const ConvergedControls& controls);

// A mat analysis (one mat or two, as the inputs hold) with the converged solver on a field of the
// grid's sizes.
std::optional<ConvergedRun> runMatConverged(const MatInputs& inputs, PressureField& field,
                                            const ConvergedControls& controls);

}  // namespace radon
