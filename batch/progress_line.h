#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "solver/flow_summary.h"

namespace radon {

// The one line on a terminal that shows how a long run is getting on: the sweep count and the
// physical flows of the sweep before, rewritten in place a few times a second once the run has
// taken a moment. Shows nothing when not enabled (output that is not a terminal).
class ProgressLine {
  public:
    // A run shorter than the quiet start shows no progress at all.
    ProgressLine(std::ostream& err, bool enabled,
                 std::chrono::milliseconds quietStart = std::chrono::milliseconds(500));
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(const FlowSummary& summary);
    // The same for the converged solver: its iteration count and relative residual.
    void update(int iteration, double relativeResidual);
    // Whether update() would show the line now.
    bool due() const;
    // Removes the line, so that whatever follows starts on a clean line.
    void finish();

  private:
    void show(const std::string& text);

    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::milliseconds quietStart_;
    Clock::time_point start_;
    Clock::time_point lastShown_;
};

}  // namespace radon
