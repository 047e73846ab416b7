// The bounded least-squares engine on models with known answers: it recovers every parameter of a
// model that can tell them apart, says which two a model cannot tell apart, holds a parameter at
// its bound, gives one parameter the textbook uncertainty, and shortens a step into refused values.
#include "batch/least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace radon {
namespace {

// A decay over a background, y = a exp(-x / b) + c, against the curve of known a, b, c, each
// residual relative to the measured value as the calibration's are.
FitResiduals decayAgainst(double a, double b, double c, int points = 12) {
    return [=](const std::vector<double>& v, std::vector<double>& r, std::string&) {
        r.clear();
        for (int i = 0; i < points; ++i) {
            const double x = 0.75 * i;
            const double measured = a * std::exp(-x / b) + c;
            r.push_back((v[0] * std::exp(-x / v[1]) + v[2] - measured) / measured);
        }
        return true;
    };
}

TEST(LeastSquares, RecoversEveryParameterOfAModelThatTellsThemApart) {
    const std::vector<FitParameter> start{
        {"a", 30, 1e-3, 1e4}, {"b", 0.8, 1e-3, 1e3}, {"c", 0.05, 1e-4, 1e2}};
    const FitResult fit = fitLeastSquares(start, decayAgainst(12, 2.5, 0.4));
    ASSERT_TRUE(fit.done) << fit.problem;
    EXPECT_NEAR(fit.values[0], 12, 12 * 1e-6) << fit.stop;
    EXPECT_NEAR(fit.values[1], 2.5, 2.5 * 1e-6);
    EXPECT_NEAR(fit.values[2], 0.4, 0.4 * 1e-6);
    EXPECT_LT(fit.cost, 1e-16);
    EXPECT_TRUE(fit.confounded.empty()) << fit.correlation[0][1] << " " << fit.correlation[1][2];
    EXPECT_TRUE(fit.uncertaintyKnown);
    for (double sigma : fit.logSigma) EXPECT_LT(sigma, 1e-6) << "an exact fit leaves no scatter";
    EXPECT_LT(fit.evaluations, 60) << "each evaluation is a solve: the fit must not squander them";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(fit.correlation[i][i], 1);
}

// Only the product of a and b reaches the residuals: the fit finds a product that matches, and
// says that a and b cannot be told apart, while c stays on its own.
TEST(LeastSquares, SaysWhichTwoParametersTheResidualsCannotTellApart) {
    const FitResiduals productOnly = [](const std::vector<double>& v, std::vector<double>& r, std::string&) {
        r.clear();
        for (int i = 1; i <= 8; ++i) {
            const double measured = 6.0 * i + 3.0 / i;
            r.push_back((v[0] * v[1] * i + v[2] / i - measured) / measured);
        }
        return true;
    };
    const FitResult fit =
        fitLeastSquares({{"a", 1, 1e-3, 1e3}, {"b", 1, 1e-3, 1e3}, {"c", 1, 1e-3, 1e3}}, productOnly);
    ASSERT_TRUE(fit.done) << fit.problem;
    EXPECT_NEAR(fit.values[0] * fit.values[1], 6, 6e-6);
    EXPECT_NEAR(fit.values[2], 3, 3e-6);
    ASSERT_EQ(fit.confounded.size(), 1u);
    EXPECT_EQ(fit.confounded[0].first, 0);
    EXPECT_EQ(fit.confounded[0].second, 1);
    EXPECT_GT(std::fabs(fit.confounded[0].correlation), 0.95);
    EXPECT_LT(std::fabs(fit.correlation[0][2]), 0.95);
}

TEST(LeastSquares, HoldsAParameterAtItsBoundAndFitsTheRestGivenIt) {
    // The curve's b is 2.5, but b may not pass 1.5: it ends at 1.5 and a, c fit best given it.
    const FitResult fit = fitLeastSquares(
        {{"a", 30, 1e-3, 1e4}, {"b", 0.8, 1e-3, 1.5}, {"c", 0.05, 1e-4, 1e2}}, decayAgainst(12, 2.5, 0.4));
    ASSERT_TRUE(fit.done) << fit.problem;
    EXPECT_DOUBLE_EQ(fit.values[1], 1.5);
    EXPECT_TRUE(fit.atBound[1]);
    EXPECT_FALSE(fit.atBound[0]);
    EXPECT_GT(fit.cost, 1e-4) << "the bound keeps the curve from fitting";
    // No small move of a or c lowers the cost: they are at the best fit given b.
    const FitResiduals residuals = decayAgainst(12, 2.5, 0.4);
    for (std::size_t j : {0u, 2u})
        for (double factor : {0.999, 1.001}) {
            std::vector<double> moved = fit.values, r;
            std::string unused;
            moved[j] *= factor;
            residuals(moved, r, unused);
            EXPECT_GE(std::inner_product(r.begin(), r.end(), r.begin(), 0.0), fit.cost * (1 - 1e-9)) << j;
        }
}

// One parameter against scattered readings: the fit is their mean and its standard deviation the
// textbook s / sqrt(m), whether the fit runs in the value or in its logarithm.
TEST(LeastSquares, OneParameterGetsTheMeanAndTheTextbookUncertainty) {
    const std::vector<double> readings{9.6, 10.3, 10.1, 9.8, 10.4, 9.9};
    const FitResiduals residuals = [&](const std::vector<double>& v, std::vector<double>& r, std::string&) {
        r.clear();
        for (double reading : readings) r.push_back(v[0] - reading);
        return true;
    };
    const FitResult fit = fitLeastSquares({{"k", 3, 1e-2, 1e2}}, residuals);
    ASSERT_TRUE(fit.done) << fit.problem;
    const double m = static_cast<double>(readings.size());
    const double mean = std::accumulate(readings.begin(), readings.end(), 0.0) / m;
    double squares = 0;
    for (double reading : readings) squares += (reading - mean) * (reading - mean);
    EXPECT_NEAR(fit.values[0], mean, 1e-6);
    EXPECT_NEAR(fit.s2, squares / (m - 1), 1e-9);
    // The finite difference in the logarithm (a step of 1e-3) sets the last digits.
    EXPECT_NEAR(fit.sigma[0], std::sqrt(squares / (m - 1) / m), 1e-3 * std::sqrt(squares / (m - 1) / m));
    EXPECT_TRUE(fit.confounded.empty());
}

TEST(LeastSquares, ShortensAStepIntoRefusedValuesAndRefusesAStartThatCannotRun) {
    // Values of b above 3 are refused (as a case reader refuses an input past its range); the
    // answer 2.5 lies below, the start far below, so the first long steps land past 3.
    const FitResiduals curve = decayAgainst(12, 2.5, 0.4);
    int refused = 0;
    const FitResiduals guarded = [&](const std::vector<double>& v, std::vector<double>& r, std::string& why) {
        if (v[1] > 3) {
            ++refused;
            why = "b beyond 3";
            return false;
        }
        return curve(v, r, why);
    };
    const FitResult fit =
        fitLeastSquares({{"a", 30, 1e-3, 1e4}, {"b", 0.2, 1e-3, 1e3}, {"c", 0.05, 1e-4, 1e2}}, guarded);
    ASSERT_TRUE(fit.done) << fit.problem;
    EXPECT_NEAR(fit.values[1], 2.5, 2.5e-6) << fit.stop << ", refused " << refused;
    EXPECT_GT(refused, 0) << "the test must step into the refused values";

    const FitResult none =
        fitLeastSquares({{"a", 30, 1e-3, 1e4}, {"b", 4, 1e-3, 1e3}, {"c", 1, 1e-4, 1e2}}, guarded);
    EXPECT_FALSE(none.done);
    EXPECT_EQ(none.problem, "at the start: b beyond 3");
    EXPECT_FALSE(fitLeastSquares({{"a", 5, 6, 10}}, curve).done) << "a start below its lower bound";
}

TEST(LeastSquares, TheTellingMeasurementIsWhereTheEffectsDepartMostFromTheTestsMix) {
    // The holes see a twice as strongly as b everywhere (a = 2 b): they cannot tell them apart.
    const std::vector<double> a{2, 4, 1}, b{1, 2, 0.5};
    // A reading that moves as 2:1 again tells nothing; (0, 3) departs most: |0 - 2 x 3| / sqrt(5).
    const ExtraMeasurement best = mostTellingMeasurement(a, b, {2, 1, 0, 4}, {1, 1, 3, 2});
    EXPECT_EQ(best.index, 2);
    EXPECT_NEAR(best.departure, 6 / std::sqrt(5.0), 1e-12);
    EXPECT_EQ(mostTellingMeasurement(a, b, {2, 4}, {1, 2}).index, -1) << "nothing departs from the mix";
}

}  // namespace
}  // namespace radon
