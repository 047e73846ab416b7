/*
 * Relaxes a pressure field in place, one sweep per call, by setting each free inner cell to the
 * mean of its neighbours; the edge cells in width and length and the deepest layer keep their
 * values.
 */
#include "solver/relaxation.h"

namespace radon {

PressureField::PressureField(int depth, int width, int length)
    : depth_(depth),
      width_(width),
      length_(length),
      values_(columnStride() * static_cast<std::size_t>(length), 0.0f) {}

bool relaxSweepReference(PressureField& p, const TopLayerMask& fixed, const std::atomic<bool>* cancel) {
    const int nd = p.depth(), nw = p.width(), nl = p.length();
    // Cells visited earlier feed their new values to later ones, so the loop order affects the
    // result.
    for (int d = 1; d <= nd - 1; ++d) {
        for (int l = 2; l <= nl - 1; ++l) {
            // Checked once per row, so a false return leaves the rows before it already changed.
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
            for (int w = 2; w <= nw - 1; ++w) {
                // The top layer has no neighbour above, hence five cells in its mean.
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

float efficiencyPercent(int count, int width, int length) {
    // This also keeps a grid of width 2 from 0 / 0. For 10 by 12 cells, 20 of the 80 inner ones
    // give 25.
    if (count == 0) return 0.0f;
    const double inner = static_cast<double>(length - 2) * (width - 2);
    return static_cast<float>(count / inner * 100.0);
}

}  // namespace radon
