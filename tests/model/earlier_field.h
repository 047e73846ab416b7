#pragma once

#include "solver/relaxation.h"

namespace radon::testing {

// The field of an earlier analysis, which an analysis stopped before it sizes the field leaves
// alone.
inline PressureField earlierField() {
    PressureField field(2, 3, 4);
    field.at(1, 2, 2) = -7;
    return field;
}

inline bool isEarlierField(const PressureField& field) {
    return field.depth() == 2 && field.width() == 3 && field.length() == 4 && field.at(1, 2, 2) == -7;
}

}  // namespace radon::testing
