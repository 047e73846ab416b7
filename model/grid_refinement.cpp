/*
 * Extrapolates a series of runs from the differences between its last two or three values, then
 * turns the size of that correction into a relative error.
 */
#include "model/grid_refinement.h"

#include <algorithm>
#include <cmath>

namespace radon {

Refined refineToZeroCell(const std::vector<double>& coarsestFirst) {
    Refined refined;
    if (coarsestFirst.empty()) return refined;
    const double finest = coarsestFirst.back();
    refined.value = finest;
    // A single run comes back unextrapolated, its share of 0 meaning no estimate.
    if (coarsestFirst.size() < 2) return refined;
    const std::size_t n = coarsestFirst.size();
    const double last = finest - coarsestFirst[n - 2];
    double order = kAssumedOrder;
    double safety = 3;
    if (n >= 3) {
        const double before = coarsestFirst[n - 2] - coarsestFirst[n - 3];
        // Same sign and shrinking make the ratio exceed 1, so the order is positive and the
        // divisor below cannot be zero.
        if (before != 0 && last != 0 && (last > 0) == (before > 0) && std::fabs(last) < std::fabs(before)) {
            refined.observed = true;
            order = std::log2(before / last);
            safety = 1.25;
        }
    }
    refined.order = order;
    // Runs 10, 14, 15 give order log2(4 / 1) = 2, correction 1 / 3 and value 15.33. Only this step
    // caps the order; the reported one stays as measured.
    const double correction = last / (std::pow(2.0, std::min(order, kAssumedOrder)) - 1);
    refined.value = finest + correction;
    double spread = safety * std::fabs(correction);
    // Grids that do not converge one way: the error is at least what the runs disagree by.
    if (!refined.observed)
        for (double v : coarsestFirst) spread = std::max(spread, std::fabs(v - finest));
    refined.gridShare = refined.value != 0 ? spread / std::fabs(refined.value) : 0;
    return refined;
}

}  // namespace radon
