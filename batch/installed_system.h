#pragma once

#include <string>
#include <vector>

#include "batch/fan_curve.h"
#include "batch/pipe_loss.h"

namespace radon {

// The system as installed: one fan, a riser that carries the whole flow from a manifold to the fan,
// and a branch from the manifold to each pit. Every pipe loses pressure at the flow it carries, so
// the pits' suctions differ from the fan's and from each other.
struct PipeNetwork {
    PipeRun riser;                  // from the manifold to the fan (may be of length 0)
    std::vector<PipeRun> branches;  // one per pit, from the pit to the manifold
};

// How the slab answers the pits' suctions: the soil is linear, so the flow drawn at pit i is
// sum over j of flowPerPa[i][j] x suction j (physical cm3/s per Pa). Column j is the flows drawn at
// every pit with pit j at 1 Pa and the others held at atmospheric pressure (one solve per pit);
// the matrix is symmetric.
struct SlabResponse {
    std::vector<std::vector<double>> flowPerPa;
};

struct InstalledPoint {
    bool solved = false;
    std::string why;                // when not solved
    std::vector<double> suctionPa;  // at each pit
    std::vector<double> flowCm3s;   // drawn at each pit (positive: drawn)
    std::vector<double> branchLossPa;
    double riserLossPa = 0;
    double fanSuctionPa = 0;  // at the fan's inlet
    double fanFlowCm3s = 0;   // the whole flow
    bool withinFanRange = true;
    int iterations = 0;
};

// Solves the fan's curve, the pipes and the slab together (Newton's method on the pits' suctions,
// the step halved whenever it would not bring the system closer). The fan's curve is continued
// straight beyond its ends while solving; a point beyond them is reported as outside its range.
InstalledPoint solveInstalledSystem(const SlabResponse& slab, const FanCurve& fan, const PipeNetwork& pipes,
                                    const AirProperties& air = {});

// The fan's static pressure at a flow, straight between the points of its curve and continued
// straight beyond its ends.
double fanPressureAt(const FanCurve& fan, double flowCm3s);

}  // namespace radon
