#pragma once

#include <vector>

namespace radon {

// A result extrapolated to a zero cell size from runs on grids that halve the cell each time
// (Richardson), and the grid's share of the error of the finest run.
struct Refined {
    double value = 0;       // extrapolated to a zero cell
    double order = 0;       // observed from three grids; the assumed one from two
    bool observed = false;  // the order was measured (three grids converging one way)
    double gridShare = 0;   // the finest run's departure from `value`, estimated, as a fraction of it
};

// The order the fine grid converges at where the grids cannot show it: second, as the
// hemispherical cavity measures.
inline constexpr double kAssumedOrder = 2;

// From the runs coarsest first (two or three, each cell half the one before). With three that
// converge one way the order is observed (taken at most the assumed one, which keeps the
// extrapolation on the safe side); otherwise the assumed order serves. The grid's share is the
// grid convergence index: the extrapolated correction times a safety factor (1.25 with an observed
// order, 3 without), and without an observed order at least the largest difference of the runs.
Refined refineToZeroCell(const std::vector<double>& coarsestFirst);

}  // namespace radon
