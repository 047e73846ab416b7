#pragma once

#include <optional>

#include "model/pit_inputs.h"
#include "model/pit_model.h"

namespace radon {

class DataFiles;

// What SUCTPIT.TMP holds of one analysis: its inputs, its sweep count and its two flows.
struct PitRunRecord {
    PitInputs inputs;
    float counter = 0;
    float flowIn = 0;
    float flowOut = 0;
};

// Writes SUCTPIT.TMP as one line of 17 zone-separated numbers. False when it could not be stored.
bool writeRunRecord(DataFiles& files, const PitInputs& inputs, const FlowSummary& summary);

// Reads SUCTPIT.TMP back, whatever its line breaks; nothing when the file is missing or does not
// hold 17 numbers.
std::optional<PitRunRecord> readRunRecord(DataFiles& files);

}  // namespace radon
