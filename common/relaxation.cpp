/*
 * Relaxes a three-dimensional pressure grid in place and works out from it the flow through its
 * faces, a count of top cells and a percentage. Indices start at 1. A sweep leaves the sides, ends
 * and bottom layer as they are, and the flow is taken from the steps between those cells and their
 * inner neighbours. Sums are formed in double and rounded to float at set points, so changing the
 * order of loops or terms can change the results.
 */
#include "relaxation.h"

namespace radon {

namespace {
constexpr float kInflowFactor = 1.005f;
}  // namespace

// columnStride() is called while the members are being initialised, so those it reads must be
// declared before values_.
PressureField::PressureField(int depth, int width, int length)
    : depth_(depth),
      width_(width),
      length_(length),
      values_(columnStride() * static_cast<std::size_t>(length), 0.0f) {}

// Each cell becomes the mean of its neighbours, and the cells after it already use the new value,
// so the loop order is part of the result. Top cells have nothing above them and average five: 0,
// 0, 0, 0 and -10 give -2. Returns false if cancelled, with the field partly swept.
bool relaxSweepReference(PressureField& p, const TopLayerMask& fixed, const std::atomic<bool>* cancel) {
    const int nd = p.depth(), nw = p.width(), nl = p.length();
    for (int d = 1; d <= nd - 1; ++d) {
        for (int l = 2; l <= nl - 1; ++l) {
            // Checked once per row of widths to keep the inner loop cheap. Relaxed order is
            // enough, as the flag carries no other data.
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
            for (int w = 2; w <= nw - 1; ++w) {
                if (d == 1) {
                    if (fixed.isFixed(w, l)) continue;
                    const double sum = static_cast<double>(p.at(2, w, l)) + p.at(1, w + 1, l) +
                                       p.at(1, w - 1, l) + p.at(1, w, l + 1) + p.at(1, w, l - 1);
                    p.at(1, w, l) = static_cast<float>(sum / 5.0);
                } else {
                    const double sum = static_cast<double>(p.at(d + 1, w, l)) + p.at(d - 1, w, l) +
                                       p.at(d, w, l + 1) + p.at(d, w, l - 1) + p.at(d, w - 1, l) +
                                       p.at(d, w + 1, l);
                    p.at(d, w, l) = static_cast<float>(sum / 6.0);
                }
            }
        }
    }
    return true;
}

namespace {

// One face group's accumulator: term x faceArea + sum, rounded at every step.
class FaceSum {
  public:
    FaceSum(float faceFactor, float faceArea) : faceFactor_(faceFactor), faceArea_(faceArea) {}
    void add(float inner, float outer) {
        const float term = static_cast<float>((static_cast<double>(inner) - outer) * faceFactor_);
        sum_ = static_cast<float>(static_cast<double>(term) * faceArea_ + sum_);
    }
    float sum() const { return sum_; }

  private:
    float faceFactor_, faceArea_;
    float sum_ = 0;
};

// The cells of a face group in their order: outer index first .. last, inner index first .. last.
class FaceWalk {
  public:
    FaceWalk(int outerFirst, int outerLast, int innerFirst, int innerLast)
        : outer_(outerFirst),
          inner_(innerFirst),
          outerLast_(outerLast),
          innerFirst_(innerFirst),
          innerLast_(innerLast) {
        // With an empty inner range the walk must start out done; otherwise it would hand out one
        // cell that does not exist.
        if (innerFirst > innerLast) outer_ = outerLast + 1;
    }
    bool done() const { return outer_ > outerLast_; }
    int outer() const { return outer_; }
    int inner() const { return inner_; }
    void next() {
        if (++inner_ > innerLast_) {
            inner_ = innerFirst_;
            ++outer_;
        }
    }

  private:
    int outer_, inner_;
    int outerLast_, innerFirst_, innerLast_;
};

}  // namespace

float boundaryInflow(const PressureField& p, float faceFactor, float faceArea) {
    const int nd = p.depth(), nw = p.width(), nl = p.length();
    FaceSum farEnd(faceFactor, faceArea), nearEnd(faceFactor, faceArea), farSide(faceFactor, faceArea),
        nearSide(faceFactor, faceArea), bottom(faceFactor, faceArea);
    // Each group is summed in its own fixed order; every step waits for the rounding of the one
    // before, so the groups are advanced side by side for those waits to overlap.
    FaceWalk ends(1, nd - 1, 2, nw - 1);       // depth, then width
    FaceWalk sides(2, nl - 1, 1, nd - 1);      // length, then depth
    FaceWalk floor(2, nl - 1, 2, nw - 1);      // length, then width
    if (nd < 2) floor = FaceWalk(1, 0, 1, 0);  // no inner layer above the bottom
    // The walks differ in length, so each drops out when done. A grid of depth 4, width 5 and
    // length 6 has 9 end, 12 side and 12 floor steps, hence 12 rounds. Interleaving leaves each
    // group's own order untouched.
    while (!ends.done() || !sides.done() || !floor.done()) {
        if (!floor.done()) {
            bottom.add(p.at(nd - 1, floor.inner(), floor.outer()), p.at(nd, floor.inner(), floor.outer()));
            floor.next();
        }
        if (!ends.done()) {
            const int d = ends.outer(), w = ends.inner();
            farEnd.add(p.at(d, w, nl - 1), p.at(d, w, nl));
            nearEnd.add(p.at(d, w, 2), p.at(d, w, 1));
            ends.next();
        }
        if (!sides.done()) {
            const int l = sides.outer(), d = sides.inner();
            farSide.add(p.at(d, nw - 1, l), p.at(d, nw, l));
            nearSide.add(p.at(d, 2, l), p.at(d, 1, l));
            sides.next();
        }
    }
    const double total =
        static_cast<double>(farEnd.sum()) + nearEnd.sum() + farSide.sum() + nearSide.sum() + bottom.sum();
    // The factor is applied once, to the total, before the last rounding: 200 becomes 201.
    return static_cast<float>(total * kInflowFactor);
}

// Covers the whole top layer, edge cells included, and a cell exactly at the threshold counts.
int countTopCellsAtOrBelow(const PressureField& p, float threshold) {
    int count = 0;
    for (int l = 1; l <= p.length(); ++l)
        for (int w = 1; w <= p.width(); ++w)
            if (p.at(1, w, l) <= threshold) ++count;
    return count;
}

// The share is taken of the inner cells, without the outer ring: 45 cells on a 12 by 12 layer give
// 45 of 100, or 45 percent. The early return for a count of 0 also avoids 0 / 0 when a side is 2
// cells.
float efficiencyPercent(int count, int width, int length) {
    if (count == 0) return 0.0f;
    const double inner = static_cast<double>(length - 2) * (width - 2);
    return static_cast<float>(count / inner * 100.0);
}

}  // namespace radon
