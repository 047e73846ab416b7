// The pressure a pipe loses, against values worked by hand.
#include "batch/pipe_loss.h"

#include <gtest/gtest.h>

#include <cmath>

#include "batch/flow_units.h"

namespace radon {
namespace {

// One pit on 20 ft of 3 in. schedule 40 PVC with three 90 degree elbows, drawing 50 cfm:
//   bore D = 3.068 in. = 0.0779272 m, area pi D^2 / 4 = 0.00476945 m2
//   flow 50 cfm = 50 x 471.947443 cm3/s = 0.0235974 m3/s, so v = 0.0235974 / 0.00476945 = 4.9476 m/s
//   Re = rho v D / mu = 1.204 x 4.9476 x 0.0779272 / 1.8e-5 = 25,789
//   e / D = 0.0015 mm / 77.9272 mm = 1.925e-5: all but smooth, so f is close to Blasius'
//   0.316 / Re^0.25 = 0.02494; Colebrook's 1/sqrt(f) = -2 log10(e/3.7D + 2.51/(Re sqrt f)) gives
//   f = 0.02439 (1/sqrt f = 6.4034: 2.51 x 6.4034 / 25789 = 6.232e-4, plus 5.20e-6, log10 = -3.2017)
//   velocity head rho v^2 / 2 = 0.602 x 24.479 = 14.736 Pa
//   straight pipe f L / D x 14.736 = 0.02439 x (6.096 / 0.0779272) x 14.736 = 28.11 Pa
//   elbows 3 x 0.75 x 14.736 = 33.16 Pa
//   in all 61.27 Pa, 0.246 in. w.c.: what a radon contractor expects of 3 in. pipe at 50 cfm.
TEST(PipeLoss, OnePitOnTwentyFeetOfThreeInchPipeWithThreeElbows) {
    PipeRun pipe;
    pipe.lengthFt = 20;
    pipe.insideDiameterIn = *schedule40InsideDiameterIn(3);
    pipe.elbows90 = 3;
    const PipeLoss loss = pipeLoss(pipe, cfmToCubicCmPerSecond(50));
    EXPECT_NEAR(loss.velocityMs, 4.9476, 5e-4);
    EXPECT_NEAR(loss.reynolds, 25789, 1);
    EXPECT_NEAR(loss.frictionFactor, 0.02439, 5e-5);
    EXPECT_NEAR(loss.velocityHeadPa, 14.736, 1e-3);
    EXPECT_NEAR(loss.straightPa, 28.11, 0.01);
    EXPECT_NEAR(loss.fittingsPa, 33.16, 0.01);
    EXPECT_NEAR(pascalsToInchesOfWater(loss.totalPa()), 0.246, 5e-4);
    // The sign of the flow does not matter: a pipe loses pressure either way.
    EXPECT_DOUBLE_EQ(pipeLoss(pipe, -cfmToCubicCmPerSecond(50)).totalPa(), loss.totalPa());
}

TEST(PipeLoss, FrictionFactorIsLaminarThenColebrookAndContinuousBetween) {
    // Laminar: 64 / Re exactly.
    EXPECT_DOUBLE_EQ(darcyFrictionFactor(1000, 1e-5), 0.064);
    EXPECT_DOUBLE_EQ(darcyFrictionFactor(2000, 1e-5), 0.032);
    EXPECT_EQ(darcyFrictionFactor(0, 1e-5), 0);
    // Turbulent: the factor satisfies Colebrook's equation to rounding.
    for (const double reynolds : {4000.0, 25789.0, 1e6}) {
        for (const double roughness : {0.0, 1e-5, 1e-3}) {
            const double f = darcyFrictionFactor(reynolds, roughness);
            const double right = -2 * std::log10(roughness / 3.7 + 2.51 / (reynolds * std::sqrt(f)));
            EXPECT_NEAR(1 / std::sqrt(f), right, 1e-10) << reynolds << " " << roughness;
        }
    }
    // Rougher pipe loses more; the blend joins both ends without a step.
    EXPECT_GT(darcyFrictionFactor(1e5, 1e-3), darcyFrictionFactor(1e5, 1e-5));
    EXPECT_NEAR(darcyFrictionFactor(2000.001, 1e-5), 0.032, 1e-7);
    EXPECT_NEAR(darcyFrictionFactor(3999.999, 1e-5), darcyFrictionFactor(4000, 1e-5), 1e-8);
}

TEST(PipeLoss, LossGrowsAboutAsTheSquareOfTheFlowWhenTurbulent) {
    PipeRun pipe;
    pipe.lengthFt = 30;
    pipe.insideDiameterIn = *schedule40InsideDiameterIn(4);
    const double at40 = pipeLoss(pipe, cfmToCubicCmPerSecond(40)).totalPa();
    const double at80 = pipeLoss(pipe, cfmToCubicCmPerSecond(80)).totalPa();
    // Twice the flow: four times the velocity head, a friction factor a little lower; in smooth pipe
    // no lower than Blasius' f ~ Re^-0.25 makes it, 4 x 2^-0.25 = 3.364.
    EXPECT_GT(at80 / at40, 3.36);
    EXPECT_LT(at80 / at40, 4.0);
}

TEST(PipeLoss, SizesAndProblems) {
    EXPECT_DOUBLE_EQ(*schedule40InsideDiameterIn(2), 2.067);
    EXPECT_DOUBLE_EQ(*schedule40InsideDiameterIn(6), 6.065);
    EXPECT_FALSE(schedule40InsideDiameterIn(5).has_value());
    PipeRun pipe;
    pipe.insideDiameterIn = 3;
    EXPECT_EQ(pipeProblem(pipe), "");
    struct Case {
        PipeRun pipe;
        const char* problem;
    };
    const Case cases[] = {
        {{10, 0, 0, 0, 0, kPvcRoughnessMm}, "the pipe's inside diameter must be above 0 in."},
        {{10, NAN, 0, 0, 0, kPvcRoughnessMm}, "the pipe's inside diameter must be above 0 in."},
        {{-1, 3, 0, 0, 0, kPvcRoughnessMm}, "the pipe's length must be 0 ft or more"},
        {{10, 3, -1, 0, 0, kPvcRoughnessMm}, "a count of elbows is not negative"},
        {{10, 3, 0, 0, -0.5, kPvcRoughnessMm},
         "the loss coefficient of the other fittings must be 0 or more"},
    };
    for (const Case& c : cases) EXPECT_EQ(pipeProblem(c.pipe), c.problem);
}

}  // namespace
}  // namespace radon
