#include "model/flow_scale.h"

#include <cmath>
#include <limits>

namespace radon {

namespace {

constexpr double kSmallestNormal = std::numeric_limits<float>::min();
constexpr double kLargest = std::numeric_limits<float>::max();
constexpr double kFacesPerCell = 6;
constexpr double kInflowFactor = 1.005;

}  // namespace

FlowScale flowScale(float heldPressure, float faceFactor, float faceArea, double cells) {
    // The two steps of a face's flow: the term (pressure difference x face factor), then the flow.
    const double pressure = std::fabs(static_cast<double>(heldPressure));
    const double term = pressure * std::fabs(static_cast<double>(faceFactor));
    const double flow = term * std::fabs(static_cast<double>(faceArea));
    if (pressure < kSmallestNormal || term < kSmallestNormal || flow < kSmallestNormal)
        return FlowScale::TooSmall;
    // Written so that a value that is not a number counts as too large.
    if (!(term <= kLargest && flow * kFacesPerCell * cells * kInflowFactor <= kLargest))
        return FlowScale::TooLarge;
    return FlowScale::Countable;
}

}  // namespace radon
