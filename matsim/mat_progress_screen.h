#pragma once

#include "model/mat_inputs.h"
#include "model/mat_model.h"

namespace radon {

class Console;

// The one-mat and the two-mat progress screens differ in frame, labels and rows.
enum class MatProgressScreen { SingleMat, TwoMats };

MatProgressScreen progressScreenFor(const MatInputs& inputs);

// The inputs, the mat positions and the start time; cellCount is shown by the two-mat screen.
void drawMatProgressFixedPart(Console& console, MatProgressScreen screen, const MatInputs& inputs,
                              float cellCount);

// The counter of the pass about to sweep, the measures of the sweep before it, the time and the
// red progress message.
void drawMatProgressPass(Console& console, MatProgressScreen screen, const FlowSummary& summary);

// Takes the progress message away once a sweep is done.
void eraseMatProgressMessage(Console& console, MatProgressScreen screen);

// The closing line under the last figures shown, before the key press.
void showMatProgressEnd(Console& console, MatProgressScreen screen);

}  // namespace radon
