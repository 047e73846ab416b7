#include "relaxation.h"

namespace radon {

namespace {
constexpr float kInflowFactor = 1.005f;
}  // namespace

PressureField::PressureField(int depth, int width, int length)
    : depth_(depth),
      width_(width),
      length_(length),
      values_(static_cast<std::size_t>(depth) * static_cast<std::size_t>(width) *
                  static_cast<std::size_t>(length),
              0.0f) {}

bool relaxSweepReference(PressureField& p, const TopLayerMask& fixed, const std::atomic<bool>* cancel) {
    const int nd = p.depth(), nw = p.width(), nl = p.length();
    for (int d = 1; d <= nd - 1; ++d) {
        for (int l = 2; l <= nl - 1; ++l) {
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

bool relaxSweep(PressureField& field, const TopLayerMask& fixed, const std::atomic<bool>* cancel) {
    return relaxSweepReference(field, fixed, cancel);
}

float boundaryInflow(const PressureField& p, float faceFactor, float faceArea) {
    const int nd = p.depth(), nw = p.width(), nl = p.length();
    // Accumulates term x faceArea + sum, rounded at every step.
    auto add = [&](float& sum, float inner, float outer) {
        const float term = static_cast<float>((static_cast<double>(inner) - outer) * faceFactor);
        sum = static_cast<float>(static_cast<double>(term) * faceArea + sum);
    };
    float farEnd = 0, nearEnd = 0, farSide = 0, nearSide = 0, bottom = 0;
    for (int d = 1; d <= nd - 1; ++d)
        for (int w = 2; w <= nw - 1; ++w) add(farEnd, p.at(d, w, nl - 1), p.at(d, w, nl));
    for (int d = 1; d <= nd - 1; ++d)
        for (int w = 2; w <= nw - 1; ++w) add(nearEnd, p.at(d, w, 2), p.at(d, w, 1));
    for (int l = 2; l <= nl - 1; ++l)
        for (int d = 1; d <= nd - 1; ++d) add(farSide, p.at(d, nw - 1, l), p.at(d, nw, l));
    for (int l = 2; l <= nl - 1; ++l)
        for (int d = 1; d <= nd - 1; ++d) add(nearSide, p.at(d, 2, l), p.at(d, 1, l));
    for (int l = 2; l <= nl - 1; ++l)
        for (int w = 2; w <= nw - 1; ++w) add(bottom, p.at(nd - 1, w, l), p.at(nd, w, l));
    const double total = static_cast<double>(farEnd) + nearEnd + farSide + nearSide + bottom;
    return static_cast<float>(total * kInflowFactor);
}

int countTopCellsAtOrBelow(const PressureField& p, float threshold) {
    int count = 0;
    for (int w = 1; w <= p.width(); ++w)
        for (int l = 1; l <= p.length(); ++l)
            if (p.at(1, w, l) <= threshold) ++count;
    return count;
}

float efficiencyPercent(int count, int width, int length) {
    if (count == 0) return 0.0f;
    const double inner = static_cast<double>(length - 2) * (width - 2);
    return static_cast<float>(count / inner * 100.0);
}

}  // namespace radon
