// The checks ENTER makes at confirmation: what they refuse, that what they accept the mat
// program accepts and can run to its end, and the distances they offer.
#include "enter/entry_check.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "model/mat_grid.h"
#include "model/mat_model.h"
#include "model/mat_rule_text.h"
#include "model/mat_run_check.h"

namespace radon {
namespace {

// The cell budget for tests that are not about grid size, so a refusal in them has some other
// cause.
constexpr double kPlentyOfCells = 1e9;

// Starts from the defaults and makes the slab square, so a length leaves the same room for an
// axial and a transversal mat. Only mat 1 is filled in; a test with two mats has to set matCount
// and the entries at index 1 itself.
MatInputs oneMat(float slab, float matWidth, float position, float length, float distance) {
    MatInputs in = defaultMatInputs();
    in.slabLength = slab;
    in.slabWidth = slab;
    in.matWidth = matWidth;
    in.matPosition[0] = position;
    in.matLength[0] = length;
    in.matDistance[0] = distance;
    return in;
}

// Whether a run of the inputs stops within the given number of sweeps.
bool runStopsWithin(const MatInputs& in, int sweeps) {
    const MatGrid grid = matGridOf(in);
    PressureField field(static_cast<int>(grid.nDepth), static_cast<int>(grid.nWidth),
                        static_cast<int>(grid.nLength));
    int done = 0;
    MatRunWatcher watcher;
    // No sweep limit is passed to the solver, so the callback ends a long run by throwing through
    // it. With a limit of 3000, the first 3000 calls return and call 3001 throws.
    watcher.sweepDone = [&] {
        if (++done > sweeps) throw std::runtime_error("still running");
    };
    // False has two sources: a solver that returns an empty result, and an exception. The catch
    // takes any std::runtime_error, so one raised in the solver for another reason would also
    // count as not stopping.
    try {
        return in.matCount == 1 ? solveSingleMat(in, field, watcher).has_value()
                                : solveTwoMats(in, field, watcher).has_value();
    } catch (const std::runtime_error&) {
        return false;
    }
}

TEST(EntryCheck, TheDefaultsPass) {
    EXPECT_FALSE(entryProblem(defaultMatInputs(), kPlentyOfCells));
}

TEST(EntryCheck, TheSecondMatCountsOnlyWithTwoMats) {
    MatInputs in = defaultMatInputs();
    in.matPosition[1] = 0;  // neither axial nor transversal, no length
    EXPECT_FALSE(entryProblem(in, kPlentyOfCells));
    // Only the count changes between the two checks, so the refusal comes from mat 2 now being
    // looked at.
    in.matCount = 2;
    const std::optional<EntryProblem> problem = entryProblem(in, kPlentyOfCells);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, EntryField::Position2);
    EXPECT_EQ(problem->message, "Drainmat 2 position must be AXIAL or TRANSVERSAL");
}

TEST(EntryCheck, TheFirstProblemInTheOrderOfTheFieldsIsNamed) {
    MatInputs in = defaultMatInputs();
    in.matDistance[0] = 0;
    in.permeability = 0;
    in.matCount = 3;
    const struct {
        void (*mend)(MatInputs&);
        EntryField field;
        const char* message;
    } steps[] = {
        {[](MatInputs&) {}, EntryField::Permeability, "Permeability (cm2) must be from 1.0E-15 to 1.0E-03"},
        {[](MatInputs& m) { m.permeability = 6E-07f; }, EntryField::MatCount,
         "Number of drainmats must be 1 or 2"},
        {[](MatInputs& m) { m.matCount = 1; }, EntryField::Distance1,
         "Drainmat 1 distance from edge (ft) must be from 2 to 150"},
    };
    // The mends build up in the same inputs: the first changes nothing, and each later one removes
    // the fault just reported, which uncovers the next. The steps must therefore stay in the order
    // of the checks.
    for (const auto& step : steps) {
        step.mend(in);
        const std::optional<EntryProblem> problem = entryProblem(in, kPlentyOfCells);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->field, step.field);
        EXPECT_EQ(problem->message, step.message);
        EXPECT_LE(problem->message.size(), 75u);
    }
}

TEST(EntryCheck, AGridTooLargeForTheMemoryIsRefusedAtTheMatWidth) {
    const std::optional<EntryProblem> problem = entryProblem(defaultMatInputs(), 14414);  // defaults: 14,415
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, EntryField::MatWidth);
    EXPECT_EQ(problem->message, matRunRefusalText({MatRunProblem::GridTooLarge}));
    // The limit is inclusive: a budget equal to the cell count passes.
    EXPECT_FALSE(entryProblem(defaultMatInputs(), 14415));
}

TEST(EntryCheck, TheMatProgramsRuleExamplesOnA50FtSlab) {
    // Its rules pass a 44 ft axial mat, but at 48 cm its ends then reach into the end cells; with
    // 20 cm cells they do not.
    const struct {
        // A 44 ft mat centred on 50 ft leaves 3 ft, or 91.44 cm, at each end. That is less than
        // two 48 cm cells (96 cm) but more than two 20 cm cells (40 cm).
        MatInputs inputs;
        bool passes;
    } cases[] = {
        {oneMat(50, 48, kAxial, 44, 20), false},    {oneMat(50, 20, kAxial, 44, 20), true},
        {oneMat(50, 20, kAxial, 44.5f, 20), false}, {oneMat(50, 20, kAxial, 25, 2), true},
        {oneMat(50, 20, kAxial, 25, 1.9f), false},  {oneMat(50, 48, kAxial, 25, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mat width " << c.inputs.matWidth << ", length "
                                        << c.inputs.matLength[0] << ", distance " << c.inputs.matDistance[0]);
        EXPECT_EQ(!entryProblem(c.inputs, kPlentyOfCells), c.passes);
    }
    // At 10 ft and 30 ft the mats lie on separate lines of cells, so the length of the second is
    // what this case tries.
    MatInputs two = oneMat(50, 20, kAxial, 44, 10);
    two.matCount = 2;
    two.matPosition[1] = kAxial;
    two.matLength[1] = 45;
    two.matDistance[1] = 30;
    EXPECT_FALSE(entryProblem(two, kPlentyOfCells)) << "the second mat may leave 5 ft";
}

// Whatever ENTER lets through, the mat program takes without sending the user back.
TEST(EntryCheck, WhatPassesPassesTheMatProgramToo) {
    int passed = 0, refused = 0;
    // The loops try 5 x 4 x 2 x 5 x 8 = 1600 inputs. lengthShort is what the mat lacks of the slab
    // length: 0 makes it as long as the slab, and 9 on a 10 ft slab leaves a 1 ft mat.
    for (float slab : {10.0f, 10.5f, 23.3f, 50.0f, 150.0f})
        for (float matWidth : {20.0f, 33.3f, 48.0f, 60.0f})
            for (float position : {kAxial, kTransversal})
                for (float lengthShort : {0.0f, 3.0f, 6.3f, 6.0f, 9.0f})
                    for (float distance : {2.0f, 3.15f, 3.94f, 5.0f, 9.9f, 20.0f, 48.81f, 149.0f}) {
                        MatInputs in = oneMat(slab, matWidth, position, slab - lengthShort, distance);
                        // The width is 0.8 of the length but at least 10 ft: 50 gives 40, while
                        // 10.5 would give 8.4 and is raised to 10.
                        in.slabWidth = slab * 0.8f < 10 ? 10 : slab * 0.8f;
                        // Refused inputs are only counted, so ENTER may be stricter than the mat
                        // program without failing here.
                        if (entryProblem(in, kPlentyOfCells)) {
                            ++refused;
                            continue;
                        }
                        ++passed;
                        SCOPED_TRACE(testing::Message()
                                     << "slab " << in.slabLength << " x " << in.slabWidth << ", mat "
                                     << matWidth << " cm, position " << position << ", length "
                                     << in.matLength[0] << ", distance " << distance);
                        EXPECT_FALSE(matInputsBreakRules(in));
                        EXPECT_EQ(matRunRefusal(in, matGridOf(in), kPlentyOfCells), MatRunRefusal{});
                    }
    // Without these counts the test would succeed emptily if entryProblem refused everything,
    // since the checks in the loop would not be reached.
    EXPECT_GT(passed, 100);
    EXPECT_GT(refused, 100);
}

TEST(EntryCheck, AMatReachingIntoTheCellsOfAnOpenEndNeverStopsAndIsRefused) {
    // A 60 cm mat on a 12 ft slab: 6 ft long it ends in the end cells (k = 1), 2 ft long it does not.
    const MatInputs reaching = oneMat(12, 60, kAxial, 6, 4);
    const MatInputs clear = oneMat(12, 60, kAxial, 2, 4);
    // The 6 ft mat leaves 3 ft, or 91.44 cm, at each end; 91.44 / 60 is 1.52, which falls in the
    // cell with index 1.
    EXPECT_EQ(placeMat(reaching, 1, 60).kFirst, 1);
    EXPECT_FALSE(matInputsBreakRules(reaching));
    EXPECT_EQ(matRunRefusal(reaching, matGridOf(reaching), kPlentyOfCells),
              (MatRunRefusal{MatRunProblem::MatOutsideGrid, 1}));
    const std::optional<EntryProblem> problem = entryProblem(reaching, kPlentyOfCells);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, EntryField::Length1);
    EXPECT_EQ(problem->message, "Drainmat 1 length (ft) must be at most 4.12: ends clear of the edge cells");

    EXPECT_FALSE(entryProblem(clear, kPlentyOfCells));
    EXPECT_TRUE(runStopsWithin(clear, 3000));
    MatInputs longest = reaching;
    // The slab is 365.76 cm long. A mat of 4.12 ft (125.58 cm) leaves 120.09 cm at each end, just
    // over two 60 cm cells; one of 4.13 ft leaves 119.94 cm, just under.
    longest.matLength[0] = 4.12f;
    EXPECT_FALSE(entryProblem(longest, kPlentyOfCells));
    longest.matLength[0] = 4.13f;
    EXPECT_TRUE(entryProblem(longest, kPlentyOfCells));
}

TEST(EntryCheck, TwoMatsOnTheSameCellsNeverStopAndAreRefused) {
    // Two axial mats, both centred, on a 12 ft slab of 60 cm cells: at 4 ft and 4.5 ft from the
    // edge they lie on the same line of cells; at 6 ft they lie side by side; across each other
    // they share one cell.
    MatInputs in = oneMat(12, 60, kAxial, 2, 4);
    in.matCount = 2;
    in.matPosition[1] = kAxial;
    in.matLength[1] = 4;
    in.matDistance[1] = 4.5f;
    EXPECT_FALSE(matInputsBreakRules(in));
    EXPECT_EQ(matRunRefusal(in, matGridOf(in), kPlentyOfCells),
              (MatRunRefusal{MatRunProblem::MatsShareCells, 2}));
    EXPECT_FALSE(runStopsWithin(in, 3000)) << "why the program refuses it";
    const std::optional<EntryProblem> problem = entryProblem(in, kPlentyOfCells);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, EntryField::Distance2);
    EXPECT_EQ(problem->message, "Drainmat 2 distance from edge (ft) puts it on drainmat 1");

    for (float position : {kAxial, kTransversal}) {
        in.matPosition[1] = position;
        // 6 ft is 182.88 cm, past the cell boundary at 180 cm, so the axial mat moves to the next
        // line. The transversal one crosses mat 1, and a crossing is accepted.
        in.matDistance[1] = position == kAxial ? 6 : 5.5f;
        SCOPED_TRACE(position);
        EXPECT_FALSE(entryProblem(in, kPlentyOfCells));
        EXPECT_TRUE(runStopsWithin(in, 3000));
    }
}

TEST(EntryCheck, TheLongestMatsThatPassRunToTheirEnd) {
    for (float position : {kAxial, kTransversal}) {
        SCOPED_TRACE(position);
        // 43.7 ft leaves 3.15 ft, or 96.01 cm, at each end, just over two 48 cm cells.
        const MatInputs in = oneMat(50, 48, position, 43.7f, 20);
        EXPECT_FALSE(entryProblem(in, kPlentyOfCells));
        EXPECT_TRUE(runStopsWithin(in, 3000));
    }
}

TEST(EntryCheck, TheDistanceSpanIsExactToTheHundredth) {
    const struct {
        // The expected bounds fit whole cells, rounded inward to a hundredth. For 48 cm cells on
        // 50 ft (1524 cm), two cells are 96 cm or 3.1496 ft, giving 3.15; the 31 cells that fit
        // are 1488 cm or 48.819 ft, giving 48.81. For 20 cm cells two cells are only 1.31 ft, so 2
        // ft decides.
        MatInputs inputs;
        float low, high;
    } cases[] = {
        {oneMat(50, 48, kAxial, 25, 20), 3.15f, 48.81f},
        {oneMat(50, 20, kAxial, 25, 20), 2, 49.86f},  // the 2 ft rule is the nearer bound
        {oneMat(10, 60, kTransversal, 2, 4), 3.94f, 9.84f},
        {oneMat(150, 60, kAxial, 25, 20), 3.94f, 149.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slab " << c.inputs.slabLength << ", mat " << c.inputs.matWidth);
        const std::optional<DistanceSpan> span = matDistanceSpan(c.inputs, 1);
        ASSERT_TRUE(span);
        EXPECT_EQ(span->low, c.low);
        EXPECT_EQ(span->high, c.high);
        // Both bounds pass, and a hundredth beyond either does not.
        MatInputs at = c.inputs;
        for (float distance : {span->low, span->high}) {
            at.matDistance[0] = distance;
            EXPECT_FALSE(entryProblem(at, kPlentyOfCells)) << distance;
        }
        for (float distance : {span->low - 0.01f, span->high + 0.01f}) {
            at.matDistance[0] = distance;
            EXPECT_TRUE(entryProblem(at, kPlentyOfCells)) << distance;
        }
    }
}

}  // namespace
}  // namespace radon
