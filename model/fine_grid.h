#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace radon {

// The converged analysis on a grid of the user's cell size over the models' own box: the slab's
// footprint (length along x, width along y), the soil down to the models' depth (z from the slab
// down), the slab sealing the top, the four sides and the bottom open to the atmosphere. Cells are
// centred in a box whose faces are the open boundaries, so the box is exactly the slab's at any
// cell size. Flows are physical: mobility k/mu in cm3 s/g, pressures in dyn/cm2 (Pa x 10).

// A held region: the hemisphere of a pit's cavity under the slab, or a mat's footprint on the
// slab's underside. A mat is thin: with boundary links it is held on the underside itself, each
// cell of the layer under the slab linked to it over the part of its top face the mat covers;
// as a staircase it is the cells of that layer whose centres lie under it.
struct FineCavity {
    enum class Shape { Hemisphere, TopRectangle };
    Shape shape = Shape::Hemisphere;
    double x = 0, y = 0, radius = 0;        // cm: a hemisphere's centre at the slab and its radius
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // cm: a mat's footprint
    double pressure_dyncm2 = 0;             // held there (negative under suction)
};

// How a free cell meets a held region. Staircase: the cells whose centres lie inside are held and
// their neighbours see them a whole cell distance away. Boundary links: the same held cells, but a
// free neighbour's link reaches only to where the line between the two centres meets the region's
// surface, at the fraction theta of the distance (conductance k A / (mu theta d)), so the flow
// moves smoothly as the surface moves through the cells.
enum class CavityEdge { Staircase, BoundaryLinks };

// A layer of soil under the slab, from the top down.
struct FineLayer {
    double thickness_cm = 0;
    double horizontalMobility = 0, verticalMobility = 0;  // k / mu, cm3 s / g
    int cells = 0;                                        // 0: as many as the cell asks, at least one
};

// A barrier under the slab along a line of cell faces: a footing to a depth below the slab.
struct FineBarrier {
    bool alongLength = true;  // runs along x at y = at_cm, or along y at x = at_cm
    double at_cm = 0, from_cm = 0, to_cm = 0;
    double depth_cm = 0;
};

// A leak from the room through the slab: a line (perimeter gap or crack) with its conductance per
// length, or a point with its conductance (cm3/s per dyn/cm2, per cm for a line).
struct FineLeak {
    enum class Kind { PerimeterGap, Crack, Opening };
    Kind kind = Kind::Crack;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // cm; a point has x1 = x0, y1 = y0
    double conductance = 0;
};

// The building around the slab. Places are the slab's (cm from its corner); the margin adds ground
// beyond the slab's rectangle on every side. Without any of it the box is the models' own.
struct FineBuilding {
    double margin_cm = 0;           // rounded to whole cells of the slab's size
    std::vector<FineLayer> layers;  // under the footprint; the box's mobility below them and beyond
    std::vector<double> footprintX, footprintY;  // corners, cm; none: the slab's rectangle
    bool beyondIsGround = true;  // cells outside the footprint: ground with an open surface, or none
    double footingDepth_cm = 0;  // closed to flow on the footprint's outline down to this
    bool bottomOpen = true;
    std::vector<FineBarrier> barriers;
    std::vector<FineLeak> leaks;
    double roomPressure_dyncm2 = 0;
};

struct FineBox {
    double length_cm = 0, width_cm = 0, depth_cm = 0;
    double cell_cm = 0;            // asked for: the horizontal cells and the layer under the slab
    double grading = 1;            // each layer this many times the one above it (1: all alike)
    double thickestLayer = 1e300;  // cm: no layer thicker than this
    double mobility = 0;           // k / mu, cm3 s / g
    std::vector<FineCavity> cavities;
    CavityEdge edge = CavityEdge::BoundaryLinks;
    bool openSides = true;  // false closes the four sides: a column open only at the bottom
    FineBuilding building;
};

// The cells of a box: counts and their sizes; layer thicknesses from the slab down.
struct FineCells {
    int nx = 0, ny = 0;  // along the length, across the width, the margins' cells included
    double dx = 0, dy = 0;
    int marginX = 0, marginY = 0;  // cells of ground beyond the slab on each side
    std::vector<double> layers;    // cm, the layer under the slab first

    int nz() const { return static_cast<int>(layers.size()); }
    double cells() const { return static_cast<double>(nx) * ny * nz(); }
};

// The cells of the box: as many cells of the asked size as fill each side (the size adjusted to
// fill it exactly), layers of it growing by the grading down to the depth (the grading adjusted so
// that the layers end there).
FineCells fineCellsOf(const FineBox& box);

// Roughly the memory a solve of this many cells takes, in bytes.
double fineSolveBytes(double cells);

struct FineControls {
    double relativeResidual = 1e-9;
    int maxIterations = 300;
    std::function<bool(int iteration, double relativeResidual)> iterationDone;
    const std::atomic<bool>* cancel = nullptr;
};

struct FineRun {
    FineCells cells;
    int iterations = 0;
    double relativeResidual = 0;
    bool converged = false;
    double cavityFlow_cm3s = 0;  // into the held regions, every link (negative under suction)
    // The same for each held region alone, in the order of the box's cavities: what a pipe to that
    // pit or mat carries.
    std::vector<double> eachCavityFlow_cm3s;
    double openFlow_cm3s = 0;  // in through the open faces (negative under suction)
    // The open faces' flow by where it enters, and the room air by the leak it comes through.
    double surfaceFlow_cm3s = 0, sidesFlow_cm3s = 0, bottomFlow_cm3s = 0;
    double gapFlow_cm3s = 0, crackFlow_cm3s = 0, openingFlow_cm3s = 0;
    double efficiency = 0;  // % of the slab's area at or below -4 Pa relative to the room
    int heldCells = 0;
    // The top layer of the box, Pa relative to outdoors: x fastest (nx per row), then y.
    std::vector<float> top_Pa;
    // Every cell's pressure, dyn/cm2, when asked for: z fastest, then y, then x.
    std::vector<double> all_dyncm2;
    // Per column of the top layer as top_Pa: 1 under the slab, 0 ground, -1 outside the model.
    std::vector<signed char> columns;
};

// Solves the box; nothing when abandoned. `keepAll` keeps every cell's pressure.
std::optional<FineRun> solveFineBox(const FineBox& box, const FineControls& controls, bool keepAll = false);

}  // namespace radon
