/*
 * Checks which inputs a mat run refuses, with which problem and for which mat. The inputs are
 * changed first, matGridOf then derives the grid, and matRunRefusal judges both against a cell
 * limit supplied by the caller. The refusals cover mat positions, vanishing or overflowing flows,
 * grid size, mats outside the inner cells and parallel mats that overlap. The default inputs run,
 * so each table case starts from them and changes only what it needs.
 */
#include "model/mat_run_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace radon {
namespace {

// High enough that the ordinary grids of the table never meet the cell limit.
constexpr double kPlentyOfCells = 1e9;

struct RefusalCase {
    const char* what;
    std::function<void(MatInputs&)> change;
    // Empty braces mean that the run is accepted. The second value is the number of the mat at
    // fault, left out when the problem concerns no single mat.
    MatRunRefusal expected;
};

TEST(MatRunCheck, InputsThatKeepTheRulesButCannotRun) {
    // With 48 cm cells a distance of 48 ft is 30.48, row 30, the last inner one, while 49 ft is
    // 31.12, row 31, the open side. A mat width of 400 cm leaves 50 / 800 x 30.48 = 1.9, cut to
    // one layer, which is too few; at 380 cm the depth of 2 passes, but the mat falls at 20 x
    // 30.48 / 380 = 1.6, row 1, on the side.
    const RefusalCase cases[] = {
        {"the defaults", [](MatInputs&) {}, {}},
        {"overpressure runs", [](MatInputs& in) { in.pressure = -400; }, {}},
        {"a mat position of 0",
         [](MatInputs& in) { in.matPosition[0] = 0; },
         {MatRunProblem::MatPosition, 1}},
        {"a mat position of 2",
         [](MatInputs& in) { in.matPosition[0] = 2; },
         {MatRunProblem::MatPosition, 1}},
        {"one mat ignores the second position", [](MatInputs& in) { in.matPosition[1] = 7; }, {}},
        {"the second of two mats at position 0",
         [](MatInputs& in) {
             // Mat 2 gets a usable length and distance, so that only its position can be at fault.
             in.matCount = 2;
             in.matPosition[1] = 0;
             in.matLength[1] = 25;
             in.matDistance[1] = 30;
         },
         {MatRunProblem::MatPosition, 2}},
        {"a count of 3 runs two mats",
         [](MatInputs& in) { in.matCount = 3; },
         {MatRunProblem::MatPosition, 2}},
        {"no pressure", [](MatInputs& in) { in.pressure = 0; }, {MatRunProblem::NoPressure}},
        {"no permeability", [](MatInputs& in) { in.permeability = 0; }, {MatRunProblem::NoPermeability}},
        {"a flow below the smallest number",
         [](MatInputs& in) {
             // The product 1E-60 is far below the smallest float, about 1.4E-45, and becomes zero
             // although neither factor is.
             in.pressure = 1E-30f;
             in.permeability = 1E-30f;
         },
         {MatRunProblem::NoFlow}},
        // Flows of a few digits below the normal numbers: the balance freezes and the run would
        // never stop.
        {"a flow below the normal numbers",
         [](MatInputs& in) {
             // Both values are normal floats by themselves; only their product is too small.
             in.pressure = 1E-35f;
             in.permeability = 1E-12f;
         },
         {MatRunProblem::NoFlow}},
        {"the smallest pressure of all",
         [](MatInputs& in) { in.pressure = 1.4E-45f; },
         {MatRunProblem::NoFlow}},
        {"a pressure below the normal numbers on the most permeable soil",
         [](MatInputs& in) {
             // 1E-40 already lies below the smallest normal float, about 1.18E-38, and a large
             // permeability does not lift the refusal.
             in.pressure = 1E-40f;
             in.permeability = 3;
         },
         {MatRunProblem::NoFlow}},
        {"a permeability of 1E30",
         [](MatInputs& in) { in.permeability = 1E30f; },
         {MatRunProblem::FlowTooLarge}},
        {"a permeability of 1E38",
         [](MatInputs& in) { in.permeability = 1E38f; },
         {MatRunProblem::FlowTooLarge}},
        {"a pressure of 2E38", [](MatInputs& in) { in.pressure = 2E38f; }, {MatRunProblem::FlowTooLarge}},
        {"the largest pressure",
         [](MatInputs& in) { in.pressure = 3.4028235E+38f; },
         {MatRunProblem::FlowTooLarge}},
        {"the largest overpressure",
         [](MatInputs& in) { in.pressure = -3.4028235E+38f; },
         {MatRunProblem::FlowTooLarge}},
        {"a mat as wide as a quarter of the slab",
         [](MatInputs& in) { in.matWidth = 380; },  // 50 ft / 2 / 380 cm x 30.48 = 2.005: the smallest depth
         {MatRunProblem::MatOutsideGrid, 1}},
        {"a grid one layer deep", [](MatInputs& in) { in.matWidth = 400; }, {MatRunProblem::GridTooSmall}},
        {"no mat width", [](MatInputs& in) { in.matWidth = 0; }, {MatRunProblem::GridTooLarge}},
        {"a negative mat width", [](MatInputs& in) { in.matWidth = -48; }, {MatRunProblem::GridTooSmall}},
        {"a slab 2 ft long", [](MatInputs& in) { in.slabLength = 2; }, {MatRunProblem::GridTooSmall}},
        {"a slab of 50000 ft",
         [](MatInputs& in) {
             // 50000 x 30.48 / 48 = 31750 cells a side, so a single layer already holds more than
             // the 1E9 cells allowed.
             in.slabLength = 50000;
             in.slabWidth = 50000;
         },
         {MatRunProblem::GridTooLarge}},
        {"a mat closer to the edge than a cell",
         [](MatInputs& in) {
             in.matWidth = 70;  // 2 ft = 60.96 cm: the mat lies on the open side j = 0
             in.matDistance[0] = 2;
         },
         {MatRunProblem::MatOutsideGrid, 1}},
        {"a mat beyond the slab",
         [](MatInputs& in) { in.matDistance[0] = 60; },
         {MatRunProblem::MatOutsideGrid, 1}},
        {"a mat in the last inner row", [](MatInputs& in) { in.matDistance[0] = 48; }, {}},
        {"a mat on the far side",
         [](MatInputs& in) { in.matDistance[0] = 49; },
         {MatRunProblem::MatOutsideGrid, 1}},
        {"a mat of negative length",
         [](MatInputs& in) { in.matLength[0] = -10; },
         {MatRunProblem::MatOutsideGrid, 1}},
        {"a transversal mat reaching into the open side j = 1 (3 ft from it)",
         [](MatInputs& in) {
             // 44 ft on 50 ft leaves 3 ft, and 3 x 30.48 / 48 = 1.905 is cut to cell 1, the open
             // side. The 43.7 ft case further down leaves 3.15 ft, or 2.0003 cells, and just
             // starts at cell 2.
             in.matPosition[0] = kTransversal;
             in.matLength[0] = 44;
         },
         {MatRunProblem::MatOutsideGrid, 1}},
        {"an axial mat reaching into the open end k = 1",
         [](MatInputs& in) { in.matLength[0] = 44; },
         {MatRunProblem::MatOutsideGrid, 1}},
        {"an axial mat clear of both ends", [](MatInputs& in) { in.matLength[0] = 43.7f; }, {}},
        {"two axial mats on the same cells",
         [](MatInputs& in) {
             in.matCount = 2;
             in.matPosition[1] = kAxial;
             in.matLength[1] = 10;
             // 20.1 x 30.48 / 48 = 12.76 is cut to row 12, where the first mat lies at 12.7. The
             // distances differ, but the cells are the same, and the second mat is named.
             in.matDistance[1] = 20.1f;
         },
         {MatRunProblem::MatsShareCells, 2}},
        {"two axial mats side by side",
         [](MatInputs& in) {
             in.matCount = 2;
             in.matPosition[1] = kAxial;
             in.matLength[1] = 25;
             // 21.6 ft is 13.7 cells, so row 13: parallel mats may touch as long as they share no
             // cell.
             in.matDistance[1] = 21.6f;  // the next row of cells
         },
         {}},
        {"an axial and a transversal mat crossing",
         [](MatInputs& in) {
             in.matCount = 2;
             in.matPosition[1] = kTransversal;
             in.matLength[1] = 25;
             // 25 ft puts this mat at k = 15, where it crosses the axial row j = 12. The shared
             // cell (12, 15) is accepted, unlike an overlap of parallel mats.
             in.matDistance[1] = 25;
         },
         {}},
        {"a transversal mat across the whole slab, from j = 0",
         [](MatInputs& in) {
             in.matPosition[0] = kTransversal;
             in.matLength[0] = 50;
         },
         {MatRunProblem::MatOutsideGrid, 1}},
        {"a second mat beyond the slab",
         [](MatInputs& in) {
             in.matCount = 2;
             in.matPosition[1] = kTransversal;
             in.matLength[1] = 25;
             // 70 ft is 44.45 cells, well past the 31 of the grid.
             in.matDistance[1] = 70;
         },
         {MatRunProblem::MatOutsideGrid, 2}},
    };
    for (const RefusalCase& c : cases) {
        MatInputs in = defaultMatInputs();
        c.change(in);
        // The grid is derived after the change, so inputs and grid always belong together.
        const MatRunRefusal refusal = matRunRefusal(in, matGridOf(in), kPlentyOfCells);
        EXPECT_EQ(refusal.problem, c.expected.problem) << c.what;
        EXPECT_EQ(refusal.mat, c.expected.mat) << c.what;
    }
}

TEST(MatRunCheck, TheMemoryLimitHasNoFixedCellCount) {
    MatInputs in = defaultMatInputs();
    in.slabLength = 60;
    in.slabWidth = 60;  // 19 x 38 x 38 = 27436 cells
    EXPECT_EQ(matRunRefusal(in, matGridOf(in), kPlentyOfCells).problem, MatRunProblem::None);
    // The limit is inclusive: exactly as many cells as allowed still run, and one fewer allowed
    // refuses.
    EXPECT_EQ(matRunRefusal(in, matGridOf(in), 27436).problem, MatRunProblem::None);
    EXPECT_EQ(matRunRefusal(in, matGridOf(in), 27435).problem, MatRunProblem::GridTooLarge);
}

TEST(MatRunCheck, CountsBeyondTheGridRecordAreRefused) {
    MatInputs in = defaultMatInputs();
    MatGrid grid = matGridOf(in);
    grid.nLength = 10000000;  // MATDIM.TMP would hold 1E+07 only approximately
    // 15 x 31 x 1E7 is about 4.7E9 cells, below the limit of 1E12, so the refusal comes from the
    // single count and not from the total.
    EXPECT_EQ(matRunRefusal(in, grid, 1e12).problem, MatRunProblem::GridTooLarge);
}

}  // namespace
}  // namespace radon
