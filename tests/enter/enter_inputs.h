#pragma once

#include "model/mat_inputs.h"

namespace radon::testing {

// Two mats on a 60 ft by 40 ft slab with 30 cm mats: mat 1 across the slab, mat 2 along it.
inline MatInputs twoMats() {
    MatInputs in;
    in.slabLength = 60;
    in.slabWidth = 40;
    in.permeability = 1E-06f;
    in.pressure = 250;
    in.matCount = 2;
    in.matWidth = 30;
    in.matPosition = {kTransversal, kAxial};
    in.matLength = {30, 50};
    in.matDistance = {10, 25};
    return in;
}

// The defaults with a change made to them.
inline MatInputs defaultsWith(void (*change)(MatInputs&)) {
    MatInputs in = defaultMatInputs();
    change(in);
    return in;
}

}  // namespace radon::testing
