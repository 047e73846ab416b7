#pragma once

namespace radon {

// The measures of one analysis, of either model; both flows are negative under suction. The flows
// are the models' figures, labelled cm3/sec on their screens and files: the pressures are in Pa,
// so they are a tenth of the flow in cm3/s, which the workbench reports.
struct FlowSummary {
    float flowIn = 0;      // through the four sides and the bottom, times 1.005
    float flowOut = 0;     // into the suction cells or the mats
    float counter = 0;     // sweeps, the current one included
    float efficiency = 0;  // % of the inner cells under the slab at or below -4 Pa
};

}  // namespace radon
