/*
 * Draws a one-line progress bar by returning to the line's start and writing over it; finish wipes
 * it, also on destruction, and does nothing when no bar is shown.
 */
#include "batch/study_progress.h"

#include <cstdio>
#include <string>

#include "batch/shown_text.h"

namespace radon {

namespace {

constexpr int kBarWidth = 30;

// Rounded to the nearest second, with minutes running past 59: 3725 seconds gives "62:05".
std::string minutesAndSeconds(double seconds) {
    const long long whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

StudyProgress::StudyProgress(std::ostream& err, bool enabled, long long cases)
    : err_(err), enabled_(enabled), cases_(cases), start_(Clock::now()) {}

StudyProgress::~StudyProgress() {
    finish();
}

void StudyProgress::update(long long done) {
    if (!enabled_ || cases_ <= 0) return;
    // Rounded down, so the bar fills up at the last case: 7 of 40 cases give 7 * 30 / 40 = 5
    // marks.
    const int filled = static_cast<int>(done * kBarWidth / cases_);
    std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                      std::to_string(done) + "/" + std::to_string(cases_) + " cases";
    // No estimate before the first case, which would divide by zero. With 3 of 12 cases done in 60
    // seconds, 9 at 20 seconds each leave "3:00".
    if (done > 0) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
        bar += ", " +
               minutesAndSeconds(elapsed / static_cast<double>(done) * static_cast<double>(cases_ - done)) +
               " left";
    }
    writeTerminalControl(err_, "\r");
    err_ << bar;
    writeTerminalControl(err_, "\x1b[K");
    err_.flush();
    shown_ = true;
}

void StudyProgress::finish() {
    if (!shown_) return;
    writeTerminalControl(err_, "\r\x1b[K");
    err_.flush();
    shown_ = false;
}

}  // namespace radon
