#include "solver/relaxation_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace radon {

namespace {

constexpr float kEfficiencyThreshold = -4.0f;  // Pa

// The first sweeps of a run get their balance each: the flows change fastest then.
constexpr int kWarmUpSweeps = 8;
// The run looks again after half the sweeps the flows would take to meet at the pace they closed
// in since it last looked (they slow down as the run goes on, so the real count is larger), but
// after every sweep once that half is fewer than this,
constexpr int kShortestLeap = 4;
// and never after more than this.
constexpr int kLongestLeap = 128;

using Clock = std::chrono::steady_clock;

bool stops(const FlowSummary& m) {
    return m.flowIn < m.flowOut;
}

// True when every fixed cell holds suction (or 0) and every other cell 0, and the flows grow with
// the pressure differences: the field then only falls from sweep to sweep.
bool onlyFalls(const PressureField& field, const TopLayerMask& fixed, const RelaxationRun& run) {
    if (!(run.faceFactor > 0) || !(run.faceArea > 0)) return false;
    for (int l = 1; l <= field.length(); ++l) {
        for (int w = 1; w <= field.width(); ++w) {
            for (int d = 1; d <= field.depth(); ++d) {
                const float value = field.at(d, w, l);
                const bool held = d == 1 && fixed.isFixed(w, l);
                if (held ? !(value <= 0) : value != 0) return false;
            }
        }
    }
    return true;
}

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

class Analysis {
  public:
    Analysis(PressureField& field, const TopLayerMask& fixed, const RelaxationRun& run,
             const std::atomic<bool>* cancel, RelaxationTimes* times)
        : field_(field), fixed_(fixed), run_(run), cancel_(cancel), times_(times), start_(Clock::now()) {}
    ~Analysis() {
        if (times_ == nullptr) return;
        times_->betweenSweeps = std::chrono::duration<double>(Clock::now() - start_).count() - sweepSeconds_;
        times_->balances = balances_;
        times_->sweepsAgain = sweepsAgain_;
    }
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;

    std::optional<FlowSummary> run();

  private:
    // Up to `sweeps` sweeps, in flight together; `untilSeen`: seen() is asked after each, and the
    // sweeps end after one whose next pass will be seen. Returns the sweeps done, or -1 when the
    // run was cancelled.
    int sweep(int sweeps, bool untilSeen, bool& nextSeen);
    FlowSummary balance();
    bool seen() const { return !run_.passSeen || run_.passSeen(); }
    // Pass `pass` with the measures of the sweep before it.
    bool startPass(int pass, const FlowSummary& before);
    std::optional<FlowSummary> finish(int sweeps, const FlowSummary& last, const FlowSummary& before,
                                      bool shown);
    std::optional<FlowSummary> findStop(int clear, const FlowSummary& atClear);
    void planNextBalance(int sweeps, const FlowSummary& m);

    PressureField& field_;
    const TopLayerMask& fixed_;
    const RelaxationRun& run_;
    const std::atomic<bool>* cancel_;
    RelaxationTimes* times_;
    Clock::time_point start_;
    double sweepSeconds_ = 0;
    int balances_ = 0, sweepsAgain_ = 0;
    // The fixed cells at the start, when the field only falls (all else is 0 then).
    struct HeldCell {
        int w, l;
        float value;
    };
    std::vector<HeldCell> held_;
    FlowSummary lastShown_;  // the pass shown last
    int nextBalance_ = 1;
    int lastBalance_ = 0;
    double lastGap_ = 0;  // flow in - flow out at lastBalance_
};

int Analysis::sweep(int sweeps, bool untilSeen, bool& nextSeen) {
    nextSeen = false;
    if (cancelled(cancel_)) return -1;
    std::function<bool(int)> afterSweep;
    if (untilSeen) {
        afterSweep = [this, &nextSeen](int) {
            nextSeen = seen();
            return !nextSeen;
        };
    }
    const Clock::time_point start = Clock::now();
    const int done = run_.threads > 0
                         ? relaxSweepsThreads(field_, fixed_, sweeps, afterSweep, cancel_, run_.threads)
                         : relaxSweeps(field_, fixed_, sweeps, afterSweep, cancel_);
    sweepSeconds_ += std::chrono::duration<double>(Clock::now() - start).count();
    return done;
}

FlowSummary Analysis::balance() {
    ++balances_;
    const FlowSummary m = flowBalance(field_, run_.faceFactor, run_.faceArea, run_.flowOut(field_));
    if (!std::isfinite(m.flowIn) || !std::isfinite(m.flowOut)) throw FlowBalanceNotFinite{m};
    return m;
}

bool Analysis::startPass(int pass, const FlowSummary& before) {
    lastShown_ = before;
    lastShown_.counter = static_cast<float>(pass);
    return !run_.passStarted || run_.passStarted(lastShown_);
}

void Analysis::planNextBalance(int sweeps, const FlowSummary& m) {
    const double gap = static_cast<double>(m.flowIn) - m.flowOut;
    int leap = 1;
    if (run_.balanceEvery > 0) {
        leap = run_.balanceEvery;
    } else if (sweeps >= kWarmUpSweeps && lastBalance_ > 0 && gap < lastGap_) {
        const double pace = (lastGap_ - gap) / (sweeps - lastBalance_);
        const double meeting = gap / pace;  // sweeps until the flows meet at that pace
        if (meeting >= 2.0 * kShortestLeap)
            leap = static_cast<int>(std::min(meeting / 2, double{kLongestLeap}));
    }
    lastBalance_ = sweeps;
    lastGap_ = gap;
    nextBalance_ = sweeps + leap;
}

std::optional<FlowSummary> Analysis::run() {
    const bool falls = onlyFalls(field_, fixed_, run_);
    if (falls) {
        for (int l = 1; l <= field_.length(); ++l)
            for (int w = 1; w <= field_.width(); ++w)
                if (fixed_.isFixed(w, l)) held_.push_back({w, l, field_.at(1, w, l)});
    }
    if (!startPass(1, FlowSummary{})) return std::nullopt;
    bool shown = true;  // the pass of the first sweep under way was seen
    FlowSummary known;  // the measures of sweep lastBalance_
    for (int sweeps = 0;;) {
        // The sweeps up to the next balance: the next one, or where the plan puts it, or the
        // one after which a pass will be seen.
        const int ahead = falls ? std::max(1, nextBalance_ - sweeps) : 1;
        bool nextShown = false;
        const int done = sweep(ahead, true, nextShown);
        if (done < 0) return std::nullopt;
        sweeps += done;
        if (shown && run_.sweepDone) run_.sweepDone();
        if (cancelled(cancel_)) return std::nullopt;
        shown = shown && done == 1;  // the pass of the last sweep was seen
        const FlowSummary m = balance();
        if (stops(m)) {
            if (lastBalance_ == sweeps - 1) return finish(sweeps, m, known, shown);
            return findStop(lastBalance_, known);
        }
        planNextBalance(sweeps, m);
        known = m;
        shown = nextShown;
        if (shown && !startPass(sweeps + 1, known)) return std::nullopt;
    }
}

// The run stops after sweep `sweeps` with the measures `last`; `before` are those of the sweep
// before it. A pass that was not seen is shown now, so that the screen ends as the passes leave it.
std::optional<FlowSummary> Analysis::finish(int sweeps, const FlowSummary& last, const FlowSummary& before,
                                            bool shown) {
    if (!shown) {
        if (!startPass(sweeps, before)) return std::nullopt;
        if (run_.sweepDone) run_.sweepDone();
    }
    FlowSummary summary = last;
    summary.counter = static_cast<float>(sweeps);
    return summary;
}

// The run stopped after some sweep since `clear` (after which it did not): the sweeps again from
// the start, with the balance after each from there.
std::optional<FlowSummary> Analysis::findStop(int clear, const FlowSummary& atClear) {
    std::fill(field_.values().begin(), field_.values().end(), 0.0f);
    for (const HeldCell& cell : held_) field_.at(1, cell.w, cell.l) = cell.value;
    for (int sweeps = 0; sweeps < clear;) {
        bool seenNext = false;
        const int done = sweep(clear - sweeps, true, seenNext);
        if (done < 0) return std::nullopt;
        sweeps += done;
        sweepsAgain_ += done;
        // Meanwhile the pass shown last is shown again now and then, so that a key can still
        // abandon the run.
        if (seenNext) {
            if (!startPass(static_cast<int>(lastShown_.counter), lastShown_)) return std::nullopt;
            if (run_.sweepDone) run_.sweepDone();
        }
    }
    FlowSummary before = atClear;
    for (int sweeps = clear + 1;; ++sweeps) {
        ++sweepsAgain_;
        bool unused = false;
        if (sweep(1, false, unused) < 0) return std::nullopt;
        const FlowSummary m = balance();
        if (stops(m)) return finish(sweeps, m, before, false);
        before = m;
    }
}

}  // namespace

FlowSummary flowBalance(const PressureField& field, float faceFactor, float faceArea, float flowOut) {
    FlowSummary summary;
    summary.flowIn = boundaryInflow(field, faceFactor, faceArea);
    summary.flowOut = flowOut;
    summary.efficiency =
        efficiencyPercent(countTopCellsAtOrBelow(field, kEfficiencyThreshold), field.width(), field.length());
    return summary;
}

std::optional<FlowSummary> runRelaxation(PressureField& field, const TopLayerMask& fixed,
                                         const RelaxationRun& run, const std::atomic<bool>* cancel,
                                         RelaxationTimes* times) {
    Analysis analysis(field, fixed, run, cancel, times);
    return analysis.run();
}

}  // namespace radon
