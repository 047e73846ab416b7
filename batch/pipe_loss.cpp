/*
 * Computes the pressure air loses in a pipe run from its flow. pipeLoss turns the flow into
 * velocity and Reynolds number, asks darcyFrictionFactor for the friction factor, and scales the
 * velocity head by the straight length and the fittings. It divides by the bore without a test, so
 * a PipeRun should pass pipeProblem first.
 */
#include "batch/pipe_loss.h"

#include <cmath>

namespace radon {

namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerInch = 0.0254;
constexpr double kCubicMetresPerCubicCm = 1e-6;
constexpr double kLaminarReynolds = 2000;
constexpr double kTurbulentReynolds = 4000;

double colebrookWhite(double reynolds, double relativeRoughness) {
    // Swamee and Jain's explicit form to start from, then the fixed point of Colebrook's equation,
    // which converges in a few steps from there.
    const double start =
        0.25 / std::pow(std::log10(relativeRoughness / 3.7 + 5.74 / std::pow(reynolds, 0.9)), 2);
    // The iteration runs on 1/sqrt(f), which stands alone on the left of Colebrook's equation.
    double inverseRoot = 1 / std::sqrt(start);
    for (int step = 0; step < 50; ++step) {
        const double next = -2 * std::log10(relativeRoughness / 3.7 + 2.51 * inverseRoot / reynolds);
        // The tolerance is relative and close to the precision of a double; the cap of 50 steps
        // ends the loop if rounding keeps it from settling.
        const bool settled = std::fabs(next - inverseRoot) <= 1e-14 * std::fabs(next);
        inverseRoot = next;
        if (settled) break;
    }
    return 1 / (inverseRoot * inverseRoot);
}

}  // namespace

std::optional<double> schedule40InsideDiameterIn(double nominalIn) {
    // The bores of ASTM D1785 schedule 40: outside diameter less twice the least wall.
    struct Size {
        double nominal, bore;
    };
    constexpr Size kSizes[] = {{1.5, 1.610}, {2, 2.067}, {3, 3.068}, {4, 4.026}, {6, 6.065}};
    // The sizes match exactly, without rounding to the nearest: 2 gives 2.067, while 2.5 gives
    // nothing.
    for (const Size& size : kSizes)
        if (size.nominal == nominalIn) return size.bore;
    return std::nullopt;
}

double darcyFrictionFactor(double reynolds, double relativeRoughness) {
    // Still air would divide by zero below; its loss is zero whatever the factor.
    if (!(reynolds > 0)) return 0;
    if (reynolds <= kLaminarReynolds) return 64 / reynolds;
    if (reynolds >= kTurbulentReynolds) return colebrookWhite(reynolds, relativeRoughness);
    const double laminar = 64 / kLaminarReynolds;
    // Taken at Re 4000, not at the actual Reynolds number, so the blend meets both neighbours
    // without a jump. It starts from 64 / 2000 = 0.032, and at Re 3000 t is 0.5, midway between
    // the two ends.
    const double turbulent = colebrookWhite(kTurbulentReynolds, relativeRoughness);
    const double t = (reynolds - kLaminarReynolds) / (kTurbulentReynolds - kLaminarReynolds);
    return laminar + t * (turbulent - laminar);
}

PipeLoss pipeLoss(const PipeRun& pipe, double flowCm3s, const AirProperties& air) {
    PipeLoss loss;
    const double bore = pipe.insideDiameterIn * kMetresPerInch;
    const double area = M_PI * bore * bore / 4;
    // For a 4.026 in. bore and 50000 cm3/s this is 0.05 m3/s through 0.00821 m2, about 6.09 m/s.
    // Reynolds is then about 41600 and the velocity head about 22.3 Pa.
    loss.velocityMs = std::fabs(flowCm3s) * kCubicMetresPerCubicCm / area;
    loss.reynolds = air.densityKgM3 * loss.velocityMs * bore / air.viscosityPaS;
    loss.frictionFactor = darcyFrictionFactor(loss.reynolds, pipe.roughnessMm / 1000 / bore);
    loss.velocityHeadPa = air.densityKgM3 * loss.velocityMs * loss.velocityMs / 2;
    loss.straightPa = loss.frictionFactor * pipe.lengthFt * kMetresPerFoot / bore * loss.velocityHeadPa;
    const double fittings = pipe.elbows90 * kElbow90LossCoefficient +
                            pipe.elbows45 * kElbow45LossCoefficient + pipe.otherLossCoefficient;
    loss.fittingsPa = fittings * loss.velocityHeadPa;
    return loss;
}

std::string pipeProblem(const PipeRun& pipe) {
    // The negated comparisons here and below also catch NaN, which fails every ordering test;
    // isfinite adds infinity.
    if (!(pipe.insideDiameterIn > 0) || !std::isfinite(pipe.insideDiameterIn))
        return "the pipe's inside diameter must be above 0 in.";
    if (!(pipe.lengthFt >= 0) || !std::isfinite(pipe.lengthFt))
        return "the pipe's length must be 0 ft or more";
    if (pipe.elbows90 < 0 || pipe.elbows45 < 0) return "a count of elbows is not negative";
    if (!(pipe.otherLossCoefficient >= 0) || !std::isfinite(pipe.otherLossCoefficient))
        return "the loss coefficient of the other fittings must be 0 or more";
    if (!(pipe.roughnessMm >= 0) || !std::isfinite(pipe.roughnessMm))
        return "the roughness must be 0 mm or more";
    return "";
}

}  // namespace radon
