// The one pit analysis: the order of its steps, what stops it at each, and the run it makes.
#include "model/pit_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/model/earlier_field.h"

namespace radon {
namespace {

using testing::earlierField;
using testing::isEarlierField;

// Records the order of the callbacks and supplies their answers: accept decides whether an
// accepted grid goes on to a run, goOn whether a pass may continue.
struct StepLog {
    std::vector<std::string> steps;
    bool accept = true;
    bool goOn = true;

    // The callbacks point to this log and read its flags when called, so it must outlive the
    // analysis.
    PitAnalysisWatch watch() {
        PitAnalysisWatch watch;
        watch.gridAccepted = [this](const PitGrid&) {
            steps.push_back("grid accepted");
            return accept;
        };
        watch.runStarting = [this](const PitGrid& grid) {
            steps.push_back("run on " + std::to_string(grid.cellCount) + " cells");
        };
        watch.passStarted = [this](const FlowSummary&) {
            // Repeated passes collapse into one entry, so 427 sweeps log a single step. back()
            // needs an entry to look at, which runStarting has added before the first pass.
            if (steps.back() != "pass") steps.push_back("pass");
            return goOn;
        };
        return watch;
    }
};

TEST(PitAnalysis, TheDefaultsAreAcceptedThenSizedThenRun) {
    StepLog log;
    PressureField field;
    const PitAnalysis analysis = analysePit(defaultPitInputs(), field, log.watch());
    EXPECT_EQ(analysis.end, PitAnalysisEnd::Solved);
    ASSERT_TRUE(analysis.summary);
    EXPECT_EQ(analysis.summary->counter, 427);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"grid accepted", "run on 11774 cells", "pass"}));
    // The field began without a size, so the analysis itself gave it the cells announced in the
    // log.
    EXPECT_EQ(field.cellCount(), 11774u);
}

TEST(PitAnalysis, WhatStopsItBeforeTheRunLeavesTheEarlierField) {
    PitInputs noRadius = defaultPitInputs();
    // A radius of zero is refused before gridAccepted is called, hence the empty step list in that
    // case.
    noRadius.pitRadius = 0;
    const struct {
        const char* what;
        PitInputs inputs;
        bool accept;
        PitAnalysisEnd end;
        PitRefusal refusal;
        std::vector<std::string> steps;
    } cases[] = {
        {"a refused grid", noRadius, true, PitAnalysisEnd::Refused, PitRefusal::NoCellSize, {}},
        {"the caller holding it",
         defaultPitInputs(),
         false,
         PitAnalysisEnd::Held,
         PitRefusal::None,
         {"grid accepted"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StepLog log;
        log.accept = c.accept;
        // Each case starts with a recognisable earlier result, so resizing or writing the field
        // too soon would be noticed.
        PressureField field = earlierField();
        const PitAnalysis analysis = analysePit(c.inputs, field, log.watch());
        EXPECT_EQ(analysis.end, c.end);
        EXPECT_EQ(analysis.grid.refusal, c.refusal);
        EXPECT_FALSE(analysis.summary);
        EXPECT_EQ(log.steps, c.steps);
        EXPECT_TRUE(isEarlierField(field));
    }
}

TEST(PitAnalysis, AWatcherThatStopsAbandonsTheRun) {
    StepLog log;
    // The first pass already answers no, so the run ends with no measures to report.
    log.goOn = false;
    PressureField field;
    const PitAnalysis analysis = analysePit(defaultPitInputs(), field, log.watch());
    EXPECT_EQ(analysis.end, PitAnalysisEnd::Abandoned);
    EXPECT_FALSE(analysis.summary);
}

// Inputs whose flows could overflow are refused before the run (PitGrid); should a run's balance
// still turn infinite, here by a face factor beyond the grid's, the analysis ends so.
TEST(PitAnalysis, ARunWhoseBalanceIsNoLongerFiniteEndsWithoutMeasures) {
    PitAnalysisWatch watch;
    watch.solve = [](PressureField& field, const PitGrid& grid) {
        // The grid arrives as const, so a copy takes the changed factor and everything else stays
        // as derived.
        PitGrid overflowing = grid;
        // Floats end near 3.4E38, so multiplying this by a value above about 3.4 gives infinity.
        overflowing.faceFactor = 1E38f;
        return runPitModel(field, overflowing);
    };
    PressureField field;
    const PitAnalysis analysis = analysePit(defaultPitInputs(), field, watch);
    // This end is distinct from Refused and Abandoned: the run took place, but its summary is
    // withheld.
    EXPECT_EQ(analysis.end, PitAnalysisEnd::FlowNotFinite);
    EXPECT_FALSE(analysis.summary);
}

}  // namespace
}  // namespace radon
