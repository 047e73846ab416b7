#include "model/fine_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/fine_cases.h"

namespace radon {
namespace {

constexpr double kPi = 3.14159265358979323846;

FineRun solved(const FineBox& box) {
    FineControls controls;
    controls.relativeResidual = 1e-10;
    std::optional<FineRun> run = solveFineBox(box, controls);
    EXPECT_TRUE(run && run->converged);
    return run ? *run : FineRun{};
}

// A column of soil under a mat that covers the whole slab, closed at the sides and open at the
// bottom: one-dimensional flow, which the cells carry exactly whatever their sizes.
TEST(FineGrid, ColumnBetweenTwoHeldPressuresIsExactAtAnyCellSize) {
    struct Case {
        double cell, grading, thickest;
        CavityEdge edge;
    };
    const Case cases[] = {{30, 1, 1, CavityEdge::BoundaryLinks},    {7, 1, 1, CavityEdge::BoundaryLinks},
                          {4.3, 1.3, 3, CavityEdge::BoundaryLinks}, {11, 1.1, 10, CavityEdge::BoundaryLinks},
                          {7, 1, 1, CavityEdge::Staircase},         {4.3, 1.3, 3, CavityEdge::Staircase}};
    for (const Case& c : cases) {
        FineBox box;
        box.length_cm = 100, box.width_cm = 60, box.depth_cm = 90;
        box.cell_cm = c.cell, box.grading = c.grading, box.thickestLayer = c.thickest * c.cell;
        box.mobility = 1e-7 / 0.00018;
        box.openSides = false;
        box.edge = c.edge;
        FineCavity mat;
        mat.shape = FineCavity::Shape::TopRectangle;
        mat.x0 = 0, mat.x1 = box.length_cm, mat.y0 = 0, mat.y1 = box.width_cm;
        mat.pressure_dyncm2 = -1000;
        box.cavities = {mat};
        const FineRun run = solved(box);
        // With boundary links the mat is the slab's underside; as a staircase its cells are held
        // and the soil starts at their centres.
        const double top = run.cells.layers[0] / 2;
        const double length = c.edge == CavityEdge::BoundaryLinks ? box.depth_cm : box.depth_cm - top;
        const double exact = box.length_cm * box.width_cm * box.mobility * mat.pressure_dyncm2 / length;
        const std::string name = "cell " + std::to_string(c.cell) + " grading " + std::to_string(c.grading);
        EXPECT_NEAR(run.cavityFlow_cm3s / exact, 1, 1e-8) << name;
        EXPECT_NEAR(run.openFlow_cm3s / exact, 1, 1e-8) << name;
        const double topPressure = c.edge == CavityEdge::BoundaryLinks
                                       ? mat.pressure_dyncm2 * (box.depth_cm - top) / box.depth_cm
                                       : mat.pressure_dyncm2;
        EXPECT_NEAR(run.top_Pa[0] * 10, topPressure, 1e-3) << name;
        EXPECT_NEAR(run.top_Pa.back() * 10, topPressure, 1e-3) << name;
    }
}

FineBox hemisphereBox(double radii, double perRadius, double a = 20) {
    FineBox box;
    box.length_cm = box.width_cm = 2 * radii * a;
    box.depth_cm = radii * a;
    box.cell_cm = a / perRadius;
    box.mobility = 1e-7 / 0.00018;
    FineCavity pit;
    pit.x = pit.y = radii * a;
    pit.radius = a;
    pit.pressure_dyncm2 = -1000;
    box.cavities = {pit};
    return box;
}

// Q = 2 pi a (k / mu) dp under a sealed plane in a half-space: second order in the cell, first
// in the box's inverse size, and both extrapolations land on it.
TEST(FineGrid, HemisphericalCavityConvergesToTheExactFlow) {
    const FineBox shape = hemisphereBox(10, 2);
    const double exact = 2 * kPi * 20 * shape.mobility * -1000;
    std::vector<double> byCell;
    for (double perRadius : {2, 4, 8})
        byCell.push_back(solved(hemisphereBox(10, perRadius)).cavityFlow_cm3s / exact);
    const double order = std::log2((byCell[1] - byCell[0]) / (byCell[2] - byCell[1]));
    EXPECT_GT(order, 1.8);
    EXPECT_LT(order, 2.3);
    const double noCell = byCell[2] + (byCell[2] - byCell[1]) / (std::pow(2, order) - 1);

    std::vector<double> byBox;
    for (double radii : {10, 20, 40})
        byBox.push_back(solved(hemisphereBox(radii, 2)).cavityFlow_cm3s / exact);
    // The open boundary raises the flow by about a / L: the box twice the size, half the rise.
    EXPECT_NEAR((byBox[0] - byBox[1]) / (byBox[1] - byBox[2]), 2, 0.2);
    const double first = 2 * byBox[1] - byBox[0], second = 2 * byBox[2] - byBox[1];
    const double noBoundary = (4 * second - first) / 3;
    EXPECT_NEAR(noCell + noBoundary - byBox[0], 1, 0.01);
}

// p(r) = dp a / r: with the box's own offset taken out by its size, as the flow's is.
TEST(FineGrid, HemisphericalCavityPressureFollowsOneOverR) {
    const FineRun near = solved(hemisphereBox(20, 2));
    const FineRun far = solved(hemisphereBox(40, 2));
    const auto along = [](const FineRun& run, const FineBox& box, double r, double& exact) {
        const FineCells& c = run.cells;
        const int w = static_cast<int>(box.cavities[0].y / c.dy);
        const double y = (w + 0.5) * c.dy - box.cavities[0].y, z = c.layers[0] / 2;
        const int l = static_cast<int>((box.cavities[0].x + r) / c.dx);
        const double x = (l + 0.5) * c.dx - box.cavities[0].x;
        exact = -1000 * box.cavities[0].radius / std::sqrt(x * x + y * y + z * z);
        return 10.0 * run.top_Pa[static_cast<std::size_t>(l + c.nx * w)];
    };
    for (double radii : {2, 3, 4, 5}) {
        double exactNear = 0, exactFar = 0;
        const double pNear = along(near, hemisphereBox(20, 2), radii * 20, exactNear);
        const double pFar = along(far, hemisphereBox(40, 2), radii * 20, exactFar);
        ASSERT_DOUBLE_EQ(exactNear, exactFar);
        EXPECT_NEAR((2 * pFar - pNear) / exactFar, 1, 0.02) << radii << " radii";
        EXPECT_GT(pFar / exactFar, pNear / exactNear) << "the larger box is nearer the half-space";
    }
}

// With boundary links the flow follows the cavity's size as it moves through the cells; a
// staircase holds the same flow until a centre falls inside, then jumps.
TEST(FineGrid, BoundaryLinksFollowTheCavitySmoothly) {
    const auto flowAt = [](double radius, CavityEdge edge) {
        FineBox box = hemisphereBox(6, 2, 40);
        box.cell_cm = 16;
        box.cavities[0].radius = radius;
        box.edge = edge;
        return solved(box).cavityFlow_cm3s;
    };
    std::vector<double> links, stairs;
    for (double r = 36; r <= 46; r += 2) {
        links.push_back(flowAt(r, CavityEdge::BoundaryLinks));
        stairs.push_back(flowAt(r, CavityEdge::Staircase));
    }
    int flatSteps = 0;
    for (std::size_t i = 1; i < links.size(); ++i) {
        const double rise = links[i] / links[i - 1] - 1;
        const double radiusRise = 2.0 / (36 + 2.0 * (i - 1));
        EXPECT_GT(rise, 0.4 * radiusRise) << i;
        EXPECT_LT(rise, 2.0 * radiusRise) << i;
        if (stairs[i] == stairs[i - 1]) ++flatSteps;
    }
    EXPECT_GT(flatSteps, 0) << "the staircase was expected to miss some of the growth";
}

// The layers start at the asked cell, grow by the grading up to the thickest allowed, and end
// at the depth.
TEST(FineGrid, LayersGrowWithDepthAndEndAtIt) {
    struct Case {
        double cell, grading, thickest;
    };
    for (const Case& c : {Case{5, 1, 1}, Case{5, 1.1, 4}, Case{6.45, 1.2, 8}, Case{100, 1.5, 2}}) {
        FineBox box;
        box.length_cm = 1524, box.width_cm = 1000, box.depth_cm = 762;
        box.cell_cm = c.cell, box.grading = c.grading, box.thickestLayer = c.thickest * c.cell;
        const FineCells cells = fineCellsOf(box);
        double sum = 0;
        for (double t : cells.layers) sum += t;
        EXPECT_NEAR(sum, box.depth_cm, 1e-9);
        EXPECT_NEAR(cells.dx * cells.nx, box.length_cm, 1e-9);
        EXPECT_NEAR(cells.dy * cells.ny, box.width_cm, 1e-9);
        const double scale = cells.layers[0] / c.cell;
        EXPECT_NEAR(scale, 1, c.grading == 1 ? 0.01 : 0.2);
        for (std::size_t i = 1; i < cells.layers.size(); ++i) {
            EXPECT_GE(cells.layers[i], cells.layers[i - 1] * (1 - 1e-12));
            EXPECT_LE(cells.layers[i], cells.layers[i - 1] * c.grading * (1 + 1e-12));
            EXPECT_LE(cells.layers[i], c.thickest * c.cell * scale * (1 + 1e-12));
        }
    }
}

// The default pit and mat: the flow into the held regions is the flow in through the open faces,
// and the models' pressures and permeability arrive in physical units.
TEST(FineGrid, ModelCasesBalanceInPhysicalUnits) {
    const FineBox pit = finePitBox(defaultPitInputs(), 20);
    ASSERT_EQ(pit.cavities.size(), 1u);
    EXPECT_DOUBLE_EQ(pit.cavities[0].pressure_dyncm2, -4000);
    EXPECT_DOUBLE_EQ(pit.mobility, static_cast<double>(6E-07f) / static_cast<double>(0.00018f));
    EXPECT_DOUBLE_EQ(pit.cavities[0].x, 25 * 30.48);
    EXPECT_DOUBLE_EQ(pit.depth_cm, 25 * 30.48);
    const FineBox mat = fineMatBox(defaultMatInputs(), 16);
    ASSERT_EQ(mat.cavities.size(), 1u);
    EXPECT_DOUBLE_EQ(mat.cavities[0].y1 - mat.cavities[0].y0, 48);
    EXPECT_DOUBLE_EQ(mat.cavities[0].x0, 12.5 * 30.48);
    EXPECT_DOUBLE_EQ(mat.cavities[0].x1, 37.5 * 30.48);
    MatInputs across = defaultMatInputs();
    across.matPosition[0] = kTransversal;
    const FineBox transversal = fineMatBox(across, 16);
    EXPECT_DOUBLE_EQ(transversal.cavities[0].x0, 20 * 30.48 - 24);
    EXPECT_DOUBLE_EQ(transversal.cavities[0].y0, 12.5 * 30.48);
    EXPECT_DOUBLE_EQ(transversal.cavities[0].y1, 37.5 * 30.48);
    for (const FineBox& box : {pit, mat}) {
        const FineRun run = solved(box);
        EXPECT_LT(run.cavityFlow_cm3s, 0);
        EXPECT_NEAR(run.openFlow_cm3s / run.cavityFlow_cm3s, 1, 1e-7);
        EXPECT_GT(run.efficiency, 50);
        EXPECT_LT(run.efficiency, 100);
    }
    // The pit's held cells keep its suction in the layer under the slab.
    const FineRun run = solved(pit);
    const FineCells& c = run.cells;
    const int l = static_cast<int>(pit.cavities[0].x / c.dx), w = static_cast<int>(pit.cavities[0].y / c.dy);
    EXPECT_FLOAT_EQ(run.top_Pa[static_cast<std::size_t>(l + c.nx * w)], -400);
}

TEST(FineGrid, CasesTheFineGridCannotHoldAreNamed) {
    PitInputs twoPits = defaultPitInputs();
    twoPits.suctionCount = 2;
    twoPits.suctionX[1] = 27, twoPits.suctionY[1] = 25, twoPits.appliedPressure[1] = 400;
    PitInputs noSuction = defaultPitInputs();
    noSuction.appliedPressure[0] = 0;
    PitInputs nearEdge = defaultPitInputs();
    nearEdge.suctionX[0] = 1.5;
    struct PitCase {
        PitInputs inputs;
        double cell;
        std::string problem;
    };
    const PitCase pits[] = {
        {defaultPitInputs(), 20, ""},
        {defaultPitInputs(), 52, "cell 52 cm is not finer than the pit model's own 51.5659 cm"},
        {defaultPitInputs(), 0, "cell 0 cm is not finer than the pit model's own 51.5659 cm"},
        {defaultPitInputs(), 50, "cell 50 cm is larger than the pit radius 46 cm"},
        {nearEdge, 10, "pit 1 reaches within a cell of the slab's edge"},
        {twoPits, 10, "pits 1 and 2 overlap"},
        {noSuction, 10, "a suction of 0 Pa at every pit moves no air"},
    };
    for (const PitCase& c : pits) EXPECT_EQ(finePitProblem(c.inputs, c.cell), c.problem) << c.cell;
    MatInputs nearSide = defaultMatInputs();
    nearSide.matDistance[0] = 0.5;
    EXPECT_EQ(fineMatProblem(defaultMatInputs(), 12), "");
    EXPECT_EQ(fineMatProblem(defaultMatInputs(), 48),
              "cell 48 cm is not finer than the mat model's own 48 cm (the mat width)");
    EXPECT_EQ(fineMatProblem(nearSide, 12), "mat 1 reaches within a cell of the slab's edge");
    MatInputs noFlow = defaultMatInputs();
    noFlow.permeability = 0;
    EXPECT_EQ(fineMatProblem(noFlow, 12), "a permeability of 0 cm2 lets nothing flow");
    noFlow = defaultMatInputs();
    noFlow.pressure = 0;
    EXPECT_EQ(fineMatProblem(noFlow, 12), "a suction of 0 Pa moves no air");
}

// Two held regions of each kind, on a box of a few thousand cells. Each region's flow is what its
// own links carry: the two add up to the total, twin regions placed symmetrically share the total
// equally, and the soil's symmetric links make the response reciprocal (region 1 at a unit
// pressure draws into region 2 what region 2 at it draws into region 1).
TEST(FineGrid, EachHeldRegionHasItsOwnFlow) {
    struct Case {
        const char* name;
        FineCavity::Shape shape;
        CavityEdge edge;
    };
    const Case cases[] = {
        {"pits, boundary links", FineCavity::Shape::Hemisphere, CavityEdge::BoundaryLinks},
        {"pits, staircase", FineCavity::Shape::Hemisphere, CavityEdge::Staircase},
        {"mats, boundary links", FineCavity::Shape::TopRectangle, CavityEdge::BoundaryLinks},
        {"mats, staircase", FineCavity::Shape::TopRectangle, CavityEdge::Staircase}};
    for (const Case& c : cases) {
        FineBox box;
        box.length_cm = 400, box.width_cm = 200, box.depth_cm = 100, box.cell_cm = 10;
        box.mobility = 1e-7 / 0.00018;
        box.edge = c.edge;
        FineCavity one, two;
        one.shape = two.shape = c.shape;
        one.x = 120, two.x = 280, one.y = two.y = 100, one.radius = two.radius = 25;
        one.x0 = 80, one.x1 = 160, two.x0 = 240, two.x1 = 320;
        one.y0 = two.y0 = 70, one.y1 = two.y1 = 130;
        one.pressure_dyncm2 = two.pressure_dyncm2 = -1000;
        box.cavities = {one, two};
        const FineRun both = solved(box);
        ASSERT_EQ(both.eachCavityFlow_cm3s.size(), 2u) << c.name;
        EXPECT_LT(both.cavityFlow_cm3s, 0) << c.name;
        EXPECT_NEAR((both.eachCavityFlow_cm3s[0] + both.eachCavityFlow_cm3s[1]) / both.cavityFlow_cm3s, 1,
                    1e-12)
            << c.name;
        EXPECT_NEAR(both.eachCavityFlow_cm3s[0] / both.eachCavityFlow_cm3s[1], 1, 1e-7) << c.name;

        box.cavities[1].pressure_dyncm2 = 0;
        const FineRun first = solved(box);
        box.cavities[0].pressure_dyncm2 = 0, box.cavities[1].pressure_dyncm2 = -1000;
        const FineRun second = solved(box);
        for (const FineRun* run : {&first, &second})
            EXPECT_NEAR((run->eachCavityFlow_cm3s[0] + run->eachCavityFlow_cm3s[1]) / run->cavityFlow_cm3s, 1,
                        1e-12)
                << c.name;
        // The region held at 0 among the suction gives air back to the soil.
        EXPECT_LT(first.eachCavityFlow_cm3s[0], 0) << c.name;
        EXPECT_GT(first.eachCavityFlow_cm3s[1], 0) << c.name;
        EXPECT_NEAR(first.eachCavityFlow_cm3s[1] / second.eachCavityFlow_cm3s[0], 1, 1e-6) << c.name;
        // Linear in the held pressures: the two alone add up to both at once.
        EXPECT_NEAR(
            (first.eachCavityFlow_cm3s[0] + second.eachCavityFlow_cm3s[0]) / both.eachCavityFlow_cm3s[0], 1,
            1e-6)
            << c.name;
    }
}

}  // namespace
}  // namespace radon
