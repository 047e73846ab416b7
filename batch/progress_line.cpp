/*
 * Keeps one terminal line up to date while a solver runs. Both update overloads ask due() first,
 * so skipped calls format no text; show() then notes the time and sets shown_, which tells
 * finish() whether there is a line to erase.
 */
#include "batch/progress_line.h"

#include <array>
#include <cstdio>

#include "batch/flow_units.h"
#include "batch/shown_text.h"
#include "model/plain_number.h"

namespace radon {

namespace {

// How often the line changes once it is shown.
constexpr auto kRefresh = std::chrono::milliseconds(200);

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, bool enabled, std::chrono::milliseconds quietStart)
    : err_(err), enabled_(enabled), quietStart_(quietStart), start_(Clock::now()), lastShown_(start_) {}

ProgressLine::~ProgressLine() {
    finish();
}

// The first showing waits only for the quiet start, later ones for the refresh interval: with the
// default 500 ms, a line shown at 500 is left alone at 600 and may change from 700.
bool ProgressLine::due() const {
    const Clock::time_point now = Clock::now();
    return enabled_ && now - start_ >= quietStart_ && (!shown_ || now - lastShown_ >= kRefresh);
}

void ProgressLine::update(const FlowSummary& summary) {
    if (!due()) return;
    const PhysicalFlows flows = physicalFlowsOf(summary);
    show("sweep " + plainNumber(summary.counter) + "   flow in " +
         plainNumber(static_cast<float>(flows.flowInCm3s)) + "   flow out " +
         plainNumber(static_cast<float>(flows.flowOutCm3s)) + " cm3/s");
}

void ProgressLine::update(int iteration, double relativeResidual) {
    if (!due()) return;
    std::array<char, 32> residual{};
    std::snprintf(residual.data(), residual.size(), "%.2e", relativeResidual);
    show("iteration " + std::to_string(iteration) + "   relative residual " + residual.data());
}

void ProgressLine::show(const std::string& text) {
    lastShown_ = Clock::now();
    shown_ = true;
    // Carriage return, the text, then erase to the end of the line (the last text may be longer).
    writeTerminalControl(err_, "\r");
    err_ << text;
    writeTerminalControl(err_, "\x1b[K");
    // No newline ends the text, so without the flush it could sit in the buffer.
    err_.flush();
}

// Clearing shown_ makes a repeated call, such as the destructor's, write nothing.
void ProgressLine::finish() {
    if (!shown_) return;
    writeTerminalControl(err_, "\r\x1b[K");
    err_.flush();
    shown_ = false;
}

}  // namespace radon
