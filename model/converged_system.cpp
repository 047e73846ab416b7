/*
 * Poses the pressure field as a linear system in which the differences between a free cell and its
 * neighbours sum to zero, while held cells and the outer layers keep their starting pressures. The
 * solver gets the coefficients one plane at a time through the fillPlane callback. Its solution
 * then goes to store, which puts it back into a field, and to the difference sums, from which the
 * caller works out flows. All of them rely on the cell order of boxIndex.
 */
#include "model/converged_system.h"

namespace radon {

FieldSystem::FieldSystem(const PressureField& start, const TopLayerMask& fixed)
    : start_(start), fixed_(fixed), depth_(start.depth()), width_(start.width()), length_(start.length()) {
    // The box leaves out the outer layers, which hold known pressures: depth 10, width 12 and
    // length 20 give 9 by 10 by 18 cells. A field too small for an inner cell gives 0, not a
    // negative count.
    system_.nx = std::max(depth_ - 1, 0);
    system_.ny = std::max(width_ - 2, 0);
    system_.nz = std::max(length_ - 2, 0);
    // The callback keeps this pointer, so the object must stay alive and in place while the system
    // is being solved.
    system_.fillPlane = [this](int z, double* stencil, double* rhs) { fillPlane(z, stencil, rhs); };
}

bool FieldSystem::inBox(int d, int w, int l) const {
    return d >= 1 && d <= depth_ - 1 && w >= 2 && w <= width_ - 1 && l >= 2 && l <= length_ - 1;
}

// Held cells lie in the top layer only; the cells beneath them are solved for.
bool FieldSystem::isUnknown(int d, int w, int l) const {
    return inBox(d, w, l) && !(d == 1 && fixed_.isFixed(w, l));
}

// Depth runs fastest, then width, then length: with nx 9 and ny 10, cell (3, 4, 5) is 2 + 9 * (2 +
// 10 * 3) = 290. Valid for box cells only, as a smaller coordinate would wrap round in the
// unsigned arithmetic.
std::size_t FieldSystem::boxIndex(int d, int w, int l) const {
    const std::size_t nx = static_cast<std::size_t>(system_.nx);
    const std::size_t ny = static_cast<std::size_t>(system_.ny);
    return static_cast<std::size_t>(d - 1) +
           nx * (static_cast<std::size_t>(w - 2) + ny * static_cast<std::size_t>(l - 2));
}

double FieldSystem::pressure(const std::vector<double>& solution, int d, int w, int l) const {
    return isUnknown(d, w, l) ? solution[boxIndex(d, w, l)] : static_cast<double>(start_.at(d, w, l));
}

void FieldSystem::fillPlane(int z, double* stencil, double* rhs) const {
    const int l = z + 2;
    for (int w = 2; w <= width_ - 1; ++w) {
        for (int d = 1; d <= depth_ - 1; ++d) {
            const std::size_t cell = static_cast<std::size_t>(d - 1) +
                                     static_cast<std::size_t>(system_.nx) * static_cast<std::size_t>(w - 2);
            // Four numbers a cell: the diagonal, then the couplings to the previous cell in depth,
            // width and length. Couplings not set below keep what the buffer held on entry.
            double* row = stencil + 4 * cell;
            if (!isUnknown(d, w, l)) {
                row[0] = 1;
                rhs[cell] = start_.at(d, w, l);
                continue;
            }
            // The neighbours: under the slab there is none above.
            const int neighbours[6][3] = {{d - 1, w, l}, {d, w - 1, l}, {d, w, l - 1},
                                          {d + 1, w, l}, {d, w + 1, l}, {d, w, l + 1}};
            // No flow passes through the slab, so a top cell balances over five faces. With one
            // held neighbour at -10 and four free ones, its row reads 5x less those four = -10.
            row[0] = d == 1 ? 5 : 6;
            double known = 0;
            for (int n = 0; n < 6; ++n) {
                const int nd = neighbours[n][0], nw = neighbours[n][1], nl = neighbours[n][2];
                if (nd == 0) continue;
                if (isUnknown(nd, nw, nl)) {
                    if (n < 3) row[1 + n] = -1;  // the previous cells' couplings are this row's to keep
                } else {
                    known += start_.at(nd, nw, nl);
                }
            }
            rhs[cell] = known;
        }
    }
}

void FieldSystem::store(const std::vector<double>& solution, PressureField& field) const {
    for (int l = 2; l <= length_ - 1; ++l)
        for (int w = 2; w <= width_ - 1; ++w)
            for (int d = 1; d <= depth_ - 1; ++d)
                if (isUnknown(d, w, l)) field.at(d, w, l) = static_cast<float>(solution[boxIndex(d, w, l)]);
}

double FieldSystem::fixedCellDifferences(const std::vector<double>& solution) const {
    return fixedCellDifferences(solution, fixed_);
}

double FieldSystem::fixedCellDifferences(const std::vector<double>& solution,
                                         const TopLayerMask& region) const {
    double sum = 0;
    for (int l = 2; l <= length_ - 1; ++l) {
        for (int w = 2; w <= width_ - 1; ++w) {
            // Region cells that are not held add nothing.
            if (!fixed_.isFixed(w, l) || !region.isFixed(w, l)) continue;
            const double cell = start_.at(1, w, l);
            const int neighbours[5][3] = {
                {2, w, l}, {1, w + 1, l}, {1, w - 1, l}, {1, w, l + 1}, {1, w, l - 1}};
            for (const auto& n : neighbours) {
                // A face between two held cells is left out, even when they belong to different
                // regions: two held cells side by side count four faces each. inBox comes first so
                // that the mask is asked about inner cells only.
                const bool otherFixed = n[0] == 1 && inBox(1, n[1], n[2]) && fixed_.isFixed(n[1], n[2]);
                if (!otherFixed) sum += cell - pressure(solution, n[0], n[1], n[2]);
            }
        }
    }
    return sum;
}

// A cell on an edge or corner of the box counts once for each open face it has.
double FieldSystem::openFaceDifferences(const std::vector<double>& solution) const {
    double sum = 0;
    const auto face = [&](int d, int w, int l, int od, int ow, int ol) {
        sum += pressure(solution, d, w, l) - start_.at(od, ow, ol);
    };
    for (int d = 1; d <= depth_ - 1; ++d) {
        for (int w = 2; w <= width_ - 1; ++w) {
            face(d, w, length_ - 1, d, w, length_);
            face(d, w, 2, d, w, 1);
        }
        for (int l = 2; l <= length_ - 1; ++l) {
            face(d, width_ - 1, l, d, width_, l);
            face(d, 2, l, d, 1, l);
        }
    }
    for (int l = 2; l <= length_ - 1; ++l)
        for (int w = 2; w <= width_ - 1; ++w) face(depth_ - 1, w, l, depth_, w, l);
    return sum;
}

}  // namespace radon
