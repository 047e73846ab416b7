#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "solver/relaxation.h"
#include "solver/relaxation_run.h"
#include "tests/solver/sweep_cases.h"

namespace radon {
namespace {

using testing::SweepCase;

constexpr float kFaceFactor = 0.0000646f, kFaceArea = 1131.0f;

// The flow into the fixed cells through their five faces each, as a suction pit has.
float flowIntoFixedCells(const PressureField& p, const SweepCase& c) {
    double total = 0;
    for (const auto& [w, l] : c.fixedCells) {
        const float s = p.at(1, w, l);
        total += static_cast<double>(faceFlow(s, p.at(2, w, l), kFaceFactor, kFaceArea)) +
                 faceFlow(s, p.at(1, w + 1, l), kFaceFactor, kFaceArea) +
                 faceFlow(s, p.at(1, w - 1, l), kFaceFactor, kFaceArea) +
                 faceFlow(s, p.at(1, w, l + 1), kFaceFactor, kFaceArea) +
                 faceFlow(s, p.at(1, w, l - 1), kFaceFactor, kFaceArea);
    }
    return static_cast<float>(total);
}

struct Pass {
    float counter, flowIn, flowOut, efficiency;
    bool operator==(const Pass&) const = default;
};

Pass passOf(const FlowSummary& s) {
    return {s.counter, s.flowIn, s.flowOut, s.efficiency};
}

// The run pass after pass with the balance after every sweep, on the plain sweep: every pass's
// figures, the last sweep's measures and the field it leaves.
struct Reference {
    std::vector<Pass> passes;  // passes[i] is pass i + 1
    Pass end{};
    PressureField field;
};

Reference referenceRun(const SweepCase& c) {
    Reference r;
    r.field = c.initialField();
    const TopLayerMask mask = c.mask();
    Pass before{1, 0, 0, 0};
    for (int sweeps = 1; sweeps < 20000; ++sweeps) {
        r.passes.push_back(before);
        relaxSweepReference(r.field, mask);
        const Pass after{static_cast<float>(sweeps), boundaryInflow(r.field, kFaceFactor, kFaceArea),
                         flowIntoFixedCells(r.field, c),
                         efficiencyPercent(countTopCellsAtOrBelow(r.field, -4.0f), c.width, c.length)};
        if (after.flowIn < after.flowOut) {
            r.end = after;
            return r;
        }
        before = after;
        before.counter = static_cast<float>(sweeps + 1);
    }
    ADD_FAILURE() << "the reference run did not stop";
    return r;
}

struct Observed {
    std::optional<FlowSummary> end;
    std::vector<Pass> shown;  // the passes seen, in the order shown
    int sweepsDone = 0;       // sweepDone calls
    RelaxationTimes times;
    PressureField field;
};

// The run as a model runs it; `seen` tells which pass (by its number) will be seen.
// On `threads` threads, or as many as the run chooses (0).
Observed observedRun(const SweepCase& c, const std::function<bool(int)>& seen, int balanceEvery = 0,
                     int threads = 0) {
    Observed o;
    o.field = c.initialField();
    RelaxationRun run;
    run.faceFactor = kFaceFactor;
    run.faceArea = kFaceArea;
    run.flowOut = [&c](const PressureField& p) { return flowIntoFixedCells(p, c); };
    int nextPass = 2;  // passSeen is asked once after every sweep, about the pass after it
    run.passSeen = [&] { return seen(nextPass++); };
    run.passStarted = [&](const FlowSummary& s) {
        o.shown.push_back(passOf(s));
        return true;
    };
    run.sweepDone = [&] { ++o.sweepsDone; };
    run.balanceEvery = balanceEvery;
    run.threads = threads;
    o.end = runRelaxation(o.field, c.mask(), run, nullptr, &o.times);
    return o;
}

// Pits anywhere in the allowed range and mats kept to the inner cells, with suction.
std::vector<SweepCase> suctionCases() {
    std::vector<SweepCase> cases;
    std::mt19937 random(20261223);
    for (int i = 0; i < 12; ++i) {
        SweepCase c = i % 2 == 0 ? testing::randomPitCase(random) : testing::randomMatCase(random);
        std::erase_if(c.fixedCells, [&c](const std::pair<int, int>& cell) {
            return cell.first < 2 || cell.first > c.width - 1 || cell.second < 2 ||
                   cell.second > c.length - 1;
        });
        if (c.fixedCells.empty()) c.fixedCells.emplace_back(2, 2);
        c.fixedPressure = -std::uniform_real_distribution<float>(5.0f, 2000.0f)(random);
        cases.push_back(c);
    }
    cases.push_back({14, 29, 29, {{14, 14}}, -400});  // the pit defaults
    return cases;
}

std::string describe(const SweepCase& c) {
    return std::to_string(c.depth) + " x " + std::to_string(c.width) + " x " + std::to_string(c.length) +
           ", " + std::to_string(c.fixedCells.size()) + " fixed cells at " + std::to_string(c.fixedPressure) +
           " Pa";
}

void expectSameEnd(const Observed& o, const Reference& r, const std::string& what) {
    ASSERT_TRUE(o.end.has_value()) << what;
    EXPECT_EQ(passOf(*o.end), r.end) << what << ": stopped after " << o.end->counter << " against "
                                     << r.end.counter;
    EXPECT_TRUE(testing::sameBits(o.field, r.field)) << what;
}

TEST(RunBalance, PassesSeenShowTheFiguresOfTheSweepBeforeAndTheRunEndsAsPassAfterPass) {
    struct Seeing {
        const char* name;
        std::function<bool(int)> seen;
    };
    const Seeing seeings[] = {
        {"every pass", [](int) { return true; }},
        {"no pass", [](int) { return false; }},
        {"every seventh pass", [](int pass) { return pass % 7 == 0; }},
    };
    for (const SweepCase& c : suctionCases()) {
        const Reference r = referenceRun(c);
        for (const Seeing& s : seeings) {
            const std::string what = describe(c) + ", " + s.name;
            const Observed o = observedRun(c, s.seen);
            expectSameEnd(o, r, what);
            ASSERT_FALSE(o.shown.empty()) << what;
            // Pass 1 always; then each pass seen, with its own figures; the last pass shown is
            // the stop sweep's, whether it was seen or not.
            EXPECT_EQ(o.shown.front(), r.passes.front()) << what;
            for (const Pass& shown : o.shown) {
                const auto pass = static_cast<std::size_t>(shown.counter);
                ASSERT_LE(pass, r.passes.size()) << what;
                EXPECT_EQ(shown, r.passes[pass - 1]) << what << ", pass " << pass;
            }
            EXPECT_EQ(o.shown.back(), r.passes.back()) << what;
            EXPECT_EQ(o.sweepsDone, static_cast<int>(o.shown.size())) << what;
            if (s.name == std::string("every pass")) {
                EXPECT_EQ(o.shown.size(), r.passes.size()) << what;
                EXPECT_EQ(o.times.balances, static_cast<int>(r.passes.size())) << what;
            }
            EXPECT_EQ(o.times.sweepsAgain, 0) << what << ": the run should not have looked past its end";
        }
    }
}

TEST(RunBalance, UnseenRunsLeaveMostBalancesOut) {
    const SweepCase c{14, 29, 29, {{14, 14}}, -400};
    const Observed o = observedRun(c, [](int) { return false; });
    ASSERT_TRUE(o.end.has_value());
    EXPECT_EQ(o.end->counter, 427.0f);
    EXPECT_LT(o.times.balances, 427 / 4) << o.times.balances << " balances";
}

TEST(RunBalance, ARunThatLooksPastItsEndFindsTheSweepToStopAfter) {
    for (const SweepCase& c : suctionCases()) {
        const Reference r = referenceRun(c);
        const int past = static_cast<int>(r.end.counter) + 5;  // the first look after sweep 1 is past the end
        for (int every : {3, 50, past}) {
            for (int seenEvery : {0, 5}) {  // no pass seen, or one in five (shown again while sweeping again)
                const std::string what = describe(c) + ", a balance every " + std::to_string(every) +
                                         " sweeps, seen " + std::to_string(seenEvery);
                const Observed o = observedRun(
                    c, [seenEvery](int pass) { return seenEvery > 0 && pass % seenEvery == 0; }, every);
                expectSameEnd(o, r, what);
                ASSERT_FALSE(o.shown.empty()) << what;
                for (const Pass& shown : o.shown)
                    EXPECT_EQ(shown, r.passes[static_cast<std::size_t>(shown.counter) - 1]) << what;
                EXPECT_EQ(o.shown.back(), r.passes.back()) << what;
                EXPECT_EQ(o.sweepsDone, static_cast<int>(o.shown.size())) << what;
                if (every == past && r.end.counter > 1) {
                    EXPECT_GT(o.times.sweepsAgain, 0) << what;
                }
            }
        }
    }
}

// The sweeps between two balances run in flight together; wherever the run ends them (at a
// balance it planned, at a pass seen, past the sweep it stops after), on any number of threads,
// it ends as pass after pass.
TEST(RunBalance, SweepsInFlightOnAnyThreadCountEndAsPassAfterPass) {
    std::vector<SweepCase> cases = suctionCases();
    cases.resize(3);
    cases.push_back({6, 15, 41, {{7, 20}, {3, 30}, {12, 12}}, -500});  // long enough for 39 threads
    for (const SweepCase& c : cases) {
        const Reference r = referenceRun(c);
        const int past = static_cast<int>(r.end.counter) + 5;
        for (int threads : {1, 2, 7, 40}) {
            // Many threads on these small blocks mostly wait for each other: fewer cases for them.
            for (int every : threads < 7 ? std::vector<int>{0, 7, past} : std::vector<int>{0, past}) {
                for (int seenEvery : {0, 3}) {
                    const std::string what = describe(c) + ", " + std::to_string(threads) +
                                             " threads, a balance every " + std::to_string(every) +
                                             ", seen every " + std::to_string(seenEvery);
                    const Observed o = observedRun(
                        c, [seenEvery](int pass) { return seenEvery > 0 && pass % seenEvery == 0; }, every,
                        threads);
                    expectSameEnd(o, r, what);
                    ASSERT_FALSE(o.shown.empty()) << what;
                    for (const Pass& shown : o.shown)
                        EXPECT_EQ(shown, r.passes[static_cast<std::size_t>(shown.counter) - 1]) << what;
                    EXPECT_EQ(o.shown.back(), r.passes.back()) << what;
                    EXPECT_EQ(o.sweepsDone, static_cast<int>(o.shown.size())) << what;
                }
            }
        }
    }
}

TEST(RunBalance, AFieldThatDoesNotOnlyFallGetsTheBalanceAfterEverySweep) {
    struct Case {
        const char* name;
        SweepCase c;
        float otherPit;  // pressure of the second fixed cell
    };
    const Case cases[] = {
        {"suction and pressure", {9, 19, 25, {{5, 5}, {14, 20}}, -400}, 20},
        {"pressure only", {9, 19, 25, {{5, 5}, {14, 20}}, 250}, 250},
    };
    for (const Case& k : cases) {
        SweepCase c = k.c;
        const auto mixed = [&k, &c](PressureField& field) {
            field.at(1, c.fixedCells[1].first, c.fixedCells[1].second) = k.otherPit;
        };
        PressureField expected = c.initialField();
        mixed(expected);
        const TopLayerMask mask = c.mask();
        int sweeps = 0;
        for (;;) {
            ++sweeps;
            relaxSweepReference(expected, mask);
            if (boundaryInflow(expected, kFaceFactor, kFaceArea) < flowIntoFixedCells(expected, c) ||
                sweeps == 5000)
                break;
        }
        PressureField field = c.initialField();
        mixed(field);
        RelaxationRun run;
        run.faceFactor = kFaceFactor;
        run.faceArea = kFaceArea;
        run.flowOut = [&c](const PressureField& p) { return flowIntoFixedCells(p, c); };
        run.passSeen = [] { return false; };
        RelaxationTimes times;
        ASSERT_LT(sweeps, 5000) << k.name << ": the case should stop";
        const std::optional<FlowSummary> end = runRelaxation(field, mask, run, nullptr, &times);
        ASSERT_TRUE(end.has_value()) << k.name;
        EXPECT_EQ(end->counter, static_cast<float>(sweeps)) << k.name;
        EXPECT_EQ(times.balances, sweeps) << k.name;
        EXPECT_TRUE(testing::sameBits(field, expected)) << k.name;
    }
}

TEST(RunBalance, APassThatAbandonsTheRunEndsIt) {
    const SweepCase c{9, 19, 25, {{9, 12}}, -400};
    PressureField field = c.initialField();
    RelaxationRun run;
    run.faceFactor = kFaceFactor;
    run.faceArea = kFaceArea;
    run.flowOut = [&c](const PressureField& p) { return flowIntoFixedCells(p, c); };
    int passes = 0;
    run.passStarted = [&passes](const FlowSummary&) { return ++passes < 4; };
    EXPECT_FALSE(runRelaxation(field, c.mask(), run).has_value());
    EXPECT_EQ(passes, 4);
    std::atomic<bool> cancel{true};
    run.passStarted = nullptr;
    EXPECT_FALSE(runRelaxation(field, c.mask(), run, &cancel).has_value());
}

}  // namespace
}  // namespace radon
