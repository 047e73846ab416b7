#pragma once

#include <functional>
#include <string>
#include <vector>

namespace radon {

// Bounded non-linear least squares over a few positive parameters, fitted in their logarithms
// (Levenberg-Marquardt): a permeability or a gap width spans decades, and a step in the logarithm
// is a relative change, the same for every one. Each evaluation of the residuals is costly (a
// converged solve), so the Jacobian is taken by forward differences of one step in the logarithm
// and the number of evaluations is what the stop rules hold down. Plain data in and out.

struct FitParameter {
    std::string name;
    double start = 0;  // > 0
    double lower = 0;  // 0 < lower <= start <= upper
    double upper = 0;
};

// The residuals at the values (one per parameter, in order); false, with the reason, when the
// values cannot be evaluated (a refused input: the step is then taken as failed and shortened).
using FitResiduals = std::function<bool(const std::vector<double>& values, std::vector<double>& residuals,
                                        std::string& problem)>;

struct FitSettings {
    int maxIterations = 25;
    double logStep = 1e-3;                // the finite-difference step in ln(value)
    double stepTolerance = 1e-8;          // stop once no ln(value) moves by more than this
    double costTolerance = 1e-12;         // ...or an accepted step lowers the cost by less than this share
    double gradientTolerance = 1e-14;     // ...or the scaled gradient is this small
    double correlationLimit = 0.95;       // above it (in magnitude) two parameters cannot be told apart
    std::function<bool()> stopRequested;  // asked before each evaluation (Ctrl+C): the fit then ends undone
};

struct FitPair {
    int first = 0, second = 0;
    double correlation = 0;
};

struct FitResult {
    bool done = false;     // false: the start could not be evaluated, or the fit was stopped
    bool stopped = false;  // by stopRequested
    std::string problem;
    std::string stop;  // which stop rule ended the fit, in words
    int iterations = 0;
    int evaluations = 0;
    std::vector<double> values;
    std::vector<bool> atBound;  // held at its lower or upper bound
    std::vector<double> residuals;
    double cost = 0;  // the sum of the squared residuals
    // From the Jacobian at the fit: the covariance s^2 (J^T J)^-1 of ln(value), s^2 the cost over
    // the residuals less the parameters. Without such a surplus (as many residuals as parameters)
    // s^2 is unknown and `uncertaintyKnown` false.
    bool uncertaintyKnown = false;
    double s2 = 0;
    std::vector<double> logSigma;                  // standard deviation of ln(value): a relative uncertainty
    std::vector<double> sigma;                     // of the value, value x logSigma
    std::vector<std::vector<double>> jacobian;     // residual by parameter, d r / d ln(value)
    std::vector<std::vector<double>> correlation;  // of ln(value), parameter by parameter
    std::vector<bool> unseen;                      // the residuals do not change with the parameter at all
    std::vector<FitPair> confounded;               // pairs above the correlation limit
};

FitResult fitLeastSquares(const std::vector<FitParameter>& parameters, const FitResiduals& residuals,
                          const FitSettings& settings = {});

// Where an extra measurement would tell two confounded parameters apart. The holes' sensitivities
// to each parameter (d r / d ln(value): the Jacobian's two columns) set how the test now mixes
// them; each candidate's own sensitivities (the same scaling) say how a reading there would move.
// The best candidate is the one whose reading departs most from that mix: the largest
// |a_c - m b_c| / sqrt(1 + m^2), m the least-squares ratio of column a to column b. Returns its
// index and that departure, or -1 without candidates.
struct ExtraMeasurement {
    int index = -1;
    double departure = 0;
};
ExtraMeasurement mostTellingMeasurement(const std::vector<double>& columnA,
                                        const std::vector<double>& columnB,
                                        const std::vector<double>& candidateA,
                                        const std::vector<double>& candidateB);

}  // namespace radon
