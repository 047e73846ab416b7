/*
 * Finds the suctions at which the fan's pressure, the pipes' losses and the slab's flows all
 * agree. For a trial set of suctions, mismatch works out the flows they draw and how far the fan
 * and pipes are from supplying them; solveInstalledSystem drives that to zero by Newton steps,
 * each found by solveDense. The remaining figures are then computed from the settled suctions. A
 * caller must look at `solved` first, as the lists stay empty on failure.
 */
#include "batch/installed_system.h"

#include <algorithm>
#include <cmath>

namespace radon {

namespace {

using Vector = std::vector<double>;

// Reaching this bound is not itself a failure; the test on the residual after the loop decides.
constexpr int kMostIterations = 100;

// A matrix times a vector. With rows {2, -0.5} and {-0.5, 2}, suctions of 100 and 80 Pa draw 200 -
// 40 = 160 and -50 + 160 = 110 cm3/s: each pit takes flow from the other.
Vector flowsAt(const SlabResponse& slab, const Vector& suction) {
    Vector flow(suction.size(), 0.0);
    for (std::size_t i = 0; i < suction.size(); ++i)
        for (std::size_t j = 0; j < suction.size(); ++j) flow[i] += slab.flowPerPa[i][j] * suction[j];
    return flow;
}

double total(const Vector& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum;
}

// The pits' suctions the fan and the pipes give at the flows the suctions draw, less the suctions:
// zero at the operating point.
Vector mismatch(const SlabResponse& slab, const FanCurve& fan, const PipeNetwork& pipes,
                const AirProperties& air, const Vector& suction) {
    const Vector flow = flowsAt(slab, suction);
    const double whole = total(flow);
    // The riser carries the flow of all pits together, so this one pressure couples every branch
    // to every other.
    const double manifold = fanPressureAt(fan, whole) - pipeLoss(pipes.riser, whole, air).totalPa();
    Vector difference(suction.size());
    for (std::size_t i = 0; i < suction.size(); ++i) {
        // A branch that would push air into the slab loses pressure the other way.
        const double branch = std::copysign(pipeLoss(pipes.branches[i], flow[i], air).totalPa(), flow[i]);
        // With 200 Pa at the manifold, 15 lost in the branch and a trial suction of 180, the
        // difference is 5: the pit would get 5 Pa more than assumed.
        difference[i] = manifold - branch - suction[i];
    }
    return difference;
}

double size(const Vector& v) {
    double sum = 0;
    for (double x : v) sum += x * x;
    return std::sqrt(sum);
}

// Solves the small dense system a x = b by Gaussian elimination with partial pivoting; false when
// it is singular.
bool solveDense(std::vector<Vector> a, Vector b, Vector& x) {
    const std::size_t n = b.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < n; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        // Written as "not greater than zero" so that a NaN pivot is refused as well as a zero one.
        if (!(std::fabs(a[pivot][col]) > 0)) return false;
        std::swap(a[pivot], a[col]);
        std::swap(b[pivot], b[col]);
        for (std::size_t row = col + 1; row < n; ++row) {
            const double factor = a[row][col] / a[col][col];
            for (std::size_t k = col; k < n; ++k) a[row][k] -= factor * a[col][k];
            b[row] -= factor * b[col];
        }
    }
    x.assign(n, 0);
    // Back substitution, last row first, since each row needs the unknowns after it. The index is
    // unsigned, so it is tested before it is lowered: 2, 1, 0 for n = 3.
    for (std::size_t row = n; row-- > 0;) {
        double sum = b[row];
        for (std::size_t k = row + 1; k < n; ++k) sum -= a[row][k] * x[k];
        x[row] = sum / a[row][row];
    }
    return true;
}

}  // namespace

// Needs at least two points, in rising order of flow. On (0, 400), (100, 300), (200, 100), a flow
// of 150 gives 200 Pa; 250 stays on the last segment with t = 1.5 and gives 0.
double fanPressureAt(const FanCurve& fan, double flowCm3s) {
    const std::vector<FanPoint>& p = fan.points;
    std::size_t segment = 1;
    while (segment + 1 < p.size() && flowCm3s > p[segment].flowCm3s) ++segment;
    const FanPoint& a = p[segment - 1];
    const FanPoint& b = p[segment];
    const double t = (flowCm3s - a.flowCm3s) / (b.flowCm3s - a.flowCm3s);
    return a.pressurePa + t * (b.pressurePa - a.pressurePa);
}

InstalledPoint solveInstalledSystem(const SlabResponse& slab, const FanCurve& fan, const PipeNetwork& pipes,
                                    const AirProperties& air) {
    InstalledPoint point;
    const std::size_t n = slab.flowPerPa.size();
    if (n == 0 || pipes.branches.size() != n || fan.points.size() < 2) {
        point.why = "give a fan curve, and a branch pipe for every pit";
        return point;
    }
    // From the fan's pressure at no flow at every pit: the pipes and the slab only take from it.
    Vector suction(n, fan.points.front().pressurePa);
    Vector residual = mismatch(slab, fan, pipes, air, suction);
    // Tolerances follow the fan's pressure, but never drop below those for 1 Pa. At 400 Pa the
    // loop aims for a residual of 4e-8, and up to 4e-4 is accepted afterwards.
    const double scale = std::max(1.0, fan.points.front().pressurePa);
    for (int iteration = 1; iteration <= kMostIterations; ++iteration) {
        point.iterations = iteration;
        // The Jacobian by central differences: the losses are smooth in the flow.
        std::vector<Vector> jacobian(n, Vector(n));
        for (std::size_t k = 0; k < n; ++k) {
            // Relative to the suction, with a floor so that a suction near zero still gets a
            // usable step: 2e-4 Pa at 200 Pa, 1e-6 at 0.
            const double step = 1e-6 * std::max(1.0, std::fabs(suction[k]));
            Vector up = suction, down = suction;
            up[k] += step;
            down[k] -= step;
            const Vector a = mismatch(slab, fan, pipes, air, up), b = mismatch(slab, fan, pipes, air, down);
            for (std::size_t i = 0; i < n; ++i) jacobian[i][k] = (a[i] - b[i]) / (2 * step);
        }
        Vector negative(n), change;
        for (std::size_t i = 0; i < n; ++i) negative[i] = -residual[i];
        if (!solveDense(jacobian, negative, change)) {
            point.why = "the system of the fan, the pipes and the slab has no single solution";
            return point;
        }
        double fraction = 1;
        Vector next(n), nextResidual;
        // Tries the full Newton step first, then a half, a quarter and so on. The break skips the
        // halving, so `fraction` still matches the step accepted.
        for (int halving = 0; halving < 30; ++halving, fraction /= 2) {
            for (std::size_t i = 0; i < n; ++i) next[i] = suction[i] + fraction * change[i];
            nextResidual = mismatch(slab, fan, pipes, air, next);
            if (size(nextResidual) < size(residual)) break;
        }
        const double moved = fraction * size(change);
        suction = next;
        residual = nextResidual;
        if (size(residual) <= 1e-10 * scale || moved <= 1e-12 * scale) break;
    }
    // The loop may also end because the steps became tiny or the iterations ran out, so agreement
    // is tested again here; a NaN residual fails too.
    if (!(size(residual) <= 1e-6 * scale)) {
        point.why = "the fan, the pipes and the slab do not settle at one operating point";
        return point;
    }
    point.solved = true;
    point.suctionPa = suction;
    point.flowCm3s = flowsAt(slab, suction);
    point.fanFlowCm3s = total(point.flowCm3s);
    point.fanSuctionPa = fanPressureAt(fan, point.fanFlowCm3s);
    point.riserLossPa = pipeLoss(pipes.riser, point.fanFlowCm3s, air).totalPa();
    for (std::size_t i = 0; i < n; ++i)
        point.branchLossPa.push_back(pipeLoss(pipes.branches[i], point.flowCm3s[i], air).totalPa());
    // Beyond its ends the curve is only a straight continuation; the point still counts as solved,
    // and this flag carries the warning.
    point.withinFanRange =
        point.fanFlowCm3s >= fan.points.front().flowCm3s && point.fanFlowCm3s <= fan.points.back().flowCm3s;
    return point;
}

}  // namespace radon
