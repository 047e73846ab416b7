// The fine grid against exact solutions, and the refinement of the default cases: started by hand
// (see README.md); one run prints the tables the README keeps.
//
//   grid_bench [--only speed|column|hemisphere|cases|grading] [--quick] [--big]
//   grid_bench --try RADIUS_OVER_CELL --domain RADII [--staircase] [--grading G --thickest CELLS]

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/fine_cases.h"
#include "model/fine_grid.h"
#include "model/grid_refinement.h"
#include "model/mat_grid.h"
#include "model/mat_inputs.h"
#include "model/mat_model.h"
#include "model/pit_grid.h"
#include "model/pit_inputs.h"
#include "model/pit_model.h"

using namespace radon;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius_cm = 46;              // a: the default pit's radius
// The viscosity is in g/(cm s), so lengths in cm and pressures in dyn/cm2 give flows in cm3/s.
constexpr double kMobility = 1e-7 / 0.00018;   // k / mu for a soil of 1e-7 cm2
// Negative because suction lies below the room's pressure; the flows that follow from it are
// negative too. Ten dyn/cm2 make a pascal, so this is 249.0889 Pa.
constexpr double kSuction_dyncm2 = -2490.889;  // 1 in. w.c.

double exactHemisphereFlow() {
    return 2 * kPi * kRadius_cm * kMobility * kSuction_dyncm2;
}

// The highest resident memory of the process so far, which does not go down again: a small grid
// solved after a large one still shows the large one's figure. Linux gives ru_maxrss in kilobytes,
// hence the division.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

struct Timed {
    FineRun run;
    double seconds = 0;
};

// The time covers the whole of solveFineBox. When that returns nothing, run stays a
// default-constructed FineRun and only the time is filled in.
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
    // For radii 10 and perRadius 4, half is 460 cm, the box 920 x 920 x 460 cm and the cell 11.5
    // cm. The cell goes 40 times into half, so the pit's centre falls on a face between cells and
    // not inside one.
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
    // The row's offset from the pit's centre, half a cell when the centre lies on a cell face. It
    // and the depth z of the layer's middle both count in the distance below, so the cell is not
    // treated as if it lay on the axis.
    const double y = (w + 0.5) * c.dy - box.cavities[0].y;
    const double z = c.layers[0] / 2;
    for (double r : radii) {
        double best = 1e300, error = 0;
        for (int l = 0; l < c.nx; ++l) {
            const double x = (l + 0.5) * c.dx - box.cavities[0].x;
            const double at = std::sqrt(x * x + y * y + z * z);
            // The line runs through the pit, so two cells, one on each side, can be equally near;
            // the strict comparison keeps the first.
            if (std::fabs(at - r * kRadius_cm) < best) {
                best = std::fabs(at - r * kRadius_cm);
                // Taken at the chosen cell's own distance and not at r, so a cell that lies a
                // little off r adds no error of its own.
                const double exact = kSuction_dyncm2 * kRadius_cm / at;
                // The factor 10 turns Pa into the dyn/cm2 of the exact pressure. The index along
                // the length runs fastest in top_Pa.
                const double p =
                    10.0 * run.top_Pa[static_cast<std::size_t>(l) + static_cast<std::size_t>(c.nx) * w];
                error = p / exact - 1;
            }
        }
        errors.push_back(error);
    }
    return errors;
}

// Solves one hemisphere box chosen on the command line and prints it as one line. perRadius counts
// cells to a radius, so a larger figure is a finer grid. The defaults give layers that do not grow
// and, at 1e9 cells, in effect no limit to their thickness.
int tryOne(int argc, char** argv) {
    double perRadius = 4, radii = 10, grading = 1, thickest = 1e9;
    CavityEdge edge = CavityEdge::BoundaryLinks;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // ++i steps over the value while a still holds the option's name, so the tests that follow
        // in this turn do not take the value for an option.
        if (a == "--try" && i + 1 < argc) perRadius = std::atof(argv[++i]);
        if (a == "--domain" && i + 1 < argc) radii = std::atof(argv[++i]);
        if (a == "--grading" && i + 1 < argc) grading = std::atof(argv[++i]);
        if (a == "--thickest" && i + 1 < argc) thickest = std::atof(argv[++i]);
        if (a == "--staircase") edge = CavityEdge::Staircase;
    }
    FineBox box = hemisphereBox(radii, perRadius, edge);
    box.grading = grading;
    // The limit is typed in cells and the box wants cm, so this has to wait until the box has its
    // cell size.
    box.thickestLayer = thickest * box.cell_cm;
    const Timed t = solveTimed(box);
    // The line printed below reads e[0] to e[3] and labels them 2a to 5a, so this list and that
    // text must change together.
    const std::vector<double> e = pressureErrors(t.run, box, {2, 3, 4, 5});
    // Q/Qexact compares a finite box with unbounded soil, so finer cells alone do not bring it to
    // 1; a larger --domain is needed as well.
    std::printf(
        "a/%g L=%ga %s g=%g: cells %.0f (%d x %d x %d) iters %d res %.1e  Q/Qexact %.6f open/held %.8f  "
        "p err 2a..5a %+.4f %+.4f %+.4f %+.4f  %.2f s %.0f MB\n",
        perRadius, radii, edge == CavityEdge::Staircase ? "stair" : "links", grading, t.run.cells.cells(),
        t.run.cells.nx, t.run.cells.ny, t.run.cells.nz(), t.run.iterations, t.run.relativeResidual,
        t.run.cavityFlow_cm3s / exactHemisphereFlow(), t.run.openFlow_cm3s / t.run.cavityFlow_cm3s, e[0],
        e[1], e[2], e[3], t.seconds, peakMegabytes());
    return 0;
}

// The counterpart of tryOne for the default cases. The cell is given in cm here, so a larger
// figure is a coarser grid. Only "pit" selects the pit; another word after --case gives the mat.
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

// The models' own answer (the interactive program's figure, one tenth of the physical flow, so
// times 10) for the default cases.
double modelPitFlow_cm3s() {
    PressureField field;
    const PitGrid grid = setUpPitGrid(defaultPitInputs());
    // The field must have the grid's size before initialisePitField fills it, and must be filled
    // before the run starts from it.
    field = PressureField(grid.depthCells, grid.widthCells, grid.lengthCells);
    initialisePitField(field, grid);
    return 10.0 * runPitModel(field, grid)->flowOut;
}

double modelMatFlow_cm3s() {
    const MatInputs inputs = defaultMatInputs();
    // Serves only to size the field; solveSingleMat is given the inputs and not this grid.
    const MatGrid grid = matGridOf(inputs);
    PressureField field(static_cast<int>(grid.nDepth), static_cast<int>(grid.nWidth),
                        static_cast<int>(grid.nLength));
    return 10.0 * solveSingleMat(inputs, field)->flowOut;
}

const char* edgeName(CavityEdge edge) {
    return edge == CavityEdge::Staircase ? "staircase" : "boundary links";
}

// Writes the value with a fixed number of decimals and puts commas in from the right, starting at
// the decimal point. For 1234567.8 with one decimal, end goes from 7 to 4 and then to 1, giving
// "1,234,567.8".
std::string thousands(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    const std::size_t point = s.find('.');
    std::size_t end = point == std::string::npos ? s.size() : point;
    // Keeps the sign out of the count of digits: "-399.963" stays as it is, where counting from 0
    // would give "-,399.963".
    const std::size_t first = s[0] == '-' ? 1 : 0;
    while (end > first + 3) {
        end -= 3;
        s.insert(end, ",");
    }
    return s;
}

// Flow on the grids of a hemisphere's boxes, over cell sizes a/n and box sizes; cells kept to
// what a quiet machine holds.
void hemisphereTables(double largestCells) {
    const double exact = exactHemisphereFlow();
    std::printf("\n## Hemispherical cavity under a sealed plane: Q / (2 pi a (k/mu) dp)\n\n");
    std::printf(
        "a = %g cm, k = 1e-7 cm2, mu = 0.00018 g/(cm s), dp = %g dyn/cm2 (1 in. w.c.): exact Q = %s cm3/s. "
        "The box is 2L x 2L x L deep, the pit in the middle of its top.\n",
        kRadius_cm, kSuction_dyncm2, thousands(exact, 3).c_str());
    for (CavityEdge edge : {CavityEdge::BoundaryLinks, CavityEdge::Staircase}) {
        std::printf(
            "\n%s:\n\n| box L | cell a/2 | a/4 | a/8 | a/16 | observed order | extrapolated to a zero cell "
            "|\n"
            "|---|---|---|---|---|---|---|\n",
            edgeName(edge));
        std::vector<std::vector<double>> rows;
        for (double radii : {10.0, 20.0, 40.0}) {
            std::vector<double> row;
            std::printf("| %ga |", radii);
            for (double n : {2.0, 4.0, 8.0, 16.0}) {
                const FineBox box = hemisphereBox(radii, n, edge);
                // With layers as thick as the cells a box has 4 (radii x n)^3 cells. At radii x n
                // = 160 that is 16,384,000, just inside a limit of 1.7e7, so the 10a box then
                // keeps all four columns, the 20a box three and the 40a box two.
                if (fineCellsOf(box).cells() > largestCells) {
                    std::printf(" - |");
                    continue;
                }
                const Timed t = solveTimed(box);
                // The sizes go from coarse to fine, so a grid over the limit is missing at the end
                // of the row and not in its middle. Entry 0 is therefore a/2 and entry 1 is a/4,
                // which the comparison of boxes below relies on.
                row.push_back(t.run.cavityFlow_cm3s / exact);
                std::printf(" %.5f (%s cells) |", row.back(), thousands(t.run.cells.cells(), 0).c_str());
                // Shows each figure as soon as its solve ends, also when the output goes to a file
                // or a pipe.
                std::fflush(stdout);
            }
            // The three finest grids, coarse to fine, each cell half the one before. A row of
            // three or fewer is taken whole.
            const std::vector<double> lastThree(row.size() > 3 ? row.end() - 3 : row.begin(), row.end());
            const Refined r = refineToZeroCell(lastThree);
            if (r.observed)
                std::printf(" %.2f | %.5f |\n", r.order, r.value);
            else if (lastThree.size() < 3)
                std::printf(" - (two grids) | - |\n");
            else
                std::printf(" none (not converging one way) | - |\n");
            rows.push_back(row);
        }
        // The box: the flow rises by about a / L over the half-space's. At a/2 and a/4 all three
        // boxes were run: Richardson in 1/L (first, then second order).
        for (std::size_t column : {0u, 1u}) {
            // For the same cell the 40a box has the most cells and is the first to go over the
            // limit, so the length of its row decides whether this size can be compared.
            if (rows[2].size() <= column) continue;
            const double q10 = rows[0][column], q20 = rows[1][column], q40 = rows[2][column];
            // Take flows of 1 + 0.1 s + 0.01 s^2 with s = 1, 1/2 and 1/4 for the three boxes:
            // 1.11, 1.0525 and 1.025625. This step cancels the term in 1/L and gives 0.995 and
            // 0.99875; the next cancels the term in 1/L^2 and gives (3.995 - 0.995) / 3 = 1.
            const double first20 = 2 * q20 - q10, first40 = 2 * q40 - q20;
            const double unbounded = (4 * first40 - first20) / 3;
            // The zero-cell value comes from the 10a box, which has the longest row, and needs
            // three flows there. The effect of the box at this column's cell size, unbounded -
            // q10, is then added to it, which takes the errors of cell and box to be independent
            // of each other.
            const Refined cell =
                refineToZeroCell({rows[0][rows[0].size() - 3], rows[0][rows[0].size() - 2], rows[0].back()});
            std::printf(
                "\nAt cell a/%d the box's rise (10a, 20a, 40a): %+.5f, %+.5f, %+.5f over the unbounded box's "
                "%.5f "
                "(ratio of successive rises %.2f; 2 for a rise as 1/L). Extrapolated to a zero cell (10a) "
                "and "
                "an unbounded box: Q / exact = %.5f (%+.2f %%).\n",
                column == 0 ? 2 : 4, q10 - unbounded, q20 - unbounded, q40 - unbounded, unbounded,
                (q10 - q20) / (q20 - q40), cell.value - q10 + unbounded,
                100 * (cell.value - q10 + unbounded - 1));
        }
    }
    // Pressures at 2a to 5a on the finest grid of the two largest boxes.
    std::printf(
        "\nPressure along the slab's underside through the pit, p / (dp a / r) - 1, at the cell nearest "
        "r:\n\n"
        "| grid | 2a | 3a | 4a | 5a |\n|---|---|---|---|---|\n");
    const std::vector<double> radii = {2, 3, 4, 5};
    for (double n : {2.0, 4.0}) {
        const FineBox near = hemisphereBox(20, n, CavityEdge::BoundaryLinks);
        const FineBox far = hemisphereBox(40, n, CavityEdge::BoundaryLinks);
        // The far box is twice the near one in each direction and has the most cells, so the limit
        // is tested on it alone.
        if (fineCellsOf(far).cells() > largestCells) continue;
        // Both boxes have the same cell size and the pit's centre on a cell face, so the nearest
        // cells lie at matching distances and the two lists can be combined entry by entry.
        const std::vector<double> en = pressureErrors(solveTimed(near).run, near, radii);
        const std::vector<double> ef = pressureErrors(solveTimed(far).run, far, radii);
        std::printf("| a/%g, box 20a |", n);
        for (double e : en) std::printf(" %+.2f %% |", 100 * e);
        std::printf("\n| a/%g, box 40a |", n);
        for (double e : ef) std::printf(" %+.2f %% |", 100 * e);
        std::printf("\n| a/%g, boxes 20a and 40a, extrapolated as 1/L |", n);
        // An error that goes as 1/L halves when the box doubles, so twice the far box's less the
        // near box's cancels it: 4 % and 2 % would leave 0 %.
        for (std::size_t i = 0; i < ef.size(); ++i) std::printf(" %+.2f %% |", 100 * (2 * ef[i] - en[i]));
        std::printf("\n");
    }
}

// Closed sides and a held rectangle over the whole top leave only vertical flow, so Darcy's law
// gives the answer for any cell size: 100 x 60 x 5.556e-4 x -2490.9 / 90, about -92.3 cm3/s. The
// printed error then measures the layers and the solver, with no part from the shape of a pit.
void columnTable() {
    std::printf(
        "\n## Column between two held pressures: Q / (A (k/mu) dp / L) - 1\n\n| cell | layers | relative "
        "error |\n|---|---|---|\n");
    for (double grading : {1.0, 1.2}) {
        for (double cell : {30.0, 9.0, 2.7}) {
            FineBox box;
            box.length_cm = 100, box.width_cm = 60, box.depth_cm = 90;
            // At a growth of 1.2 a layer would pass four cells after eight steps (1.2^8 = 4.3),
            // where the limit holds it. At 1.0 the layers do not grow and the limit has no effect.
            box.cell_cm = cell, box.grading = grading, box.thickestLayer = 4 * cell;
            box.mobility = kMobility;
            box.openSides = false;
            FineCavity mat;
            mat.shape = FineCavity::Shape::TopRectangle;
            mat.x1 = box.length_cm, mat.y1 = box.width_cm;
            mat.pressure_dyncm2 = kSuction_dyncm2;
            box.cavities = {mat};
            const Timed t = solveTimed(box);
            const double exact = box.length_cm * box.width_cm * kMobility * kSuction_dyncm2 / box.depth_cm;
            std::printf("| %g cm | %d, %s | %.1e |\n", cell, t.run.cells.nz(),
                        grading == 1 ? "alike" : "growing by 1.2", t.run.cavityFlow_cm3s / exact - 1);
        }
    }
}

// Each vector has one entry per grid, in the order in which caseTable solved them.
struct Refinement {
    std::vector<double> cells, flows, efficiencies;
};

// Solves the box that boxOf makes for each cell size and prints a row for each. With
// withRefinement, cells must hold at least three sizes, coarse to fine, because the last three are
// found by stepping back from the end; the calls that ask for it halve the cell each time.
// modelFlow is passed with the sign of the suction and turned only in the text.
void caseTable(const char* name, const std::function<FineBox(double)>& boxOf,
               const std::vector<double>& cells, double modelFlow, double modelCell, CavityEdge edge,
               bool withRefinement) {
    std::printf(
        "\n%s, %s:\n\n| cell | cells | iterations | flow, cm3/s | efficiency | s | peak MB "
        "|\n|---|---|---|---|---|---|---|\n",
        name, edgeName(edge));
    Refinement r;
    for (double cell : cells) {
        FineBox box = boxOf(cell);
        box.edge = edge;
        const Timed t = solveTimed(box);
        std::printf("| %g cm | %s | %d | %s | %.2f %% | %.2f | %.0f |\n", cell,
                    thousands(t.run.cells.cells(), 0).c_str(), t.run.iterations,
                    thousands(-t.run.cavityFlow_cm3s, 1).c_str(), t.run.efficiency, t.seconds,
                    peakMegabytes());
        std::fflush(stdout);
        r.cells.push_back(cell);
        // Made positive here, so that the extrapolated flow has the same sign as the printed ones
        // and as the model's flow it is compared with.
        r.flows.push_back(-t.run.cavityFlow_cm3s);
        r.efficiencies.push_back(t.run.efficiency);
    }
    if (!withRefinement) return;
    const std::vector<double> flows(r.flows.end() - 3, r.flows.end());
    const std::vector<double> efficiencies(r.efficiencies.end() - 3, r.efficiencies.end());
    const Refined flow = refineToZeroCell(flows), efficiency = refineToZeroCell(efficiencies);
    std::printf(
        "\nFrom the last three: flow %s cm3/s extrapolated (order %.2f%s, the finest grid's share %.2f %%), "
        "efficiency %.2f %% (order %.2f%s, share %.2f %%). The models' own grid (%.2f cm cells): %s cm3/s, "
        "%.1f %% of the extrapolated flow.\n",
        thousands(flow.value, 0).c_str(), flow.order, flow.observed ? " observed" : " assumed",
        100 * flow.gridShare, efficiency.value, efficiency.order,
        efficiency.observed ? " observed" : " assumed", 100 * efficiency.gridShare, modelCell,
        thousands(-modelFlow, 1).c_str(), 100 * -modelFlow / flow.value);
}

void defaultCases(bool big) {
    const PitInputs pit = defaultPitInputs();
    const double pitCell = setUpPitGrid(pit).cellSize;
    std::printf("\n## The default cases on the fine grid\n");
    const auto pitBox = [&](double cell) { return finePitBox(pit, cell); };
    // Each cell is half the one before, as the extrapolation needs. With the extra sixteenth the
    // last three become a quarter, an eighth and a sixteenth, so the extrapolated figures then
    // rest on other grids than without it.
    std::vector<double> pitCells = {pitCell / 2, pitCell / 4, pitCell / 8};
    if (big) pitCells.push_back(pitCell / 16);
    caseTable("Default pit (50 ft x 50 ft, 46 cm pit, 400 Pa)", pitBox, pitCells, modelPitFlow_cm3s(),
              pitCell, CavityEdge::BoundaryLinks, true);
    // These sizes do not halve from one to the next, so the table is printed without an
    // extrapolation.
    caseTable("Default pit", pitBox, {25.8, 17.2, 12.9, 10.3, 8.6, 6.4}, modelPitFlow_cm3s(), pitCell,
              CavityEdge::Staircase, false);
    const MatInputs mat = defaultMatInputs();
    const auto matBox = [&](double cell) { return fineMatBox(mat, cell); };
    // Even fractions of the 48 cm mat, which put 2, 4 and 8 cells across its width, and 16 with
    // the 3 cm cell.
    std::vector<double> matCells = {24, 12, 6};
    if (big) matCells.push_back(3);
    caseTable("Default mat (50 ft x 50 ft, 48 cm mat 25 ft long at 20 ft, 400 Pa)", matBox, matCells,
              modelMatFlow_cm3s(), mat.matWidth, CavityEdge::BoundaryLinks, true);
    caseTable("Default mat", matBox, {24, 12, 6}, modelMatFlow_cm3s(), mat.matWidth, CavityEdge::Staircase,
              false);
}

// Layers that grow with depth against layers all alike, on the default pit.
void gradingTable() {
    std::printf(
        "\n## Layers growing with depth, default pit\n\n| cell | layers | cells | flow, cm3/s | iterations | "
        "s | peak MB |\n|---|---|---|---|---|---|---|\n");
    struct Layers {
        const char* name;
        double grading, thickest;
    };
    // The limit is in cells, so "alike" is a growth of 1 held at one cell. At 1.1 a layer reaches
    // four cells after 15 steps (1.1^15 = 4.2) and eight after 22; at 1.2 it reaches eight after
    // 12.
    for (const Layers& layers :
         {Layers{"alike", 1, 1}, Layers{"x1.1, at most 4 cells", 1.1, 4},
          Layers{"x1.1, at most 8 cells", 1.1, 8}, Layers{"x1.2, at most 8 cells", 1.2, 8}}) {
        for (double cell : {12.9, 6.45, 5.0}) {
            FineBox box = finePitBox(defaultPitInputs(), cell);
            box.grading = layers.grading;
            // Scaled by the cell, so that each layering keeps its proportions at all three sizes.
            box.thickestLayer = layers.thickest * cell;
            const Timed t = solveTimed(box);
            std::printf("| %g cm | %s (%d) | %s | %s | %d | %.2f | %.0f |\n", cell, layers.name,
                        t.run.cells.nz(), thousands(t.run.cells.cells(), 0).c_str(),
                        thousands(-t.run.cavityFlow_cm3s, 1).c_str(), t.run.iterations, t.seconds,
                        peakMegabytes());
            std::fflush(stdout);
        }
    }
}

// One speed case, run in a process of its own so that its peak memory is its own.
int speedCase(const std::string& which) {
    FineBox box;
    std::string name;
    // Any word but "pit" runs the mat; speedTable passes only these two.
    if (which == "pit") {
        box = finePitBox(defaultPitInputs(), 5);
        name = "default pit, 5 cm cells";
    } else {
        MatInputs mat = defaultMatInputs();
        // Changes the default mat's case into a larger slab with a narrower, longer mat. The name
        // below repeats these figures by hand, so both must be changed together.
        mat.slabLength = mat.slabWidth = 100;
        mat.matWidth = 30;
        mat.matLength[0] = 50;
        mat.matDistance[0] = 40;
        box = fineMatBox(mat, 10);
        name = "mat, 100 ft x 100 ft, 30 cm mat 50 ft long at 40 ft, 10 cm cells";
    }
    const Timed t = solveTimed(box);
    // Prints a bare table row, because the heading was already printed by the process that started
    // this one. Its columns must match the heading in speedTable.
    std::printf("| %s | %s | %d | %s | %.2f %% | %.2f | %.0f |\n", name.c_str(),
                thousands(t.run.cells.cells(), 0).c_str(), t.run.iterations,
                thousands(-t.run.cavityFlow_cm3s, 1).c_str(), t.run.efficiency, t.seconds, peakMegabytes());
    return 0;
}

void speedTable(const char* self) {
    std::printf(
        "\n## Speed (each case in a process of its own; the solve, set-up included)\n\n"
        "| case | cells | iterations | flow, cm3/s | efficiency | s | peak MB "
        "|\n|---|---|---|---|---|---|---|\n");
    // The child writes to the same output by itself. Without this flush a heading still in this
    // process's buffer would come out after the child's row when the output is a file or a pipe.
    std::fflush(stdout);
    for (const char* which : {"pit", "mat"}) {
        // The quotes keep a path with spaces together as one word for the shell.
        const std::string command = std::string("'") + self + "' --speed " + which;
        // A result other than 0 covers both a child that could not be started and one that ended
        // with an error; the table goes on with the next case.
        if (std::system(command.c_str()) != 0) std::printf("| %s | failed |\n", which);
        std::fflush(stdout);
    }
}

}  // namespace

// Prints the tables in a fixed order, all of them or the one named by --only; a name that matches
// none prints nothing. --try, --case and --speed each take over the run as soon as they are met.
// The first two read the arguments again from the start, so their options may stand on either side
// of them; --speed is how speedTable starts its child processes.
int main(int argc, char** argv) {
    std::string only;
    bool big = false, quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--try") return tryOne(argc, argv);
        if (a == "--case") return tryCase(argc, argv);
        if (a == "--speed" && i + 1 < argc) return speedCase(argv[i + 1]);
        if (a == "--only" && i + 1 < argc) only = argv[++i];
        if (a == "--big") big = true;
        if (a == "--quick") quick = true;
    }
    const auto wanted = [&](const char* part) { return only.empty() || only == part; };
    if (wanted("speed")) speedTable(argv[0]);
    if (wanted("column")) columnTable();
    // The quick limit leaves out the grids of 16,384,000 cells but keeps those of 2,048,000. A
    // limit below that would leave the 10a box without the three grids that hemisphereTables
    // needs.
    if (wanted("hemisphere")) hemisphereTables(quick ? 3e6 : 1.7e7);
    if (wanted("cases")) defaultCases(big);
    if (wanted("grading")) gradingTable();
    return 0;
}
