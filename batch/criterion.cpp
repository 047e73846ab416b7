/*
 * Counts the pressures at or below a criterion, one equal to it included, and gives the count as a
 * percentage.
 */
#include "batch/criterion.h"

#include "solver/relaxation.h"

namespace radon {

float efficiencyAtCriterion(const PressureMapData& map, float criterionPa) {
    int count = 0;
    for (const float pressure : map.pressure)
        if (pressure <= criterionPa) ++count;
    return efficiencyPercent(count, map.rows, map.columns);
}

double areaShareAtCriterion(const PressureMapData& map, float criterionPa) {
    // An empty map would divide zero by zero, so its share is 0.
    if (map.pressure.empty()) return 0;
    std::size_t count = 0;
    for (const float pressure : map.pressure)
        if (pressure <= criterionPa) ++count;
    return 100.0 * static_cast<double>(count) / static_cast<double>(map.pressure.size());
}

}  // namespace radon
