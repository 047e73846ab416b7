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

// The box's cells, the building around the slab and the held regions, with the conductances of
// every link.
class Geometry {
  public:
    explicit Geometry(const FineBox& box) : box_(box), cells_(fineCellsOf(box)) {
        const int nz = cells_.nz();
        centreZ_.resize(static_cast<std::size_t>(nz));
        topZ_.resize(static_cast<std::size_t>(nz));
        double top = 0;
        for (int d = 0; d < nz; ++d) {
            const double t = cells_.layers[static_cast<std::size_t>(d)];
            centreZ_[static_cast<std::size_t>(d)] = top + t / 2;
            topZ_[static_cast<std::size_t>(d)] = top;
            top += t;
        }
        setUpBuilding();
    }

    const FineCells& cells() const { return cells_; }
    int nz() const { return cells_.nz(); }
    double x(int l) const { return (l - cells_.marginX + 0.5) * cells_.dx; }
    double y(int w) const { return (w - cells_.marginY + 0.5) * cells_.dy; }
    double z(int d) const { return centreZ_[static_cast<std::size_t>(d)]; }
    double layer(int d) const { return cells_.layers[static_cast<std::size_t>(d)]; }
    double roomPressure() const { return box_.building.roomPressure_dyncm2; }
    double footingDepth() const { return box_.building.footingDepth_cm; }

    std::size_t column(int w, int l) const {
        return static_cast<std::size_t>(l) +
               static_cast<std::size_t>(cells_.nx) * static_cast<std::size_t>(w);
    }
    // 1 under the slab, 0 ground with an open surface, -1 outside the model.
    signed char kind(int w, int l) const { return columns_[column(w, l)]; }
    const std::vector<signed char>& columns() const { return columns_; }

    // A leak's conductance into the cell of the top layer at a column, by kind.
    double leak(int kind, int w, int l) const {
        return leaks_.empty() ? 0 : leaks_[static_cast<std::size_t>(kind)][column(w, l)];
    }
    bool hasLeaks() const { return !leaks_.empty(); }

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
    // that times the mat's pressure; `each`, when given, gets each mat's conductance at its index.
    void underMats(int w, int l, double& conductance, double& pressureTimes,
                   std::vector<double>* each = nullptr) const {
        conductance = pressureTimes = 0;
        if (box_.edge == CavityEdge::Staircase) return;
        const double xa = (l - cells_.marginX) * cells_.dx, xb = xa + cells_.dx;
        const double ya = (w - cells_.marginY) * cells_.dy, yb = ya + cells_.dy;
        for (std::size_t k = 0; k < box_.cavities.size(); ++k) {
            const FineCavity& c = box_.cavities[k];
            if (c.shape != FineCavity::Shape::TopRectangle) continue;
            const double along = std::min(xb, c.x1) - std::max(xa, c.x0);
            const double across = std::min(yb, c.y1) - std::max(ya, c.y0);
            if (along <= 0 || across <= 0) continue;
            const double g = vertical(0, w, l) * along * across / (layer(0) / 2);
            conductance += g;
            pressureTimes += g * c.pressure_dyncm2;
            if (each) (*each)[k] = g;
        }
    }

    std::size_t cavities() const { return box_.cavities.size(); }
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

    // The soil's mobility in a cell, across and along the layers: a layer's under the slab, the
    // box's below the layers and beyond the slab.
    double horizontal(int d, int w, int l) const {
        const int at = layerOf_[static_cast<std::size_t>(d)];
        return at < 0 || kind(w, l) != 1
                   ? box_.mobility
                   : box_.building.layers[static_cast<std::size_t>(at)].horizontalMobility;
    }
    double vertical(int d, int w, int l) const {
        const int at = layerOf_[static_cast<std::size_t>(d)];
        return at < 0 || kind(w, l) != 1
                   ? box_.mobility
                   : box_.building.layers[static_cast<std::size_t>(at)].verticalMobility;
    }

    // The part of a side face of a cell of layer d left open by a barrier to `depth` below the slab.
    double openPart(int d, double depth) const {
        if (!(depth > 0)) return 1;
        const double top = topZ_[static_cast<std::size_t>(d)], t = layer(d);
        return 1 - std::clamp(std::min(top + t, depth) - top, 0.0, t) / t;
    }
    // The barrier's depth on the face between a cell's column and the next one along an axis.
    double barrier(int w, int l, int axis, int step) const {
        if (barrierX_.empty()) return 0;
        if (axis == 2) return barrierX_[column(w, step > 0 ? l : l - 1)];
        return barrierY_[column(step > 0 ? w : w - 1, l)];
    }

    // Conductance of the link from a cell to its neighbour one step along an axis, or to the open
    // boundary beyond the box's face half a cell away. Two cells of one soil see its mobility over
    // the distance; of two, each its own over its half.
    double link(int d, int w, int l, int axis, int step, bool toBoundary) const {
        const double t = layer(d);
        if (axis == 0) {
            const double area = cells_.dx * cells_.dy;
            const double m = vertical(d, w, l);
            if (toBoundary) return m * area / (t / 2);
            const double t2 = layer(d + step), m2 = vertical(d + step, w, l);
            if (m2 == m) return m * area / ((t + t2) / 2);
            return area / (t / (2 * m) + t2 / (2 * m2));
        }
        const double area = axis == 1 ? cells_.dx * t : cells_.dy * t;
        const double d1 = axis == 1 ? cells_.dy : cells_.dx;
        const double m = horizontal(d, w, l);
        if (toBoundary) {
            // The slab's own edge at the box's side: its footing closes the face to its depth.
            const double footing = kind(w, l) == 1 ? box_.building.footingDepth_cm : 0;
            return footing > 0 ? m * area / (d1 / 2) * openPart(d, footing) : m * area / (d1 / 2);
        }
        const int nw = axis == 1 ? w + step : w, nl = axis == 2 ? l + step : l;
        const double m2 = horizontal(d, nw, nl);
        const double conductance = m2 == m ? m * area / d1 : area / (d1 / (2 * m) + d1 / (2 * m2));
        const double depth = barrier(w, l, axis, step);
        return depth > 0 ? conductance * openPart(d, depth) : conductance;
    }

    // The column a place on the slab (cm from its corner) lies in, kept in the box.
    void columnAt(double px, double py, int& w, int& l) const {
        l = std::clamp(static_cast<int>(std::floor(px / cells_.dx)) + cells_.marginX, 0, cells_.nx - 1);
        w = std::clamp(static_cast<int>(std::floor(py / cells_.dy)) + cells_.marginY, 0, cells_.ny - 1);
    }

  private:
    bool inFootprint(double px, double py) const {
        const FineBuilding& b = box_.building;
        if (b.footprintX.empty()) return px > 0 && px < box_.length_cm && py > 0 && py < box_.width_cm;
        bool inside = false;
        const std::size_t n = cornerX_.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = cornerX_[i], yi = cornerY_[i], xj = cornerX_[j], yj = cornerY_[j];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    }

    // A place on the slab moved to the nearest face between cells, so that an outline never runs
    // through cell centres: the cells are inside it or not by their centres, as a staircase.
    double faceX(double px) const { return std::round(px / cells_.dx) * cells_.dx; }
    double faceY(double py) const { return std::round(py / cells_.dy) * cells_.dy; }

    void setUpBuilding() {
        const FineBuilding& b = box_.building;
        const int nx = cells_.nx, ny = cells_.ny;
        for (std::size_t i = 0; i < b.footprintX.size(); ++i) {
            cornerX_.push_back(faceX(b.footprintX[i]));
            cornerY_.push_back(faceY(b.footprintY[i]));
        }
        columns_.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0);
        for (int w = 0; w < ny; ++w)
            for (int l = 0; l < nx; ++l) {
                const double px = x(l), py = y(w);
                const bool onRectangle = px > 0 && px < box_.length_cm && py > 0 && py < box_.width_cm;
                signed char& k = columns_[column(w, l)];
                if (inFootprint(px, py))
                    k = 1;
                else if (onRectangle && !b.beyondIsGround)
                    k = -1;
            }
        layerOf_.assign(static_cast<std::size_t>(nz()), -1);
        for (int d = 0, at = 0; at < static_cast<int>(b.layers.size()); ++at) {
            const FineLayer& fl = b.layers[static_cast<std::size_t>(at)];
            int count = fl.cells > 0
                            ? fl.cells
                            : std::max(1, static_cast<int>(std::ceil(fl.thickness_cm / box_.cell_cm - 1e-9)));
            for (; count > 0 && d < nz(); --count, ++d) layerOf_[static_cast<std::size_t>(d)] = at;
        }
        if (b.footingDepth_cm > 0 || !b.barriers.empty()) {
            barrierX_.assign(columns_.size(), 0);
            barrierY_.assign(columns_.size(), 0);
            for (int w = 0; w < ny; ++w)
                for (int l = 0; l < nx; ++l) {
                    if (l + 1 < nx && (kind(w, l) == 1) != (kind(w, l + 1) == 1))
                        barrierX_[column(w, l)] = b.footingDepth_cm;
                    if (w + 1 < ny && (kind(w, l) == 1) != (kind(w + 1, l) == 1))
                        barrierY_[column(w, l)] = b.footingDepth_cm;
                }
            for (const FineBarrier& bar : b.barriers) {
                const double size = bar.alongLength ? cells_.dy : cells_.dx;
                const int margin = bar.alongLength ? cells_.marginY : cells_.marginX;
                const int face = static_cast<int>(std::lround(bar.at_cm / size)) + margin - 1;
                const int count = bar.alongLength ? nx : ny;
                if (face < 0 || face + 1 >= (bar.alongLength ? ny : nx)) continue;
                for (int i = 0; i < count; ++i) {
                    const double centre = bar.alongLength ? x(i) : y(i);
                    if (centre < std::min(bar.from_cm, bar.to_cm) ||
                        centre > std::max(bar.from_cm, bar.to_cm))
                        continue;
                    double& depth = bar.alongLength ? barrierY_[column(face, i)] : barrierX_[column(i, face)];
                    depth = std::max(depth, bar.depth_cm);
                }
            }
        }
        if (b.leaks.empty()) return;
        leaks_.assign(3, std::vector<double>(columns_.size(), 0));
        const double step = std::min(cells_.dx, cells_.dy) / 16;
        for (FineLeak leak : b.leaks) {
            std::vector<double>& into = leaks_[static_cast<std::size_t>(leak.kind)];
            if (leak.kind == FineLeak::Kind::PerimeterGap) {
                leak.x0 = faceX(leak.x0), leak.x1 = faceX(leak.x1);
                leak.y0 = faceY(leak.y0), leak.y1 = faceY(leak.y1);
            }
            const double ex = leak.x1 - leak.x0, ey = leak.y1 - leak.y0;
            const double length = std::sqrt(ex * ex + ey * ey);
            if (leak.kind == FineLeak::Kind::Opening) {
                int w = 0, l = 0;
                columnAt(leak.x0, leak.y0, w, l);
                if (kind(w, l) == 1) into[column(w, l)] += leak.conductance;
                continue;
            }
            if (length == 0) continue;
            // Pieces of the line a sixteenth of a cell long, each to the cell of the slab under
            // it; a perimeter gap to the cell of the slab beside its wall.
            const int pieces = std::max(1, static_cast<int>(std::ceil(length / step)));
            const double piece = length / pieces;
            for (int i = 0; i < pieces; ++i) {
                const double f = (i + 0.5) / pieces;
                const double px = leak.x0 + f * ex, py = leak.y0 + f * ey;
                int w = 0, l = 0;
                if (leak.kind == FineLeak::Kind::PerimeterGap) {
                    const double nx0 = -ey / length * cells_.dx / 2, ny0 = ex / length * cells_.dy / 2;
                    columnAt(px + nx0, py + ny0, w, l);
                    if (kind(w, l) != 1) columnAt(px - nx0, py - ny0, w, l);
                } else {
                    columnAt(px, py, w, l);
                }
                if (kind(w, l) == 1) into[column(w, l)] += leak.conductance * piece;
            }
        }
    }

    const FineBox& box_;
    FineCells cells_;
    std::vector<double> centreZ_, topZ_;
    std::vector<double> cornerX_, cornerY_;  // the footprint's corners on the faces between cells
    std::vector<signed char> columns_;
    std::vector<int> layerOf_;
    std::vector<double> barrierX_, barrierY_;  // depth, cm, on the face to the next column
    std::vector<std::vector<double>> leaks_;   // by kind, per column
};

struct Neighbour {
    int axis, step;
};
// Up (towards the slab), across, along; then down, across, along the other way. The first three
// are the previous cells of the solver's numbering (z fastest, then y, then x).
constexpr Neighbour kNeighbours[6] = {{0, -1}, {1, -1}, {2, -1}, {0, 1}, {1, 1}, {2, 1}};

class BoxSystem {
  public:
    BoxSystem(const Geometry& g, bool openSides, bool openBottom)
        : g_(g), openSides_(openSides), openBottom_(openBottom) {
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

    // Where the neighbour lies: inside the box, beyond one of its open faces (the sides, the
    // bottom, the ground's surface), or closed off (the slab, a closed face, a cell of no model, a
    // barrier down the whole face).
    enum class Beyond { Inside, Sides, Bottom, Surface, Sealed };
    Beyond beyond(int d, int w, int l, const Neighbour& n, int& nd, int& nw, int& nl) const {
        nd = d, nw = w, nl = l;
        (n.axis == 0 ? nd : n.axis == 1 ? nw : nl) += n.step;
        if (nd < 0) return g_.kind(w, l) == 1 ? Beyond::Sealed : Beyond::Surface;
        if (nd >= system_.nx) return openBottom_ ? Beyond::Bottom : Beyond::Sealed;
        if (nw < 0 || nw >= system_.ny || nl < 0 || nl >= system_.nz) {
            if (!openSides_ || (g_.kind(w, l) == 1 && g_.openPart(d, g_.footingDepth()) == 0))
                return Beyond::Sealed;
            return Beyond::Sides;
        }
        if (g_.kind(nw, nl) < 0) return Beyond::Sealed;
        if (n.axis != 0) {
            const double depth = g_.barrier(w, l, n.axis, n.step);
            if (depth > 0 && g_.openPart(d, depth) == 0) return Beyond::Sealed;
        }
        return Beyond::Inside;
    }

    // Sums the flows of a solution: into the held regions through every link of their cells, in
    // through the open faces, both as (cell - beyond) x conductance, and from the room through each
    // kind of leak.
    void flows(const std::vector<double>& p, FineRun& run) const {
        double held = 0, open = 0;
        double kinds[3] = {0, 0, 0}, faces[3] = {0, 0, 0};
        const std::size_t regions = g_.cavities();
        std::vector<double> each(regions, 0.0), toEach(regions, 0.0);
        int heldCells = 0;
        for (int l = 0; l < system_.nz; ++l)
            for (int w = 0; w < system_.ny; ++w) {
                if (g_.kind(w, l) < 0) continue;
                for (int d = 0; d < system_.nx; ++d) {
                    const int cavity = g_.heldBy(d, w, l);
                    const double here = cavity >= 0 ? g_.pressure(cavity) : p[index(d, w, l)];
                    if (cavity >= 0) ++heldCells;
                    if (d == 0 && cavity < 0) {
                        double toMats = 0, pressureTimes = 0;
                        std::fill(toEach.begin(), toEach.end(), 0.0);
                        g_.underMats(w, l, toMats, pressureTimes, &toEach);
                        held += pressureTimes - toMats * here;
                        for (std::size_t k = 0; k < regions; ++k)
                            if (toEach[k] != 0)
                                each[k] += toEach[k] * g_.pressure(static_cast<int>(k)) - toEach[k] * here;
                    }
                    if (d == 0 && g_.hasLeaks())
                        for (int k = 0; k < 3; ++k) {
                            const double g = g_.leak(k, w, l);
                            if (g == 0) continue;
                            const double flow = (here - g_.roomPressure()) * g;
                            kinds[k] += flow;
                            if (cavity >= 0) held += flow;
                            if (cavity >= 0) each[static_cast<std::size_t>(cavity)] += flow;
                        }
                    for (const Neighbour& n : kNeighbours) {
                        int nd = 0, nw = 0, nl = 0;
                        const Beyond where = beyond(d, w, l, n, nd, nw, nl);
                        if (where == Beyond::Sealed) continue;
                        if (where != Beyond::Inside) {
                            const double flow = here * g_.link(d, w, l, n.axis, n.step, true);
                            (cavity >= 0 ? held : open) += flow;
                            if (cavity >= 0) each[static_cast<std::size_t>(cavity)] += flow;
                            if (cavity < 0) faces[static_cast<int>(where) - 1] += flow;
                            continue;
                        }
                        if (cavity < 0 || g_.heldBy(nd, nw, nl) >= 0) continue;
                        const double theta = g_.reach(cavity, nd, nw, nl, n.axis, -n.step);
                        const double flow =
                            (here - p[index(nd, nw, nl)]) * g_.link(d, w, l, n.axis, n.step, false) / theta;
                        held += flow;
                        each[static_cast<std::size_t>(cavity)] += flow;
                    }
                }
            }
        run.cavityFlow_cm3s = held;
        run.eachCavityFlow_cm3s = each;
        run.openFlow_cm3s = open;
        run.heldCells = heldCells;
        run.sidesFlow_cm3s = faces[0];
        run.bottomFlow_cm3s = faces[1];
        run.surfaceFlow_cm3s = faces[2];
        run.gapFlow_cm3s = kinds[0];
        run.crackFlow_cm3s = kinds[1];
        run.openingFlow_cm3s = kinds[2];
    }

  private:
    void fillPlane(int l, double* stencil, double* rhs) const {
        for (int w = 0; w < system_.ny; ++w)
            for (int d = 0; d < system_.nx; ++d) {
                const std::size_t cell = static_cast<std::size_t>(d) +
                                         static_cast<std::size_t>(system_.nx) * static_cast<std::size_t>(w);
                double* row = stencil + 4 * cell;
                // A cell of no model is held at 0 and linked to nothing.
                if (g_.kind(w, l) < 0) {
                    row[0] = 1;
                    rhs[cell] = 0;
                    continue;
                }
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
                    if (where != Beyond::Inside) {
                        centre += g_.link(d, w, l, to.axis, to.step, true);  // to atmospheric, 0
                        continue;
                    }
                    const double conductance = g_.link(d, w, l, to.axis, to.step, false);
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
                    if (g_.hasLeaks())
                        for (int k = 0; k < 3; ++k) {
                            const double g = g_.leak(k, w, l);
                            centre += g;
                            known += g * g_.roomPressure();
                        }
                }
                row[0] = centre;
                rhs[cell] = known;
            }
    }

    const Geometry& g_;
    bool openSides_, openBottom_;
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
    const FineBuilding& building = box.building;
    if (building.margin_cm > 0) {
        cells.marginX = static_cast<int>(std::lround(building.margin_cm / cells.dx));
        cells.marginY = static_cast<int>(std::lround(building.margin_cm / cells.dy));
        cells.nx += 2 * cells.marginX;
        cells.ny += 2 * cells.marginY;
    }
    if (!building.layers.empty()) {
        // Each layer in cells of its own, no thicker than the asked cell (a thin one is a single
        // cell of its thickness); the soil below them in cells of about the asked size.
        double sum = 0;
        for (const FineLayer& layer : building.layers) {
            const int count = layer.cells > 0
                                  ? layer.cells
                                  : std::max(1, static_cast<int>(std::ceil(layer.thickness_cm / h - 1e-9)));
            cells.layers.insert(cells.layers.end(), static_cast<std::size_t>(count),
                                layer.thickness_cm / count);
            sum += layer.thickness_cm;
        }
        const double rest = box.depth_cm - sum;
        if (rest > 1e-9 * box.depth_cm) {
            const int count = cellsAlong(rest, h);
            cells.layers.insert(cells.layers.end(), static_cast<std::size_t>(count), rest / count);
        }
        return cells;
    }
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
    const BoxSystem boxSystem(geometry, box.openSides, box.building.bottomOpen);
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
    boxSystem.flows(solution.values, run);

    const FineCells& c = run.cells;
    run.top_Pa.resize(static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny));
    long long effective = 0, slab = 0;
    for (int w = 0; w < c.ny; ++w)
        for (int l = 0; l < c.nx; ++l) {
            const int cavity = geometry.heldBy(0, w, l);
            const double p =
                cavity >= 0 ? geometry.pressure(cavity) : solution.values[boxSystem.index(0, w, l)];
            if (geometry.kind(w, l) == 1) {
                ++slab;
                if (p - geometry.roomPressure() <= kEffectiveSuction_dyncm2) ++effective;
            }
            run.top_Pa[static_cast<std::size_t>(l) +
                       static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(w)] =
                static_cast<float>(p / 10);
        }
    run.efficiency = 100.0 * static_cast<double>(effective) / static_cast<double>(slab);
    run.columns = geometry.columns();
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
