#pragma once

#include <chrono>
#include <ostream>

namespace radon {

// The bar on a terminal that shows how a study is getting on: the cases done of all and the time
// left, judged from the time per case so far. Shows nothing when not enabled.
class StudyProgress {
  public:
    StudyProgress(std::ostream& err, bool enabled, long long cases);
    ~StudyProgress();
    StudyProgress(const StudyProgress&) = delete;
    StudyProgress& operator=(const StudyProgress&) = delete;

    void update(long long done);
    // Removes the bar, so that whatever follows starts on a clean line.
    void finish();

  private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool enabled_;
    bool shown_ = false;
    long long cases_;
    Clock::time_point start_;
};

}  // namespace radon
