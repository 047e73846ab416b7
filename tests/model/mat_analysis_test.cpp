// The one mat analysis: the order of its steps, what it refuses at each, and that the run is the
// model's own.
#include "model/mat_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/mat_run_check.h"
#include "tests/model/earlier_field.h"

namespace radon {
namespace {

using testing::earlierField;
using testing::isEarlierField;

// A memory limit far above the 15 x 31 x 31 = 14415 cells of the default grid, for tests in which
// that grid must not be refused for its size.
constexpr double kPlentyOfCells = 1e9;

// A grid record that gives back the counts it is told to, and logs every step of the analysis.
struct ScriptedGrid : MatGridStore {
    // Logs the call even when it is told to fail, so a test can see how far the analysis came.
    bool writeGrid() override {
        log.push_back("write");
        return writes;
    }
    std::optional<MatGridCounts> readGrid() override {
        log.push_back("read");
        return counts;
    }
    // False makes the writing fail; empty counts below make the reading fail. The two can be set
    // separately.
    bool writes = true;
    std::optional<MatGridCounts> counts = MatGridCounts{15, 31, 31};  // those of the defaults
    // Also handed to loggingWatch, so that the steps of the record and of the run stand in one
    // list in the order they happened.
    std::vector<std::string> log;
};

// The callbacks keep a reference to the log, which therefore has to outlive the watch.
MatAnalysisWatch loggingWatch(std::vector<std::string>& log) {
    MatAnalysisWatch watch;
    watch.runStarting = [&log](const PressureField& field) {
        log.push_back("run on " + std::to_string(field.depth()) + " x " + std::to_string(field.width()) +
                      " x " + std::to_string(field.length()));
    };
    watch.run.passStarted = [&log](const FlowSummary&) {
        // Many passes become one entry, which keeps the expected log independent of the number of
        // sweeps. Reading back() needs a log that is not empty; the entry of runStarting comes
        // before the first pass.
        if (log.back() != "pass") log.push_back("pass");
    };
    return watch;
}

TEST(MatAnalysis, TheGridRecordIsWrittenAndReadBackBeforeTheFieldIsSizedFromIt) {
    ScriptedGrid grid;
    grid.counts = MatGridCounts{16, 31, 31};  // one layer more than the inputs give: the record counts
    PressureField field;
    const MatAnalysis analysis =
        analyseMats(defaultMatInputs(), grid, field, kPlentyOfCells, loggingWatch(grid.log));
    EXPECT_EQ(analysis.end, MatAnalysisEnd::Solved);
    ASSERT_TRUE(analysis.summary);
    // The run is on 16 layers although the inputs give 15, so the sizes can only have come from
    // the counts read back.
    EXPECT_EQ(grid.log, (std::vector<std::string>{"write", "read", "run on 16 x 31 x 31", "pass"}));
    EXPECT_EQ(field.depth(), 16);
}

TEST(MatAnalysis, InputsRefusedOnTheirOwnGridNeverReachTheGridRecord) {
    MatInputs noLength = defaultMatInputs();
    // Index 0 is the mat that the expected rule names as 1, since the rules count mats from one.
    noLength.matLength[0] = 0;
    MatInputs noPressure = defaultMatInputs();
    noPressure.pressure = 0;
    // Plain default inputs: what refuses them is the limit of 14414 cells in the table, one fewer
    // than their grid has.
    MatInputs tooManyCells = defaultMatInputs();
    const struct {
        const char* what;
        MatInputs inputs;
        double maxCells;
        MatAnalysisEnd end;
        BrokenMatRule rule;
        MatRunRefusal refusal;
    } cases[] = {
        {"a broken rule", noLength, kPlentyOfCells, MatAnalysisEnd::RulesBroken, {1, MatRule::HasLength}, {}},
        {"no pressure", noPressure, kPlentyOfCells, MatAnalysisEnd::Refused, {}, {MatRunProblem::NoPressure}},
        {"more cells than the memory holds",
         tooManyCells,
         14414,
         MatAnalysisEnd::Refused,
         {},
         {MatRunProblem::GridTooLarge}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGrid grid;
        PressureField field = earlierField();
        const MatAnalysis analysis = analyseMats(c.inputs, grid, field, c.maxCells, loggingWatch(grid.log));
        EXPECT_EQ(analysis.end, c.end);
        EXPECT_EQ(analysis.rule, c.rule);
        EXPECT_EQ(analysis.refusal, c.refusal);
        EXPECT_FALSE(analysis.summary);
        // The message is evaluated only when the check fails, and then the log has a first entry
        // to show.
        EXPECT_TRUE(grid.log.empty()) << grid.log.front();
        // A refusal must come before the field is sized, so the result of the previous analysis
        // stays as it was.
        EXPECT_TRUE(isEarlierField(field));
    }
}

TEST(MatAnalysis, CountsReadBackAreHeldToTheRunChecksAsWell) {
    // The inputs are good in these cases; the counts given back are not. With 2 cells across, both
    // are open edges and none is left to solve. With a length of 23 the mat's last cell would fall
    // on the open edge.
    const struct {
        const char* what;
        std::optional<MatGridCounts> counts;
        MatRunRefusal refusal;
    } cases[] = {
        {"too few cells across", MatGridCounts{15, 2, 31}, {MatRunProblem::GridTooSmall}},
        {"too short for the mat (its last cell is 23)",
         MatGridCounts{15, 31, 23},
         {MatRunProblem::MatOutsideGrid, 1}},
        {"more than the record holds exactly",
         MatGridCounts{15, 31, 10000000},
         {MatRunProblem::GridTooLarge}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGrid grid;
        grid.counts = c.counts;
        PressureField field = earlierField();
        const MatAnalysis analysis =
            analyseMats(defaultMatInputs(), grid, field, kPlentyOfCells, loggingWatch(grid.log));
        EXPECT_EQ(analysis.end, MatAnalysisEnd::Refused);
        EXPECT_EQ(analysis.refusal, c.refusal);
        // The log ends with the reading: the run was never announced.
        EXPECT_EQ(grid.log, (std::vector<std::string>{"write", "read"}));
        EXPECT_TRUE(isEarlierField(field));
    }
}

TEST(MatAnalysis, AGridRecordNotStoredOrNotReadEndsTheAnalysis) {
    ScriptedGrid unwritten;
    unwritten.writes = false;
    ScriptedGrid unread;
    unread.counts = std::nullopt;
    const struct {
        // A pointer, so that the case and the watch below write to and read from the same record.
        ScriptedGrid* grid;
        MatAnalysisEnd end;
        std::vector<std::string> log;
    } cases[] = {
        {&unwritten, MatAnalysisEnd::GridNotWritten, {"write"}},
        {&unread, MatAnalysisEnd::GridNotRead, {"write", "read"}},
    };
    for (const auto& c : cases) {
        PressureField field = earlierField();
        const MatAnalysis analysis =
            analyseMats(defaultMatInputs(), *c.grid, field, kPlentyOfCells, loggingWatch(c.grid->log));
        EXPECT_EQ(analysis.end, c.end);
        // After a failed write nothing is read, and after a failed read no run starts.
        EXPECT_EQ(c.grid->log, c.log);
        EXPECT_TRUE(isEarlierField(field));
    }
}

TEST(MatAnalysis, MemoryThatCannotBeHadRefusesTheGridAsTooLarge) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer ends the program on an allocation it cannot make, before "
                    "std::bad_alloc";
#endif
    // Counts the record holds exactly and the run checks pass when the memory is taken to be
    // boundless, but whose field (some 10^15 cells) no computer gives.
    ScriptedGrid grid;
    grid.counts = MatGridCounts{9999999, 9999999, 31};
    PressureField field = earlierField();
    // A limit of 1e300 lets the counts through the check on memory, so the refusal has to come
    // from the failed allocation itself.
    const MatAnalysis analysis = analyseMats(defaultMatInputs(), grid, field, 1e300, loggingWatch(grid.log));
    EXPECT_EQ(analysis.end, MatAnalysisEnd::Refused);
    EXPECT_EQ(analysis.refusal, (MatRunRefusal{MatRunProblem::GridTooLarge}));
    EXPECT_EQ(grid.log, (std::vector<std::string>{"write", "read"}));
    // Unlike the other refusals, this one comes when the sizing has already begun, so the field
    // ends up empty.
    EXPECT_EQ(field.cellCount(), 0u) << "the earlier field is given back, not kept";
}

TEST(MatAnalysis, ACountOfOneRunsOneMatAndAnyOtherCountTwo) {
    // The second mat is described for all three counts, so a count of 1 also shows that it is then
    // ignored.
    MatInputs crossing = defaultMatInputs();
    crossing.matPosition[1] = kTransversal;
    crossing.matLength[1] = 25;
    crossing.matDistance[1] = 25;
    for (float count : {1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(count);
        MatInputs in = crossing;
        in.matCount = count;
        MatGridHeld grid(in);
        PressureField field;
        const MatAnalysis analysis = analyseMats(in, grid, field, kPlentyOfCells);
        ASSERT_TRUE(analysis.summary);
        PressureField direct(15, 31, 31);
        // The model's own solver on a field of the same size is the reference. The fields are
        // compared for equality, without tolerance, because the analysis is meant to add no
        // arithmetic of its own.
        const std::optional<FlowSummary> expected =
            count == 1 ? solveSingleMat(in, direct) : solveTwoMats(in, direct);
        EXPECT_EQ(analysis.summary->counter, expected->counter);
        EXPECT_EQ(analysis.summary->flowOut, expected->flowOut);
        EXPECT_EQ(field.values(), direct.values());
    }
}

TEST(MatAnalysis, ARaisedCancelFlagEndsTheRunWithoutMeasures) {
    // Raised before the analysis starts. The watch holds its address, so the flag has to live
    // until the run is over.
    const std::atomic<bool> cancel{true};
    ScriptedGrid grid;
    MatAnalysisWatch watch = loggingWatch(grid.log);
    watch.cancel = &cancel;
    PressureField field;
    const MatAnalysis analysis = analyseMats(defaultMatInputs(), grid, field, kPlentyOfCells, watch);
    EXPECT_EQ(analysis.end, MatAnalysisEnd::Cancelled);
    EXPECT_FALSE(analysis.summary);
    // Guards the index below. Cancelling is noticed after the run is announced, so the third entry
    // is still there, following the write and the read.
    ASSERT_GE(grid.log.size(), 3u);
    EXPECT_EQ(grid.log[2], "run on 15 x 31 x 31");
}

// Inputs whose flows could overflow are refused by the run checks; should a run's balance still
// turn infinite, here by a face factor beyond the inputs', the analysis ends so.
TEST(MatAnalysis, ARunWhoseBalanceIsNoLongerFiniteEndsWithoutMeasures) {
    const MatInputs inputs = defaultMatInputs();
    ScriptedGrid grid;
    MatAnalysisWatch watch = loggingWatch(grid.log);
    // Takes the place of the model's solver once the checks on the inputs have passed. With a
    // factor of 1E38, a pressure of 400 gives 4E40, beyond the largest float.
    watch.solve = [&inputs](PressureField& field) {
        MatRunConstants overflowing = matRunConstants(inputs);
        overflowing.faceFactor = 1E38f;
        return runMatModel(field, matRunGrid(inputs, field), overflowing);
    };
    PressureField field;
    const MatAnalysis analysis = analyseMats(inputs, grid, field, kPlentyOfCells, watch);
    EXPECT_EQ(analysis.end, MatAnalysisEnd::FlowNotFinite);
    EXPECT_FALSE(analysis.summary);
}

TEST(MatGridHeld, GivesBackTheCountsOfTheInputsOnceWritten) {
    MatGridHeld grid(defaultMatInputs());
    // Reading before writing gives nothing, as with a record that has not been stored yet; the
    // order of the calls is part of what is tested.
    EXPECT_FALSE(grid.readGrid());
    EXPECT_TRUE(grid.writeGrid());
    EXPECT_EQ(grid.readGrid(), (MatGridCounts{15, 31, 31}));
}

}  // namespace
}  // namespace radon
