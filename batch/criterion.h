#pragma once

#include "batch/pressure_map.h"

namespace radon {

// The share of the slab at or below a criterion other than the models' -4 Pa, from the pressures
// of the layer under the slab: counted as the models count their efficiency (every cell of the
// layer at or below it, over the inner cells), so that at -4 Pa it is the run's efficiency to the
// last bit.
inline constexpr float kModelsCriterionPa = -4.0f;

float efficiencyAtCriterion(const PressureMapData& map, float criterionPa);

// The same for the fine grid, whose efficiency is the share of the whole area under the slab: every
// cell of the map counts.
double areaShareAtCriterion(const PressureMapData& map, float criterionPa);

}  // namespace radon
