#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/mat_grid.h"
#include "model/mat_inputs.h"
#include "model/mat_model.h"
#include "model/pit_grid.h"
#include "model/pit_inputs.h"
#include "solver/flow_summary.h"
#include "solver/relaxation.h"
#include "solver/relaxation_run.h"

namespace radon::bench {

// What the bench sees of a model's own run.
struct BenchWatch {
    std::function<bool()> passSeen;
    std::function<void()> passStarted;
    RelaxationTimes* times = nullptr;
};

// One analysis as the models set it up: the inputs, the grid the model makes of them, and the
// model's fixed cells, flow out and stop rule.
struct BenchCase {
    std::string name;
    bool matModel = false;
    PitInputs pit;  // the pit model's inputs and grid
    PitGrid pitGrid;
    MatInputs mat;  // the mat model's inputs, grid (with its mat placed) and constants
    MatGrid matGrid;
    MatRunConstants matConstants;
    int depth = 0, width = 0, length = 0;
    float faceFactor = 0, faceArea = 0;

    TopLayerMask mask() const;
    // Sizes the field and gives it the model's initial state.
    void initialise(PressureField& field) const;
    float flowOut(const PressureField& field) const;
    // True when the run ends after a sweep that gave these flows.
    bool stops(float flowIn, float flowOut) const;
    // The model's whole analysis, as the programs run it.
    std::optional<FlowSummary> analyse(PressureField& field, const BenchWatch& watch) const;
};

// Pit model: slab (ft), pit radius (cm), one suction point (ft), applied suction (Pa).
BenchCase pitCase(const std::string& name, float slabLength, float slabWidth, float pitRadius, float x,
                  float y, float suction);

// Mat model: slab (ft), mat width (cm), one axial mat of the given length (ft) at a distance from
// the long side (ft), applied suction (Pa).
BenchCase axialMatCase(const std::string& name, float slabLength, float slabWidth, float matWidth,
                       float matLength, float distance, float suction);

// The two large slabs and the two models' defaults.
std::vector<BenchCase> standardCases();

}  // namespace radon::bench
