// The fine grid against exact solutions, and the refinement of the default cases: started by hand
// (see README.md); one run prints the tables the README keeps.
//
//   grid_bench [--only hemisphere|column|pit|mat|speed] [--quick]
//   grid_bench --try RADIUS_OVER_CELL --domain RADII [--staircase] [--grading G --thickest CELLS]

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/fine_cases.h"
#include "model/fine_grid.h"
#include "model/mat_inputs.h"
#include "model/pit_inputs.h"

using namespace radon;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius_cm = 46;              // a: the default pit's radius
constexpr double kMobility = 1e-7 / 0.00018;   // k / mu for a soil of 1e-7 cm2
constexpr double kSuction_dyncm2 = -2490.889;  // 1 in. w.c.

double exactHemisphereFlow() {
    return 2 * kPi * kRadius_cm * kMobility * kSuction_dyncm2;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

struct Timed {
    FineRun run;
    double seconds = 0;
};

Timed solveTimed(const FineBox& box, bool keepAll = false) {
    const auto start = std::chrono::steady_clock::now();
    FineControls controls;
    std::optional<FineRun> run = solveFineBox(box, controls, keepAll);
    Timed timed;
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run) timed.run = std::move(*run);
    return timed;
}

// A hemisphere of radius a under the middle of a box 2L x 2L x L deep, L = `radii` x a.
FineBox hemisphereBox(double radii, double perRadius, CavityEdge edge) {
    FineBox box;
    const double half = radii * kRadius_cm;
    box.length_cm = box.width_cm = 2 * half;
    box.depth_cm = half;
    box.cell_cm = kRadius_cm / perRadius;
    box.mobility = kMobility;
    box.edge = edge;
    FineCavity pit;
    pit.x = pit.y = half;
    pit.radius = kRadius_cm;
    pit.pressure_dyncm2 = kSuction_dyncm2;
    box.cavities.push_back(pit);
    return box;
}

// The pressure's departure from dp a / r at the free cell of the layer under the slab nearest each
// r along the length, through the pit's centre.
std::vector<double> pressureErrors(const FineRun& run, const FineBox& box, const std::vector<double>& radii) {
    std::vector<double> errors;
    const FineCells& c = run.cells;
    const int w = static_cast<int>(box.cavities[0].y / c.dy);  // the row just past the centre
    const double y = (w + 0.5) * c.dy - box.cavities[0].y;
    const double z = c.layers[0] / 2;
    for (double r : radii) {
        double best = 1e300, error = 0;
        for (int l = 0; l < c.nx; ++l) {
            const double x = (l + 0.5) * c.dx - box.cavities[0].x;
            const double at = std::sqrt(x * x + y * y + z * z);
            if (std::fabs(at - r * kRadius_cm) < best) {
                best = std::fabs(at - r * kRadius_cm);
                const double exact = kSuction_dyncm2 * kRadius_cm / at;
                const double p =
                    10.0 * run.top_Pa[static_cast<std::size_t>(l) + static_cast<std::size_t>(c.nx) * w];
                error = p / exact - 1;
            }
        }
        errors.push_back(error);
    }
    return errors;
}

int tryOne(int argc, char** argv) {
    double perRadius = 4, radii = 10, grading = 1, thickest = 1e9;
    CavityEdge edge = CavityEdge::BoundaryLinks;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--try" && i + 1 < argc) perRadius = std::atof(argv[++i]);
        if (a == "--domain" && i + 1 < argc) radii = std::atof(argv[++i]);
        if (a == "--grading" && i + 1 < argc) grading = std::atof(argv[++i]);
        if (a == "--thickest" && i + 1 < argc) thickest = std::atof(argv[++i]);
        if (a == "--staircase") edge = CavityEdge::Staircase;
    }
    FineBox box = hemisphereBox(radii, perRadius, edge);
    box.grading = grading;
    box.thickestLayer = thickest * box.cell_cm;
    const Timed t = solveTimed(box);
    const std::vector<double> e = pressureErrors(t.run, box, {2, 3, 4, 5});
    std::printf(
        "a/%g L=%ga %s g=%g: cells %.0f (%d x %d x %d) iters %d res %.1e  Q/Qexact %.6f open/held %.8f  "
        "p err 2a..5a %+.4f %+.4f %+.4f %+.4f  %.2f s %.0f MB\n",
        perRadius, radii, edge == CavityEdge::Staircase ? "stair" : "links", grading, t.run.cells.cells(),
        t.run.cells.nx, t.run.cells.ny, t.run.cells.nz(), t.run.iterations, t.run.relativeResidual,
        t.run.cavityFlow_cm3s / exactHemisphereFlow(), t.run.openFlow_cm3s / t.run.cavityFlow_cm3s, e[0],
        e[1], e[2], e[3], t.seconds, peakMegabytes());
    return 0;
}

}  // namespace

int tryCase(int argc, char** argv) {
    double cell = 10, grading = 1, thickest = 1e9;
    std::string which = "pit";
    CavityEdge edge = CavityEdge::BoundaryLinks;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--case" && i + 1 < argc) which = argv[++i];
        if (a == "--cell" && i + 1 < argc) cell = std::atof(argv[++i]);
        if (a == "--grading" && i + 1 < argc) grading = std::atof(argv[++i]);
        if (a == "--thickest" && i + 1 < argc) thickest = std::atof(argv[++i]);
        if (a == "--staircase") edge = CavityEdge::Staircase;
    }
    FineBox box =
        which == "pit" ? finePitBox(defaultPitInputs(), cell) : fineMatBox(defaultMatInputs({}), cell);
    box.edge = edge;
    box.grading = grading;
    box.thickestLayer = thickest * box.cell_cm;
    const Timed t = solveTimed(box);
    std::printf(
        "%s cell %g %s g=%g: cells %.0f (%d x %d x %d) iters %d res %.1e flow %.3f open %.3f eff %.3f "
        "held %d  %.2f s %.0f MB\n",
        which.c_str(), cell, edge == CavityEdge::Staircase ? "stair" : "links", grading, t.run.cells.cells(),
        t.run.cells.nx, t.run.cells.ny, t.run.cells.nz(), t.run.iterations, t.run.relativeResidual,
        t.run.cavityFlow_cm3s, t.run.openFlow_cm3s, t.run.efficiency, t.run.heldCells, t.seconds,
        peakMegabytes());
    return 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--try") == 0) return tryOne(argc, argv);
        if (std::strcmp(argv[i], "--case") == 0) return tryCase(argc, argv);
    }
    return 0;
}
