#include "model/fine_grid.h"

#include <algorithm>
#include <cmath>

#include "solver/structured_solve.h"

namespace radon {

namespace {

// The nearest a boundary link may reach towards a free cell's centre, as a fraction of the cell
// distance: closer than this the link's conductance would outweigh the rest of the row by more than
// the solver's digits can carry, and the cell is as good as held.
constexpr double kNearestLink = 1e-3;

// -4 Pa in dyn/cm2: the suction the efficiency counts.
constexpr double kEffectiveSuction_dyncm2 = -40;

int cellsAlong(double length, double cell) {
    return std::max(1, static_cast<int>(std::lround(length / cell)));
}

// The box's cells and the held regions, with the conductances of every link.
class Geometry {
  public:
    explicit Geometry(const FineBox& box) : box_(box), cells_(fineCellsOf(box)) {
        const int nz = cells_.nz();
        centreZ_.resize(static_cast<std::size_t>(nz));
        double top = 0;
        for (int d = 0; d < nz; ++d) {
            const double t = cells_.layers[static_cast<std::size_t>(d)];
            centreZ_[static_cast<std::size_t>(d)] = top + t / 2;
            top += t;
        }
    }

    const FineCells& cells() const { return cells_; }
    int nz() const { return cells_.nz(); }
    double x(int l) const { return (l + 0.5) * cells_.dx; }
    double y(int w) const { return (w + 0.5) * cells_.dy; }
    double z(int d) const { return centreZ_[static_cast<std::size_t>(d)]; }
    double layer(int d) const { return cells_.layers[static_cast<std::size_t>(d)]; }

    // The held region a cell's centre lies in, or -1.
    int heldBy(int d, int w, int l) const {
        const double px = x(l), py = y(w), pz = z(d);
        for (std::size_t k = 0; k < box_.cavities.size(); ++k) {
            const FineCavity& c = box_.cavities[k];
            if (c.shape == FineCavity::Shape::Hemisphere) {
                const double ex = px - c.x, ey = py - c.y;
                if (ex * ex + ey * ey + pz * pz < c.radius * c.radius) return static_cast<int>(k);
            } else if (box_.edge == CavityEdge::Staircase && d == 0 && px >= c.x0 && px <= c.x1 &&
                       py >= c.y0 && py <= c.y1) {
                return static_cast<int>(k);
            }
        }
        return -1;
    }

    // A cell of the layer under the slab against the mats over it, held on the slab's underside:
    // the conductance over the part of its top face that each covers, half its layer away, and
    // that times the mat's pressure.
    void underMats(int w, int l, double& conductance, double& pressureTimes) const {
        conductance = pressureTimes = 0;
        if (box_.edge == CavityEdge::Staircase) return;
        const double xa = l * cells_.dx, xb = xa + cells_.dx, ya = w * cells_.dy, yb = ya + cells_.dy;
        for (const FineCavity& c : box_.cavities) {
            if (c.shape != FineCavity::Shape::TopRectangle) continue;
            const double along = std::min(xb, c.x1) - std::max(xa, c.x0);
            const double across = std::min(yb, c.y1) - std::max(ya, c.y0);
            if (along <= 0 || across <= 0) continue;
            const double g = box_.mobility * along * across / (layer(0) / 2);
            conductance += g;
            pressureTimes += g * c.pressure_dyncm2;
        }
    }

    double pressure(int cavity) const {
        return box_.cavities[static_cast<std::size_t>(cavity)].pressure_dyncm2;
    }

    // The fraction of the distance from a free cell's centre to its held neighbour's at which the
    // line between them leaves the free soil. `axis` 0 runs along z, 1 along y, 2 along x.
    double reach(int cavity, int d, int w, int l, int axis, int step) const {
        if (box_.edge == CavityEdge::Staircase) return 1;
        const FineCavity& c = box_.cavities[static_cast<std::size_t>(cavity)];
        double fraction = 1;
        if (c.shape == FineCavity::Shape::Hemisphere) {
            const double px = x(l) - c.x, py = y(w) - c.y, pz = z(d);
            double qx = px, qy = py, qz = pz;
            if (axis == 0) qz = z(d + step);
            if (axis == 1) qy += step * cells_.dy;
            if (axis == 2) qx += step * cells_.dx;
            const double ex = qx - px, ey = qy - py, ez = qz - pz;
            const double a = ex * ex + ey * ey + ez * ez;
            const double b = px * ex + py * ey + pz * ez;
            const double outside = px * px + py * py + pz * pz - c.radius * c.radius;
            const double root = std::sqrt(std::max(b * b - a * outside, 0.0));
            fraction = (-b - root) / a;
        } else if (axis == 1) {
            const double edge = step > 0 ? c.y0 : c.y1;
            fraction = std::fabs(edge - y(w)) / cells_.dy;
        } else if (axis == 2) {
            const double edge = step > 0 ? c.x0 : c.x1;
            fraction = std::fabs(edge - x(l)) / cells_.dx;
        }
        return std::clamp(fraction, kNearestLink, 1.0);
    }

    // Conductance of the link from a cell to its neighbour one step along an axis (times the
    // mobility), or to the open boundary beyond the box's face half a cell away.
    double link(int d, int axis, int step, bool toBoundary) const {
        const double t = layer(d);
        double area = 0, distance = 0;
        if (axis == 0) {
            area = cells_.dx * cells_.dy;
            distance = toBoundary ? t / 2 : (t + layer(d + step)) / 2;
        } else if (axis == 1) {
            area = cells_.dx * t;
            distance = toBoundary ? cells_.dy / 2 : cells_.dy;
        } else {
            area = cells_.dy * t;
            distance = toBoundary ? cells_.dx / 2 : cells_.dx;
        }
        return box_.mobility * area / distance;
    }

  private:
    const FineBox& box_;
    FineCells cells_;
    std::vector<double> centreZ_;
};

struct Neighbour {
    int axis, step;
};
// Up (towards the slab), across, along; then down, across, along the other way. The first three
// are the previous cells of the solver's numbering (z fastest, then y, then x).
constexpr Neighbour kNeighbours[6] = {{0, -1}, {1, -1}, {2, -1}, {0, 1}, {1, 1}, {2, 1}};

class BoxSystem {
  public:
    BoxSystem(const Geometry& g, bool openSides) : g_(g), openSides_(openSides) {
        const FineCells& c = g.cells();
        system_.nx = c.nz();
        system_.ny = c.ny;
        system_.nz = c.nx;
        system_.fillPlane = [this](int l, double* stencil, double* rhs) { fillPlane(l, stencil, rhs); };
    }

    const StructuredSystem& system() const { return system_; }

    std::size_t index(int d, int w, int l) const {
        return static_cast<std::size_t>(d) +
               static_cast<std::size_t>(system_.nx) *
                   (static_cast<std::size_t>(w) +
                    static_cast<std::size_t>(system_.ny) * static_cast<std::size_t>(l));
    }

    // Where the neighbour lies: inside the box, beyond its open faces, or above the slab.
    enum class Beyond { Inside, Open, Sealed };
    Beyond beyond(int d, int w, int l, const Neighbour& n, int& nd, int& nw, int& nl) const {
        nd = d, nw = w, nl = l;
        (n.axis == 0 ? nd : n.axis == 1 ? nw : nl) += n.step;
        if (nd < 0) return Beyond::Sealed;
        if (nd >= system_.nx) return Beyond::Open;
        if (nw < 0 || nw >= system_.ny || nl < 0 || nl >= system_.nz)
            return openSides_ ? Beyond::Open : Beyond::Sealed;
        return Beyond::Inside;
    }

    // Sums the flows of a solution: into the held regions through every link of their cells, and
    // in through the open faces, both as (cell - beyond) x conductance.
    void flows(const std::vector<double>& p, double& held, double& open, int& heldCells) const {
        held = open = 0;
        heldCells = 0;
        for (int l = 0; l < system_.nz; ++l)
            for (int w = 0; w < system_.ny; ++w)
                for (int d = 0; d < system_.nx; ++d) {
                    const int cavity = g_.heldBy(d, w, l);
                    const double here = cavity >= 0 ? g_.pressure(cavity) : p[index(d, w, l)];
                    if (cavity >= 0) ++heldCells;
                    if (d == 0 && cavity < 0) {
                        double toMats = 0, pressureTimes = 0;
                        g_.underMats(w, l, toMats, pressureTimes);
                        held += pressureTimes - toMats * here;
                    }
                    for (const Neighbour& n : kNeighbours) {
                        int nd = 0, nw = 0, nl = 0;
                        const Beyond where = beyond(d, w, l, n, nd, nw, nl);
                        if (where == Beyond::Sealed) continue;
                        if (where == Beyond::Open) {
                            const double flow = here * g_.link(d, n.axis, n.step, true);
                            (cavity >= 0 ? held : open) += flow;
                            continue;
                        }
                        if (cavity < 0 || g_.heldBy(nd, nw, nl) >= 0) continue;
                        const double theta = g_.reach(cavity, nd, nw, nl, n.axis, -n.step);
                        held += (here - p[index(nd, nw, nl)]) * g_.link(d, n.axis, n.step, false) / theta;
                    }
                }
    }

  private:
    void fillPlane(int l, double* stencil, double* rhs) const {
        for (int w = 0; w < system_.ny; ++w)
            for (int d = 0; d < system_.nx; ++d) {
                const std::size_t cell = static_cast<std::size_t>(d) +
                                         static_cast<std::size_t>(system_.nx) * static_cast<std::size_t>(w);
                double* row = stencil + 4 * cell;
                const int cavity = g_.heldBy(d, w, l);
                if (cavity >= 0) {
                    row[0] = 1;
                    rhs[cell] = g_.pressure(cavity);
                    continue;
                }
                double centre = 0, known = 0;
                for (int n = 0; n < 6; ++n) {
                    const Neighbour& to = kNeighbours[n];
                    int nd = 0, nw = 0, nl = 0;
                    const Beyond where = beyond(d, w, l, to, nd, nw, nl);
                    if (where == Beyond::Sealed) continue;
                    if (where == Beyond::Open) {
                        centre += g_.link(d, to.axis, to.step, true);  // to atmospheric, 0
                        continue;
                    }
                    const double conductance = g_.link(d, to.axis, to.step, false);
                    const int other = g_.heldBy(nd, nw, nl);
                    if (other >= 0) {
                        const double reaching = conductance / g_.reach(other, d, w, l, to.axis, to.step);
                        centre += reaching;
                        known += reaching * g_.pressure(other);
                    } else {
                        centre += conductance;
                        if (n < 3) row[1 + n] = -conductance;
                    }
                }
                if (d == 0) {
                    double toMats = 0, pressureTimes = 0;
                    g_.underMats(w, l, toMats, pressureTimes);
                    centre += toMats;
                    known += pressureTimes;
                }
                row[0] = centre;
                rhs[cell] = known;
            }
    }

    const Geometry& g_;
    bool openSides_;
    StructuredSystem system_;
};

}  // namespace

FineCells fineCellsOf(const FineBox& box) {
    FineCells cells;
    const double h = box.cell_cm;
    cells.nx = cellsAlong(box.length_cm, h);
    cells.ny = cellsAlong(box.width_cm, h);
    cells.dx = box.length_cm / cells.nx;
    cells.dy = box.width_cm / cells.ny;
    if (box.grading <= 1) {
        const int nz = cellsAlong(box.depth_cm, h);
        cells.layers.assign(static_cast<std::size_t>(nz), box.depth_cm / nz);
        return cells;
    }
    // Layers growing from h until the next would pass the depth by more than half its thickness;
    // then all scaled alike to end at the depth.
    double sum = 0, t = h;
    while (cells.layers.empty() || sum + t / 2 < box.depth_cm) {
        cells.layers.push_back(t);
        sum += t;
        t = std::min(t * box.grading, std::max(box.thickestLayer, h));
    }
    for (double& layer : cells.layers) layer *= box.depth_cm / sum;
    return cells;
}

double fineSolveBytes(double cells) {
    // The finest operator (4 doubles), the conjugate-gradient vectors (5), the coarse levels (an
    // eighth more each) and their flags: about 84 bytes a cell, measured.
    return 84 * cells + 64e6;
}

std::optional<FineRun> solveFineBox(const FineBox& box, const FineControls& controls, bool keepAll) {
    const Geometry geometry(box);
    const BoxSystem boxSystem(geometry, box.openSides);
    StructuredSolveControls solve;
    solve.relativeResidual = controls.relativeResidual;
    solve.maxIterations = controls.maxIterations;
    solve.iterationDone = controls.iterationDone;
    solve.cancel = controls.cancel;
    StructuredSolution solution = solveStructured(boxSystem.system(), solve);
    if (solution.status == StructuredSolveStatus::Cancelled) return std::nullopt;

    FineRun run;
    run.cells = geometry.cells();
    run.iterations = solution.iterations;
    run.relativeResidual = solution.relativeResidual;
    run.converged = solution.status == StructuredSolveStatus::Converged;
    boxSystem.flows(solution.values, run.cavityFlow_cm3s, run.openFlow_cm3s, run.heldCells);

    const FineCells& c = run.cells;
    run.top_Pa.resize(static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny));
    long long effective = 0;
    for (int w = 0; w < c.ny; ++w)
        for (int l = 0; l < c.nx; ++l) {
            const int cavity = geometry.heldBy(0, w, l);
            const double p =
                cavity >= 0 ? geometry.pressure(cavity) : solution.values[boxSystem.index(0, w, l)];
            if (p <= kEffectiveSuction_dyncm2) ++effective;
            run.top_Pa[static_cast<std::size_t>(l) +
                       static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(w)] =
                static_cast<float>(p / 10);
        }
    run.efficiency = 100.0 * static_cast<double>(effective) / (static_cast<double>(c.nx) * c.ny);
    if (keepAll) {
        for (int l = 0; l < c.nx; ++l)
            for (int w = 0; w < c.ny; ++w)
                for (int d = 0; d < c.nz(); ++d) {
                    const int cavity = geometry.heldBy(d, w, l);
                    if (cavity >= 0) solution.values[boxSystem.index(d, w, l)] = geometry.pressure(cavity);
                }
        run.all_dyncm2 = std::move(solution.values);
    }
    return run;
}

}  // namespace radon
