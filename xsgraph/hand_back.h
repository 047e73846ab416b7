#pragma once

#include <cstdint>

namespace radon {

class Console;
class DataFiles;

// The dataReady flag FLAG.TMP holds now: -1 or 0 (a missing or damaged file counts as 0).
std::int16_t heldDataReady(DataFiles& files);

// Writes FLAG.TMP (skipTitle -1, the given dataReady) and starts MATSIM.
void handBackToMatsim(Console& console, DataFiles& files, std::int16_t dataReady);

}  // namespace radon
