#pragma once

#include <optional>
#include <string>

namespace radon {

// The pressure an air pipe loses at a flow: Darcy-Weisbach for the straight pipe, with the friction
// factor of its roughness and Reynolds number, and the fittings as loss coefficients of the
// velocity head. The fan's suction reaches a pit less what its pipe loses.

// Air at 20 degrees C and sea level; the viscosity is the models' own (0.00018 poise).
struct AirProperties {
    double densityKgM3 = 1.204;
    double viscosityPaS = 1.8e-5;
};

// Loss coefficients of the fittings, in velocity heads.
inline constexpr double kElbow90LossCoefficient = 0.75;  // a short-radius 90 degree elbow
inline constexpr double kElbow45LossCoefficient = 0.4;
// The absolute roughness of PVC (and other plastic) pipe.
inline constexpr double kPvcRoughnessMm = 0.0015;

// The inside diameter (in.) of a schedule 40 PVC pipe of the nominal size (1.5, 2, 3, 4 or 6 in.).
std::optional<double> schedule40InsideDiameterIn(double nominalIn);

struct PipeRun {
    double lengthFt = 0;          // straight pipe
    double insideDiameterIn = 0;  // the bore
    int elbows90 = 0;
    int elbows45 = 0;
    double otherLossCoefficient = 0;  // further fittings (a tee's branch, an entry), velocity heads
    double roughnessMm = kPvcRoughnessMm;
};

struct PipeLoss {
    double velocityMs = 0;
    double reynolds = 0;
    double frictionFactor = 0;  // Darcy's
    double velocityHeadPa = 0;  // rho v^2 / 2
    double straightPa = 0;      // f (L / D) rho v^2 / 2
    double fittingsPa = 0;      // sum of K x rho v^2 / 2
    double totalPa() const { return straightPa + fittingsPa; }
};

// Darcy's friction factor: 64 / Re while the flow is laminar (Re up to 2000), Colebrook-White's from
// Re 4000 (solved to the last digit), and between the two a straight blend, so that the loss grows
// smoothly with the flow (a Newton solve of the system needs that).
double darcyFrictionFactor(double reynolds, double relativeRoughness);

// The loss of the run at a flow (cm3/s, either sign: the loss is of its magnitude).
PipeLoss pipeLoss(const PipeRun& pipe, double flowCm3s, const AirProperties& air = {});

// Why a pipe cannot be used ("" when it can): a bore and a length that are numbers above 0 (the
// length may be 0), fittings not negative.
std::string pipeProblem(const PipeRun& pipe);

}  // namespace radon
