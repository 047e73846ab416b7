/*
 * Fits positive parameters within bounds so that the sum of squared residuals is least, by damped
 * Gauss-Newton steps (Levenberg-Marquardt) on the logarithms of the values. fitLeastSquares calls
 * the caller's residuals through Evaluator, which counts, checks and can stop them, and jacobianAt
 * builds the slopes from the same calls. Each accepted step replaces logs, r and cost together and
 * makes the Jacobian stale. After the loop the Jacobian at the fit gives uncertainties,
 * correlations and the pairs that cannot be told apart. mostTellingMeasurement stands on its own
 * and picks the candidate that best separates two parameters.
 */
#include "batch/least_squares.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

namespace radon {

namespace {

using Vector = Eigen::VectorXd;
using Matrix = Eigen::MatrixXd;

double costOf(const Vector& r) {
    return r.squaredNorm();
}

Vector valuesOf(const Vector& logs) {
    return logs.array().exp();
}

std::vector<double> plain(const Vector& v) {
    return std::vector<double>(v.data(), v.data() + v.size());
}

struct Evaluator {
    const FitResiduals& residuals;
    int evaluations = 0;
    std::string problem;
    long expected = -1;  // residual count, fixed by the first evaluation
    const std::function<bool()>& stopRequested;
    bool stopped = false;

    bool operator()(const Vector& logs, Vector& r) {
        // Once stopped, later calls fail at once without asking again, so the caller's loops run
        // out quickly.
        if (stopped || (stopRequested && stopRequested())) {
            stopped = true;
            problem = "stopped";
            return false;
        }
        std::vector<double> values = plain(valuesOf(logs)), out;
        ++evaluations;
        std::string why;
        if (!residuals(values, out, why)) {
            problem = why;
            return false;
        }
        // A change of length would leave rMoved - r undefined and the costs of two trials not
        // comparable.
        if (expected >= 0 && static_cast<long>(out.size()) != expected) {
            problem = "the number of residuals changed between evaluations";
            return false;
        }
        for (double value : out)
            if (!std::isfinite(value)) {
                problem = "a residual is not a finite number";
                return false;
            }
        expected = static_cast<long>(out.size());
        // Copies out, which is local to this call; r is untouched when an evaluation fails.
        r = Eigen::Map<const Vector>(out.data(), static_cast<Eigen::Index>(out.size()));
        return true;
    }
};

// Forward differences in ln(value), stepping inwards at an upper bound.
bool jacobianAt(Evaluator& evaluate, const Vector& logs, const Vector& r, const Vector& upper, double step,
                Matrix& jacobian) {
    jacobian.resize(r.size(), logs.size());
    for (Eigen::Index j = 0; j < logs.size(); ++j) {
        Vector moved = logs;
        // h keeps its sign, so the division below gives the right slope either way: at an upper
        // bound of 10 with a step of 0.01 the residuals are taken at about 9.90.
        const double h = logs[j] + step > upper[j] ? -step : step;
        moved[j] += h;
        Vector rMoved;
        if (!evaluate(moved, rMoved)) return false;
        jacobian.col(j) = (rMoved - r) / h;
    }
    return true;
}

}  // namespace

FitResult fitLeastSquares(const std::vector<FitParameter>& parameters, const FitResiduals& residuals,
                          const FitSettings& settings) {
    FitResult result;
    const auto n = static_cast<Eigen::Index>(parameters.size());
    Vector logs(n), lower(n), upper(n);
    for (Eigen::Index j = 0; j < n; ++j) {
        const FitParameter& p = parameters[static_cast<std::size_t>(j)];
        // Written as negations so that a NaN is refused too; the logarithms below need values
        // above zero.
        if (!(p.lower > 0) || !(p.lower <= p.start) || !(p.start <= p.upper)) {
            result.problem = p.name + ": the start and its bounds must be positive, lower <= start <= upper";
            return result;
        }
        logs[j] = std::log(p.start);
        lower[j] = std::log(p.lower);
        upper[j] = std::log(p.upper);
    }
    Evaluator evaluate{residuals, 0, "", -1, settings.stopRequested};
    Vector r;
    if (n == 0 || !evaluate(logs, r)) {
        result.stopped = evaluate.stopped;
        result.problem = n == 0 ? "nothing to fit" : "at the start: " + evaluate.problem;
        return result;
    }
    double cost = costOf(r);
    Matrix jacobian;
    // False whenever logs has moved since the Jacobian was built, which also tells the end of the
    // fit whether it must be rebuilt.
    bool jacobianCurrent = false;
    double lambda = -1;
    result.stop = "the most iterations (" + std::to_string(settings.maxIterations) + ") reached";
    for (int iteration = 0; iteration < settings.maxIterations; ++iteration) {
        if (!jacobianCurrent) {
            // On failure the flag stays false, so unless the fit was stopped the Jacobian is tried
            // again after the loop, and the fit counts as done only if that succeeds.
            if (!jacobianAt(evaluate, logs, r, upper, settings.logStep, jacobian)) {
                result.stop = "a step of the Jacobian could not be evaluated: " + evaluate.problem;
                break;
            }
            jacobianCurrent = true;
        }
        result.iterations = iteration + 1;
        const Matrix normal = jacobian.transpose() * jacobian;
        const Vector gradient = jacobian.transpose() * r;
        // A parameter at a bound that the gradient pushes further out is held there for this step.
        std::vector<Eigen::Index> free;
        for (Eigen::Index j = 0; j < n; ++j) {
            // The step runs against the gradient: a positive one at the lower bound would push the
            // value out of its range.
            const bool heldLow = logs[j] <= lower[j] && gradient[j] > 0;
            const bool heldHigh = logs[j] >= upper[j] && gradient[j] < 0;
            if (!heldLow && !heldHigh) free.push_back(j);
        }
        double scaledGradient = 0;
        for (Eigen::Index j : free) scaledGradient = std::max(scaledGradient, std::fabs(gradient[j]));
        // Taken relative to the cost, so the unit of the residuals does not matter. Having no free
        // parameter left also counts as a minimum, one that lies on the bounds.
        if (free.empty() || scaledGradient <= settings.gradientTolerance * std::max(cost, 1e-300) ||
            cost == 0) {
            result.stop = cost == 0 ? "the residuals are zero" : "the gradient vanishes (a minimum)";
            break;
        }
        const auto m = static_cast<Eigen::Index>(free.size());
        Matrix a(m, m);
        Vector g(m);
        double largestDiagonal = 0;
        for (Eigen::Index i = 0; i < m; ++i) {
            g[i] = gradient[free[static_cast<std::size_t>(i)]];
            for (Eigen::Index k = 0; k < m; ++k)
                a(i, k) = normal(free[static_cast<std::size_t>(i)], free[static_cast<std::size_t>(k)]);
            largestDiagonal = std::max(largestDiagonal, a(i, i));
        }
        if (lambda < 0) lambda = 1e-3;
        bool accepted = false, tiny = false;
        // Damping starts at 1e-3 and grows fourfold with each refused trial, so from that start at
        // most 25 trials are made before the limit.
        while (lambda < 1e12) {
            // Marquardt's scaling, each diagonal at least a small share of the largest.
            Matrix damped = a;
            // Scaling by the parameter's own diagonal fits the damping to its sensitivity; the
            // floor keeps a parameter with no effect from leaving a zero on the diagonal.
            for (Eigen::Index i = 0; i < m; ++i)
                damped(i, i) += lambda * std::max(a(i, i), 1e-12 * largestDiagonal + 1e-300);
            const Vector delta = damped.ldlt().solve(-g);
            Vector trial = logs;
            for (Eigen::Index i = 0; i < m; ++i) {
                const Eigen::Index j = free[static_cast<std::size_t>(i)];
                // Clamping can make the step shorter than delta, so its length is measured on
                // trial.
                trial[j] = std::clamp(logs[j] + delta[i], lower[j], upper[j]);
            }
            const double moved = (trial - logs).cwiseAbs().maxCoeff();
            if (moved <= settings.stepTolerance) {
                tiny = true;
                break;
            }
            Vector rTrial;
            // A failed evaluation counts as a refused trial, not as the end: stronger damping
            // shortens the step and may bring it back to where the residuals can be computed.
            if (evaluate(trial, rTrial) && costOf(rTrial) < cost) {
                const double trialCost = costOf(rTrial);
                const double drop = (cost - trialCost) / std::max(cost, 1e-300);
                logs = trial;
                r = rTrial;
                cost = trialCost;
                jacobianCurrent = false;
                lambda = std::max(lambda / 3, 1e-9);
                accepted = true;
                if (drop <= settings.costTolerance) result.stop = "the cost stopped falling";
                if (moved <= settings.stepTolerance || drop <= settings.costTolerance) tiny = true;
                break;
            }
            lambda *= 4;
        }
        if (tiny) {
            // Keeps the reason already set when the cost stopped falling; rfind with position 0
            // tests only the beginning of the text.
            if (result.stop.rfind("the cost", 0) != 0)
                result.stop = "the step became smaller than the tolerance";
            break;
        }
        if (!accepted) {
            result.stop = "no step lowers the cost (damping at its limit)";
            break;
        }
    }
    // Inside the loop a stop looks like a failed trial or Jacobian, so it is told apart here,
    // before the result is filled in.
    if (evaluate.stopped) {
        result.stopped = true;
        result.problem = "stopped";
        return result;
    }
    // The Jacobian at the values fitted, for the uncertainties.
    if (!jacobianCurrent && !jacobianAt(evaluate, logs, r, upper, settings.logStep, jacobian)) {
        result.problem = "the Jacobian at the fit could not be evaluated: " + evaluate.problem;
        return result;
    }
    result.done = true;
    result.evaluations = evaluate.evaluations;
    result.values = plain(valuesOf(logs));
    result.residuals = plain(r);
    result.cost = cost;
    for (Eigen::Index j = 0; j < n; ++j)
        result.atBound.push_back(logs[j] <= lower[j] + 1e-12 || logs[j] >= upper[j] - 1e-12);
    result.jacobian.assign(static_cast<std::size_t>(r.size()),
                           std::vector<double>(static_cast<std::size_t>(n)));
    for (Eigen::Index i = 0; i < r.size(); ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            result.jacobian[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = jacobian(i, j);

    // Columns that do not move at all are left out of the inverse (and named unseen); the rest
    // is inverted by its eigen-decomposition, so a nearly singular pair still gets its correlation.
    const Matrix normal = jacobian.transpose() * jacobian;
    double largest = normal.diagonal().maxCoeff();
    std::vector<Eigen::Index> seen;
    for (Eigen::Index j = 0; j < n; ++j) {
        // The diagonals are squared column lengths, so 1e-20 means a column 1e-10 as long as the
        // largest. The negation also catches a NaN.
        const bool none = !(normal(j, j) > 1e-20 * std::max(largest, 1e-300)) || normal(j, j) == 0;
        result.unseen.push_back(none);
        if (!none) seen.push_back(j);
    }
    const auto k = static_cast<Eigen::Index>(seen.size());
    Matrix reduced(k, k);
    for (Eigen::Index i = 0; i < k; ++i)
        for (Eigen::Index l = 0; l < k; ++l)
            reduced(i, l) = normal(seen[static_cast<std::size_t>(i)], seen[static_cast<std::size_t>(l)]);
    Matrix inverse = Matrix::Zero(k, k);
    if (k > 0) {
        const Eigen::SelfAdjointEigenSolver<Matrix> eigen(reduced);
        const Vector& w = eigen.eigenvalues();
        const double floor = w.cwiseAbs().maxCoeff() * 1e-15;
        Vector inverted(k);
        // Eigenvalues lost in rounding, slightly negative ones included, get the large but finite
        // 1 / floor, which gives a nearly singular pair big variances and a correlation near 1 or
        // -1.
        for (Eigen::Index i = 0; i < k; ++i) inverted[i] = std::fabs(w[i]) > floor ? 1 / w[i] : 1 / floor;
        inverse = eigen.eigenvectors() * inverted.asDiagonal() * eigen.eigenvectors().transpose();
    }
    const auto surplus = r.size() - n;
    // With 12 residuals and 3 parameters the surplus is 9 and s2 is cost / 9. With none left over
    // the scatter cannot be estimated, and the sigmas stay infinite.
    result.uncertaintyKnown = surplus > 0;
    result.s2 = surplus > 0 ? cost / static_cast<double>(surplus) : 0;
    // Unseen parameters keep this infinity, and a correlation row of zeros.
    result.logSigma.assign(static_cast<std::size_t>(n), std::numeric_limits<double>::infinity());
    result.sigma = result.logSigma;
    result.correlation.assign(static_cast<std::size_t>(n),
                              std::vector<double>(static_cast<std::size_t>(n), 0));
    for (Eigen::Index i = 0; i < k; ++i) {
        const auto pi = static_cast<std::size_t>(seen[static_cast<std::size_t>(i)]);
        if (result.uncertaintyKnown) {
            result.logSigma[pi] = std::sqrt(result.s2 * std::max(inverse(i, i), 0.0));
            // To first order, a value of 20 with a logSigma of 0.1 gets a sigma of 2.
            result.sigma[pi] = result.values[pi] * result.logSigma[pi];
        }
        for (Eigen::Index l = 0; l < k; ++l) {
            const auto pl = static_cast<std::size_t>(seen[static_cast<std::size_t>(l)]);
            // s2 would cancel in this ratio, so correlations are given even when the uncertainty
            // is not known.
            const double scale = std::sqrt(std::max(inverse(i, i) * inverse(l, l), 1e-300));
            result.correlation[pi][pl] = std::clamp(inverse(i, l) / scale, -1.0, 1.0);
        }
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        for (std::size_t l = i + 1; l < static_cast<std::size_t>(n); ++l) {
            // An unseen parameter cannot be told from any other either.
            const double c = result.unseen[i] || result.unseen[l] ? 1.0 : result.correlation[i][l];
            if (std::fabs(c) > settings.correlationLimit)
                result.confounded.push_back({static_cast<int>(i), static_cast<int>(l), c});
        }
    return result;
}

ExtraMeasurement mostTellingMeasurement(const std::vector<double>& columnA,
                                        const std::vector<double>& columnB,
                                        const std::vector<double>& candidateA,
                                        const std::vector<double>& candidateB) {
    double ab = 0, bb = 0;
    for (std::size_t i = 0; i < std::min(columnA.size(), columnB.size()); ++i) {
        ab += columnA[i] * columnB[i];
        bb += columnB[i] * columnB[i];
    }
    // The multiple of B that imitates A best in the least-squares sense. With A {2, 4} and B {1,
    // 2}, ab is 10, bb is 5 and mix is 2.
    const double mix = bb > 0 ? ab / bb : 0;
    ExtraMeasurement best;
    for (std::size_t c = 0; c < std::min(candidateA.size(), candidateB.size()); ++c) {
        // The distance of the candidate's point from the line a = mix * b: with a mix of 2, (2, 1)
        // gives 0 and (1, 1) gives 1 / sqrt(5), about 0.447.
        const double departure = std::fabs(candidateA[c] - mix * candidateB[c]) / std::sqrt(1 + mix * mix);
        // Strictly greater, so the first of equal candidates wins.
        if (departure > best.departure) best = {static_cast<int>(c), departure};
    }
    return best;
}

}  // namespace radon
