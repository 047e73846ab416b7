#include "solver/multigrid_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "solver/relaxation_pool.h"
#include "solver/relaxation_threads.h"

namespace radon {

namespace {

// Cells per thread below which more threads cost more in handing out the work than they save.
constexpr std::size_t kCellsPerThread = 32768;

// The coarse correction is taken this many times over. A coarse level of joined cells corrects
// smooth errors only by piecewise constants, which fall short of them; over-correcting makes up
// for it (the 300 ft slab: 23 iterations in place of 46). Below 2 the V-cycle stays a symmetric
// positive definite preconditioner, as conjugate gradients needs.
constexpr double kCorrectionWeight = 1.7;

// Levels are joined until one has at most this many cells; it is solved directly.
constexpr std::size_t kDirectCells = 512;

// The parts of the planes 0 .. planes - 1 that the threads take, side by side.
class PlaneThreads {
  public:
    explicit PlaneThreads(std::size_t cells)
        : count_(WorkerPool::shared().reserve(threadsForCells(cells, kCellsPerThread))) {}

    // Calls work(first, end) for near-equal ranges of planes covering 0 .. planes - 1.
    template <class Work>
    void forPlanes(int planes, const Work& work) const {
        const int parts = std::min(count_, planes);
        if (parts <= 1) {
            work(0, planes);
            return;
        }
        WorkerPool::shared().run(parts, [&](int t) {
            const long long all = planes;
            work(static_cast<int>(all * t / parts), static_cast<int>(all * (t + 1) / parts));
        });
    }

  private:
    int count_ = 1;
};

// A symmetric 7-point operator on a box, x fastest: each cell's centre and its couplings to the
// previous cell along x, y and z (those reaching out of the box are never read).
struct Operator {
    int nx = 0, ny = 0, nz = 0;
    std::vector<double> centre, previousX, previousY, previousZ;

    std::size_t plane() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
    std::size_t cells() const { return plane() * static_cast<std::size_t>(nz); }
    std::size_t index(int i, int j, int k) const {
        return static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * static_cast<std::size_t>(j) +
               plane() * static_cast<std::size_t>(k);
    }
    void resize(int x, int y, int z) {
        nx = x, ny = y, nz = z;
        for (std::vector<double>* v : {&centre, &previousX, &previousY, &previousZ}) v->assign(cells(), 0.0);
    }

    // Sum over the neighbours n of coupling(c, n) x(n), for cell c = (i, j, k), always in the same
    // order.
    double offDiagonal(const double* x, std::size_t c, int i, int j, int k) const {
        const std::size_t rowStep = static_cast<std::size_t>(nx), planeStep = plane();
        double sum = 0;
        if (i > 0) sum += previousX[c] * x[c - 1];
        if (i + 1 < nx) sum += previousX[c + 1] * x[c + 1];
        if (j > 0) sum += previousY[c] * x[c - rowStep];
        if (j + 1 < ny) sum += previousY[c + rowStep] * x[c + rowStep];
        if (k > 0) sum += previousZ[c] * x[c - planeStep];
        if (k + 1 < nz) sum += previousZ[c + planeStep] * x[c + planeStep];
        return sum;
    }

    // Whether cell c is coupled to any other: a cell that is not (a fixed cell, say) is solved
    // exactly by any sweep and takes no part in the coarser levels.
    bool coupled(std::size_t c, int i, int j, int k) const {
        const std::size_t rowStep = static_cast<std::size_t>(nx), planeStep = plane();
        return (i > 0 && previousX[c] != 0) || (i + 1 < nx && previousX[c + 1] != 0) ||
               (j > 0 && previousY[c] != 0) || (j + 1 < ny && previousY[c + rowStep] != 0) ||
               (k > 0 && previousZ[c] != 0) || (k + 1 < nz && previousZ[c + planeStep] != 0);
    }
};

struct Level {
    Operator a;
    std::vector<std::uint8_t> joined;  // takes part in the next coarser level
    std::vector<double> b, x;          // right-hand side and correction (not kept on the finest)
};

int coarser(int n) {
    return (n + 1) / 2;
}

// One colour of red-black Gauss-Seidel: the cells with (i + j + k) % 2 == colour. They read only
// cells of the other colour, so the planes can be swept side by side.
void sweepColour(const Operator& a, const double* b, double* x, int colour, const PlaneThreads& threads) {
    threads.forPlanes(a.nz, [&](int first, int end) {
        for (int k = first; k < end; ++k)
            for (int j = 0; j < a.ny; ++j)
                for (int i = (colour + j + k) & 1; i < a.nx; i += 2) {
                    const std::size_t c = a.index(i, j, k);
                    x[c] = (b[c] - a.offDiagonal(x, c, i, j, k)) / a.centre[c];
                }
    });
}

// The coarse right-hand side: each coarse cell's sum of the residuals b - A x of its joined cells.
void restrictResidual(const Level& fine, const double* b, const double* x, Level& coarse,
                      const PlaneThreads& threads) {
    const Operator& a = fine.a;
    const Operator& c = coarse.a;
    threads.forPlanes(c.nz, [&](int first, int end) {
        for (int kc = first; kc < end; ++kc)
            for (int jc = 0; jc < c.ny; ++jc)
                for (int ic = 0; ic < c.nx; ++ic) {
                    double sum = 0;
                    for (int k = 2 * kc; k < std::min(2 * kc + 2, a.nz); ++k)
                        for (int j = 2 * jc; j < std::min(2 * jc + 2, a.ny); ++j)
                            for (int i = 2 * ic; i < std::min(2 * ic + 2, a.nx); ++i) {
                                const std::size_t f = a.index(i, j, k);
                                if (fine.joined[f])
                                    sum += b[f] - a.centre[f] * x[f] - a.offDiagonal(x, f, i, j, k);
                            }
                    coarse.b[c.index(ic, jc, kc)] = sum;
                }
    });
}

// x += the weighted coarse correction, in every joined cell.
void addCorrection(const Level& fine, const Level& coarse, double* x, const PlaneThreads& threads) {
    const Operator& a = fine.a;
    const Operator& c = coarse.a;
    threads.forPlanes(a.nz, [&](int first, int end) {
        for (int k = first; k < end; ++k)
            for (int j = 0; j < a.ny; ++j)
                for (int i = 0; i < a.nx; ++i) {
                    const std::size_t f = a.index(i, j, k);
                    if (fine.joined[f]) x[f] += kCorrectionWeight * coarse.x[c.index(i / 2, j / 2, k / 2)];
                }
    });
}

// The Galerkin operator of the joining: a coarse cell's centre is the sum of its joined cells'
// centres and twice the couplings between them; its coupling to the previous coarse cell is the
// sum of the couplings across the face between the two.
void joinOperator(const Level& fine, Level& coarse, const PlaneThreads& threads) {
    const Operator& a = fine.a;
    Operator& c = coarse.a;
    c.resize(coarser(a.nx), coarser(a.ny), coarser(a.nz));
    threads.forPlanes(c.nz, [&](int first, int end) {
        for (int k = 2 * first; k < std::min(2 * end, a.nz); ++k)
            for (int j = 0; j < a.ny; ++j)
                for (int i = 0; i < a.nx; ++i) {
                    const std::size_t f = a.index(i, j, k);
                    if (!fine.joined[f]) continue;
                    const std::size_t to = c.index(i / 2, j / 2, k / 2);
                    c.centre[to] += a.centre[f];
                    // A coupling inside the coarse cell counts twice in its centre (both rows of
                    // it); one across the face to the previous coarse cell is that cell's coupling.
                    if (i > 0 && fine.joined[f - 1]) {
                        if (i % 2 == 1)
                            c.centre[to] += 2 * a.previousX[f];
                        else
                            c.previousX[to] += a.previousX[f];
                    }
                    if (j > 0 && fine.joined[f - static_cast<std::size_t>(a.nx)]) {
                        if (j % 2 == 1)
                            c.centre[to] += 2 * a.previousY[f];
                        else
                            c.previousY[to] += a.previousY[f];
                    }
                    if (k > 0 && fine.joined[f - a.plane()]) {
                        if (k % 2 == 1)
                            c.centre[to] += 2 * a.previousZ[f];
                        else
                            c.previousZ[to] += a.previousZ[f];
                    }
                }
    });
    // A coarse cell none of whose cells is joined is a row of its own.
    for (double& centre : c.centre)
        if (centre == 0) centre = 1;
}

std::vector<std::uint8_t> joinedCells(const Operator& a, const PlaneThreads& threads) {
    std::vector<std::uint8_t> joined(a.cells());
    threads.forPlanes(a.nz, [&](int first, int end) {
        for (int k = first; k < end; ++k)
            for (int j = 0; j < a.ny; ++j)
                for (int i = 0; i < a.nx; ++i) {
                    const std::size_t c = a.index(i, j, k);
                    joined[c] = a.coupled(c, i, j, k) ? 1 : 0;
                }
    });
    return joined;
}

// The coarsest level, solved by its Cholesky factor.
class DirectSolve {
  public:
    explicit DirectSolve(const Operator& a) : n_(a.cells()), factor_(n_ * n_, 0.0) {
        for (int k = 0; k < a.nz; ++k)
            for (int j = 0; j < a.ny; ++j)
                for (int i = 0; i < a.nx; ++i) {
                    const std::size_t c = a.index(i, j, k);
                    at(c, c) = a.centre[c];
                    if (i > 0) at(c, c - 1) = a.previousX[c];
                    if (j > 0) at(c, c - static_cast<std::size_t>(a.nx)) = a.previousY[c];
                    if (k > 0) at(c, c - a.plane()) = a.previousZ[c];
                }
        for (std::size_t col = 0; col < n_; ++col) {
            double d = at(col, col);
            for (std::size_t m = 0; m < col; ++m) d -= at(col, m) * at(col, m);
            const double root = std::sqrt(std::max(d, 1e-300));
            at(col, col) = root;
            for (std::size_t row = col + 1; row < n_; ++row) {
                double v = at(row, col);
                for (std::size_t m = 0; m < col; ++m) v -= at(row, m) * at(col, m);
                at(row, col) = v / root;
            }
        }
    }

    void solve(const double* b, double* x) const {
        for (std::size_t row = 0; row < n_; ++row) {
            double v = b[row];
            for (std::size_t m = 0; m < row; ++m) v -= factor_[row * n_ + m] * x[m];
            x[row] = v / factor_[row * n_ + row];
        }
        for (std::size_t row = n_; row-- > 0;) {
            double v = x[row];
            for (std::size_t m = row + 1; m < n_; ++m) v -= factor_[m * n_ + row] * x[m];
            x[row] = v / factor_[row * n_ + row];
        }
    }

  private:
    double& at(std::size_t row, std::size_t col) { return factor_[row * n_ + col]; }

    std::size_t n_;
    std::vector<double> factor_;  // lower triangle, by rows
};

class Multigrid {
  public:
    Multigrid(Operator finest, const PlaneThreads& threads) : threads_(threads) {
        levels_.emplace_back();
        levels_[0].a = std::move(finest);
        while (levels_.back().a.cells() > kDirectCells) {
            Level& fine = levels_.back();
            if (fine.a.nx == 1 && fine.a.ny == 1 && fine.a.nz == 1) break;
            fine.joined = joinedCells(fine.a, threads_);
            Level coarse;
            joinOperator(fine, coarse, threads_);
            coarse.b.assign(coarse.a.cells(), 0.0);
            coarse.x.assign(coarse.a.cells(), 0.0);
            levels_.push_back(std::move(coarse));
        }
        direct_.emplace(levels_.back().a);
    }

    const Operator& finest() const { return levels_[0].a; }

    // x = one V-cycle from zero applied to b.
    void apply(const double* b, double* x) { cycle(0, b, x); }

  private:
    void cycle(std::size_t l, const double* b, double* x) {
        Level& level = levels_[l];
        if (l + 1 == levels_.size()) {
            direct_->solve(b, x);
            return;
        }
        const Operator& a = level.a;
        threads_.forPlanes(a.nz, [&](int first, int end) {
            std::fill(x + a.plane() * static_cast<std::size_t>(first),
                      x + a.plane() * static_cast<std::size_t>(end), 0.0);
        });
        sweepColour(a, b, x, 0, threads_);
        sweepColour(a, b, x, 1, threads_);
        Level& coarse = levels_[l + 1];
        restrictResidual(level, b, x, coarse, threads_);
        cycle(l + 1, coarse.b.data(), coarse.x.data());
        addCorrection(level, coarse, x, threads_);
        sweepColour(a, b, x, 1, threads_);
        sweepColour(a, b, x, 0, threads_);
    }

    const PlaneThreads& threads_;
    std::vector<Level> levels_;
    std::optional<DirectSolve> direct_;  // of the coarsest level
};

// The finest operator from the system, its planes filled side by side; rhs gets the right-hand side.
Operator finestOperator(const StructuredSystem& system, std::vector<double>& rhs,
                        const PlaneThreads& threads) {
    Operator a;
    a.resize(system.nx, system.ny, system.nz);
    rhs.assign(a.cells(), 0.0);
    threads.forPlanes(a.nz, [&](int first, int end) {
        std::vector<double> stencil(4 * a.plane()), planeRhs(a.plane());
        for (int k = first; k < end; ++k) {
            std::fill(stencil.begin(), stencil.end(), 0.0);
            std::fill(planeRhs.begin(), planeRhs.end(), 0.0);
            system.fillPlane(k, stencil.data(), planeRhs.data());
            const std::size_t at = a.plane() * static_cast<std::size_t>(k);
            for (std::size_t c = 0; c < a.plane(); ++c) {
                a.centre[at + c] = stencil[4 * c];
                a.previousX[at + c] = stencil[4 * c + 1];
                a.previousY[at + c] = stencil[4 * c + 2];
                a.previousZ[at + c] = stencil[4 * c + 3];
                rhs[at + c] = planeRhs[c];
            }
        }
    });
    return a;
}

// Vector work on the finest level, plane by plane; sums are taken per plane and then added in
// plane order, so they do not depend on the threads.
class Vectors {
  public:
    Vectors(const Operator& a, const PlaneThreads& threads) : a_(a), threads_(threads), partial_(a.nz) {}

    template <class PerCell>
    double sum(const PerCell& term) {
        threads_.forPlanes(a_.nz, [&](int first, int end) {
            for (int k = first; k < end; ++k) {
                double s = 0;
                const std::size_t from = a_.plane() * static_cast<std::size_t>(k);
                for (std::size_t c = from; c < from + a_.plane(); ++c) s += term(c);
                partial_[static_cast<std::size_t>(k)] = s;
            }
        });
        double total = 0;
        for (double s : partial_) total += s;
        return total;
    }

    template <class PerCell>
    void each(const PerCell& step) const {
        threads_.forPlanes(a_.nz, [&](int first, int end) {
            const std::size_t from = a_.plane() * static_cast<std::size_t>(first);
            const std::size_t to = a_.plane() * static_cast<std::size_t>(end);
            for (std::size_t c = from; c < to; ++c) step(c);
        });
    }

    // q = A p, and the sum of p q.
    double multiply(const double* p, double* q) {
        threads_.forPlanes(a_.nz, [&](int first, int end) {
            for (int k = first; k < end; ++k) {
                double s = 0;
                for (int j = 0; j < a_.ny; ++j)
                    for (int i = 0; i < a_.nx; ++i) {
                        const std::size_t c = a_.index(i, j, k);
                        q[c] = a_.centre[c] * p[c] + a_.offDiagonal(p, c, i, j, k);
                        s += p[c] * q[c];
                    }
                partial_[static_cast<std::size_t>(k)] = s;
            }
        });
        double total = 0;
        for (double s : partial_) total += s;
        return total;
    }

  private:
    const Operator& a_;
    const PlaneThreads& threads_;
    std::vector<double> partial_;
};

}  // namespace

StructuredSolution solveStructuredMultigrid(const StructuredSystem& system,
                                            const StructuredSolveControls& controls) {
    StructuredSolution solution;
    if (system.cells() == 0) {
        solution.status = StructuredSolveStatus::Converged;
        return solution;
    }
    const PlaneThreads threads(system.cells());
    std::vector<double> r;
    Multigrid multigrid(finestOperator(system, r, threads), threads);
    const Operator& a = multigrid.finest();
    Vectors vectors(a, threads);
    const std::size_t n = a.cells();
    std::vector<double> x(n, 0.0), z(n), p(n), q(n);

    const double bNorm = std::sqrt(vectors.sum([&](std::size_t c) { return r[c] * r[c]; }));
    bool cancelled = false;
    if (bNorm > 0) {
        multigrid.apply(r.data(), z.data());
        vectors.each([&](std::size_t c) { p[c] = z[c]; });
        double gamma = vectors.sum([&](std::size_t c) { return r[c] * z[c]; });
        while (solution.iterations < controls.maxIterations) {
            const double alpha = gamma / vectors.multiply(p.data(), q.data());
            const double rr = vectors.sum([&](std::size_t c) {
                x[c] += alpha * p[c];
                r[c] -= alpha * q[c];
                return r[c] * r[c];
            });
            if (iterationEndsSolve(solution, std::sqrt(rr) / bNorm, controls, cancelled)) break;
            multigrid.apply(r.data(), z.data());
            const double gammaNext = vectors.sum([&](std::size_t c) { return r[c] * z[c]; });
            const double beta = gammaNext / gamma;
            vectors.each([&](std::size_t c) { p[c] = z[c] + beta * p[c]; });
            gamma = gammaNext;
        }
    }
    if (!settleSolveStatus(solution, cancelled, controls)) return solution;
    solution.values = std::move(x);
    return solution;
}

}  // namespace radon
