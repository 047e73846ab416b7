// The building on the fine grid against exact solutions: layers in series, the laminar gap law, a
// footprint's cut-out far from the pits, a mirrored footprint, and a slab closed all round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/fine_cases.h"
#include "model/fine_grid.h"
#include "model/units.h"

namespace radon {
namespace {

constexpr double kMu = 0.00018;

FineRun solved(const FineBox& box) {
    FineControls controls;
    controls.relativeResidual = 1e-11;
    std::optional<FineRun> run = solveFineBox(box, controls);
    EXPECT_TRUE(run && run->converged);
    return run ? *run : FineRun{};
}

// A mat over the whole of a 100 x 60 cm slab, sides closed, bottom open, 90 cm deep: the flow is
// one-dimensional and the cells carry the series law Q = A dp / sum(t / (k_v / mu)) exactly.
TEST(BuildingGrid, LayersInSeriesGiveTheOneDimensionalLaw) {
    struct Case {
        double cell, thickness, kTop, ratio;
        int cells;
    };
    const Case cases[] = {{30, 10, 1e-5, 1, 0},
                          {30, 10, 1e-5, 1, 3},
                          {7, 25, 1e-9, 1, 0},
                          {11, 10, 1e-5, 20, 2},
                          {4.3, 33, 1e-6, 0.5, 0}};
    for (const Case& c : cases) {
        FineBox box;
        box.length_cm = 100, box.width_cm = 60, box.depth_cm = 90;
        box.cell_cm = c.cell;
        box.mobility = 1e-8 / kMu;
        box.openSides = false;
        FineCavity mat;
        mat.shape = FineCavity::Shape::TopRectangle;
        mat.x0 = 0, mat.x1 = box.length_cm, mat.y0 = 0, mat.y1 = box.width_cm;
        mat.pressure_dyncm2 = -1000;
        box.cavities = {mat};
        FineLayer top;
        top.thickness_cm = c.thickness;
        top.horizontalMobility = c.kTop / kMu;
        top.verticalMobility = top.horizontalMobility / c.ratio;
        top.cells = c.cells;
        box.building.layers = {top};
        const FineRun run = solved(box);
        const double resistance =
            c.thickness / top.verticalMobility + (box.depth_cm - c.thickness) / box.mobility;
        const double exact = box.length_cm * box.width_cm * mat.pressure_dyncm2 / resistance;
        const std::string name = "cell " + std::to_string(c.cell) + " layer " + std::to_string(c.thickness);
        EXPECT_NEAR(run.cavityFlow_cm3s / exact, 1, 1e-8) << name;
        EXPECT_NEAR(run.bottomFlow_cm3s / exact, 1, 1e-8) << name;
        EXPECT_EQ(run.surfaceFlow_cm3s, 0) << name;
        EXPECT_EQ(run.sidesFlow_cm3s, 0) << name;
        // The layer is cells of its own: the first layer of cells ends at its bottom.
        const int count = c.cells > 0 ? c.cells : static_cast<int>(std::ceil(c.thickness / c.cell));
        double sum = 0;
        for (int d = 0; d < count; ++d) sum += run.cells.layers[static_cast<std::size_t>(d)];
        EXPECT_NEAR(sum, c.thickness, 1e-9) << name;
    }
}

FineBox pitBox(double cell) {
    PitInputs inputs = defaultPitInputs();  // 50 x 50 ft, a 46 cm pit at the middle, 400 Pa
    return finePitBox(inputs, cell);
}

// A crack across the pit's own cells: the room's air goes straight into the held cavity, as the
// laminar gap law says, q = w^3 dp L / (12 mu t), and the soil's field does not change.
TEST(BuildingGrid, ACrackIntoAHeldCellFollowsTheLaminarGapLaw) {
    const double mu = static_cast<double>(kAirViscosity);  // the models' 0.00018 as a float holds it
    EXPECT_NEAR(gapConductance(1, 10) / (0.1 * 0.1 * 0.1 / (12 * 0.00018 * 10)), 1, 1e-7);
    const struct {
        double width_mm, thickness_cm, room_Pa, length_cm;
    } cases[] = {{1, 10, 0, 40}, {0.5, 15, -5, 30}, {2, 8, 3, 20}};
    const FineRun sealed = solved(pitBox(20));
    for (const auto& c : cases) {
        BuildingInputs b;
        b.slabThickness_cm = c.thickness_cm;
        b.roomPressure_pa = c.room_Pa;
        const double x = 25 * kCmPerFootExact, y = 25 * kCmPerFootExact;
        b.cracks.push_back({(x - c.length_cm / 2) / kCmPerFootExact, y / kCmPerFootExact,
                            (x + c.length_cm / 2) / kCmPerFootExact, y / kCmPerFootExact, c.width_mm});
        FineBox box = pitBox(20);
        ASSERT_EQ(applyBuilding(b, box), "");
        const FineRun run = solved(box);
        const double w = c.width_mm / 10, dp = -4000 - 10 * c.room_Pa;
        const double exact = w * w * w * dp * c.length_cm / (12 * mu * c.thickness_cm);
        EXPECT_NEAR(run.crackFlow_cm3s / exact, 1, 1e-12);
        EXPECT_NEAR((run.cavityFlow_cm3s - sealed.cavityFlow_cm3s) / exact, 1, 1e-9);
        EXPECT_NEAR(run.openFlow_cm3s / sealed.openFlow_cm3s, 1, 1e-9);
    }
}

// A 40 x 20 ft slab with a 46 cm pit near one end; the footprint cuts a 10 x 10 ft corner away at
// the other end.
FineBox endPitBox(double cell, bool mirrored) {
    PitInputs inputs = defaultPitInputs();
    inputs.slabLength = 40, inputs.slabWidth = 20;
    inputs.suctionX[0] = mirrored ? 35 : 5, inputs.suctionY[0] = 10;
    return finePitBox(inputs, cell);
}

std::vector<BuildingPoint> cutCorner(bool mirrored) {
    std::vector<BuildingPoint> corners{{0, 0}, {40, 0}, {40, 10}, {30, 10}, {30, 20}, {0, 20}};
    if (mirrored)
        for (BuildingPoint& p : corners) p.x_ft = 40 - p.x_ft;
    return corners;
}

TEST(BuildingGrid, ACutOutFarFromThePitsKeepsTheRectanglesFlow) {
    const FineRun rectangle = solved(endPitBox(20, false));
    for (const bool ground : {true, false}) {
        BuildingInputs b;
        b.footprint = cutCorner(false);
        b.beyondIsGround = ground;
        FineBox box = endPitBox(20, false);
        ASSERT_EQ(applyBuilding(b, box), "");
        const FineRun l = solved(box);
        EXPECT_NEAR(l.cavityFlow_cm3s / rectangle.cavityFlow_cm3s, 1, 1e-3) << ground;
        EXPECT_NE(l.cavityFlow_cm3s, rectangle.cavityFlow_cm3s) << ground;
        // The cut-out is no slab: a quarter of the far half is left out of the efficiency's area.
        const auto slab = std::count(l.columns.begin(), l.columns.end(), 1);
        EXPECT_NEAR(static_cast<double>(slab) / static_cast<double>(l.columns.size()), 0.875, 0.01);
        if (ground) {
            EXPECT_LT(l.surfaceFlow_cm3s, 0);
        }
    }
}

// The cut-out's wall at y = 10 ft lies on a face between cells on 30 rows, through the cells'
// centres on 29: the outline is moved to the nearest face, so the gap along it is kept either way.
TEST(BuildingGrid, AWallThroughCellCentresKeepsItsGap) {
    double gaps[2] = {0, 0};
    int rows[2] = {0, 0};
    const double cells[2] = {20, 20.9};
    for (int i = 0; i < 2; ++i) {
        BuildingInputs b;
        b.footprint = cutCorner(false);
        b.perimeterGap_mm = 1;
        b.walls = {2, 3};  // the cut-out's two walls, at x = 30 ft and y = 10 ft
        b.footingDepth_cm = 20;
        FineBox box = endPitBox(cells[i], false);
        ASSERT_EQ(applyBuilding(b, box), "");
        const FineRun run = solved(box);
        gaps[i] = run.gapFlow_cm3s;
        rows[i] = run.cells.ny;
    }
    EXPECT_EQ(rows[0], 30);
    EXPECT_EQ(rows[1], 29);
    EXPECT_LT(gaps[0], 0);
    EXPECT_NEAR(gaps[1] / gaps[0], 1, 0.1);
}

TEST(BuildingGrid, AMirroredFootprintGivesTheMirroredField) {
    FineRun runs[2];
    for (const bool mirrored : {false, true}) {
        BuildingInputs b;
        b.footprint = cutCorner(mirrored);
        b.footingDepth_cm = 30;
        b.perimeterGap_mm = 1;
        b.walls = {5, 0};  // the walls at x = 0 (at x = 40 mirrored) and at y = 0
        b.layers.push_back({10, 1e-6, 2, 0});
        b.margin_ft = 3;
        FineBox box = endPitBox(20, mirrored);
        ASSERT_EQ(applyBuilding(b, box), "");
        runs[mirrored ? 1 : 0] = solved(box);
    }
    const FineRun &a = runs[0], &m = runs[1];
    ASSERT_EQ(a.cells.nx, m.cells.nx);
    ASSERT_EQ(a.cells.ny, m.cells.ny);
    EXPECT_NEAR(m.cavityFlow_cm3s / a.cavityFlow_cm3s, 1, 1e-8);
    EXPECT_NEAR(m.gapFlow_cm3s / a.gapFlow_cm3s, 1, 1e-8);
    EXPECT_LT(a.gapFlow_cm3s, 0);
    EXPECT_EQ(m.efficiency, a.efficiency);
    double largest = 0, worst = 0;
    for (int w = 0; w < a.cells.ny; ++w)
        for (int l = 0; l < a.cells.nx; ++l) {
            const double here = a.top_Pa[static_cast<std::size_t>(l + a.cells.nx * w)];
            const double there = m.top_Pa[static_cast<std::size_t>(a.cells.nx - 1 - l + a.cells.nx * w)];
            largest = std::max(largest, std::fabs(here));
            worst = std::max(worst, std::fabs(here - there));
        }
    EXPECT_LT(worst, 1e-6 * largest);
}

// A footing down to the closed bottom, closed sides: the soil under the slab is shut off from the
// outdoor air, so every cm3 the pit draws is room air through the perimeter gap, and a footing
// inside that cuts the slab in two leaves the far half's gap drawing nothing but through the
// footing's open depth.
TEST(BuildingGrid, AClosedFootingLeavesOnlyRoomAir) {
    for (const double beam : {0.0, 60.0}) {
        BuildingInputs b;
        b.margin_ft = 2;
        b.depth_ft = 3;
        b.bottomOpen = false;
        b.footingDepth_cm = 3 * kCmPerFootExact;
        b.perimeterGap_mm = 2;
        b.roomPressure_pa = -3;
        if (beam > 0) b.footings.push_back({20, 0, 20, 20, beam});
        FineBox box = endPitBox(20, false);
        box.depth_cm = 3 * kCmPerFootExact;
        ASSERT_EQ(applyBuilding(b, box), "");
        const FineRun run = solved(box);
        EXPECT_NEAR(run.gapFlow_cm3s / run.cavityFlow_cm3s, 1, 1e-7) << beam;
        EXPECT_NEAR(run.surfaceFlow_cm3s / run.cavityFlow_cm3s, 0, 1e-7) << beam;
        EXPECT_EQ(run.bottomFlow_cm3s, 0);
        // Ground beyond the footing stays at the outdoors' pressure; the slab's at or below the room's.
        const std::size_t corner = 0;
        EXPECT_NEAR(run.top_Pa[corner], 0, 1e-6);
        if (beam > 0) {
            // The far end, behind the grade beam, draws less suction than the same place without it.
            BuildingInputs open = b;
            open.footings.clear();
            FineBox openBox = endPitBox(20, false);
            openBox.depth_cm = box.depth_cm;
            ASSERT_EQ(applyBuilding(open, openBox), "");
            const FineRun without = solved(openBox);
            const std::size_t far =
                static_cast<std::size_t>(run.cells.nx - run.cells.marginX - 2) +
                static_cast<std::size_t>(run.cells.nx) * static_cast<std::size_t>(run.cells.ny / 2);
            EXPECT_GT(run.top_Pa[far], without.top_Pa[far]);
        }
    }
}

TEST(BuildingGrid, ProblemsNameTheField) {
    const struct {
        BuildingInputs b;
        std::string problem;
    } cases[] = {
        {[] {
             BuildingInputs b;
             b.layers.push_back({800, 1e-5, 1, 0});
             return b;
         }(),
         "soil.layers: 800 cm thick, not within the modelled depth of 762 cm (ground.depth_ft)"},
        {[] {
             BuildingInputs b;
             b.layers.push_back({10, 0, 1, 0});
             return b;
         }(),
         "soil.layers[0].permeability_cm2: give a permeability above 0"},
        {[] {
             BuildingInputs b;
             b.footprint = {{0, 0}, {50, 0}, {50, 50}, {10, 40}};
             return b;
         }(),
         "footprint[3]: a side runs along x or along y, from the corner before"},
        {[] {
             BuildingInputs b;
             b.footprint = {{0, 0}, {20, 0}, {20, 50}, {0, 50}};
             return b;
         }(),
         "pits[0]: not within the footprint"},
        {[] {
             BuildingInputs b;
             b.perimeterGap_mm = 1;
             b.walls = {4};
             return b;
         }(),
         "leaks.walls[0]: the footprint has walls 0 to 3"},
        {[] {
             BuildingInputs b;
             b.footings.push_back({0, 0, 10, 10, 30});
             return b;
         }(),
         "footings[0]: a footing runs along x or along y"},
    };
    for (const auto& c : cases) {
        FineBox box = pitBox(20);
        EXPECT_EQ(applyBuilding(c.b, box), c.problem);
    }
}

}  // namespace
}  // namespace radon
