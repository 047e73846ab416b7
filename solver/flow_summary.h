#pragma once

namespace radon {

// The measures of one analysis, of either model; both flows are negative under suction.
struct FlowSummary {
    float flowIn = 0;      // cm3/s through the four sides and the bottom, times 1.005
    float flowOut = 0;     // cm3/s into the suction cells or the mats
    float counter = 0;     // sweeps, the current one included
    float efficiency = 0;  // % of the inner cells under the slab at or below -4 Pa
};

}  // namespace radon
