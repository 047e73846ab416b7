#pragma once

#include <string>
#include <vector>

#include "solver/relaxation.h"

namespace radon::bench {

// One analysis as the models set it up: the field's size, its fixed cells and their pressure, the
// flow constants, and the flow out and stop rule of its model.
struct BenchCase {
    std::string name;
    bool matModel = false;
    int depth = 0, width = 0, length = 0;
    float faceFactor = 0, faceArea = 0;
    float fixedPressure = 0;
    // Pit: the suction cell; mat: one axial or transversal run of cells.
    int suctionRow = 0, suctionColumn = 0;
    bool axial = true;
    int jFirst = 0, jLast = 0, kFirst = 0, kLast = 0, jMid = 0, kMid = 0;

    TopLayerMask mask() const;
    void initialise(PressureField& field) const;
    float flowOut(const PressureField& field) const;
    // True when the run ends after a sweep that gave these flows.
    bool stops(float flowIn, float flowOut) const;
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
