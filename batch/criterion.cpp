#include "batch/criterion.h"

#include "solver/relaxation.h"

namespace radon {

float efficiencyAtCriterion(const PressureMapData& map, float criterionPa) {
    int count = 0;
    for (const float pressure : map.pressure)
        if (pressure <= criterionPa) ++count;
    return efficiencyPercent(count, map.rows, map.columns);
}

}  // namespace radon
