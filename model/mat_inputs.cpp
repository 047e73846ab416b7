#include "model/mat_inputs.h"

namespace radon {

namespace {

// A mat must have a length, leave the margin (ft) of the slab side it runs along, and lie 2 ft
// or more from the edge. A position other than axial or transversal meets no length rule.
bool matBreaksRules(const MatInputs& in, int mat, float margin) {
    bool broken = false;
    const float position = in.matPosition[mat];
    const float length = in.matLength[mat];
    if (length == 0) broken = true;
    if (position == kAxial && length > in.slabLength - margin) broken = true;
    if (position == kTransversal && length > in.slabWidth - margin) broken = true;
    if (in.matDistance[mat] < 2) broken = true;
    return broken;
}

}  // namespace

MatInputs defaultMatInputs(const MatInputs& current) {
    MatInputs in = current;
    in.slabLength = 50;
    in.slabWidth = 50;
    in.permeability = 6E-07f;
    in.pressure = 400;
    in.matCount = 1;
    in.matWidth = 48;
    in.matPosition[0] = kAxial;
    in.matLength[0] = 25;
    in.matDistance[0] = 20;
    return in;
}

bool matInputsBreakRules(const MatInputs& inputs) {
    bool broken = false;
    if (inputs.matCount == 1) {
        if (matBreaksRules(inputs, 0, 6)) broken = true;
    }
    if (inputs.matCount == 2) {
        if (matBreaksRules(inputs, 0, 6)) broken = true;
        if (matBreaksRules(inputs, 1, 5)) broken = true;
    }
    return broken;
}

}  // namespace radon
