#pragma once

#include <string>

namespace radon {

// A field of the pit edit/entry screen. The interactive program takes no value outside the
// field's range, so a batch run holds its inputs to the same ranges, taken from the screen's own
// field table.
struct PitInputField {
    const char* name;  // as named in messages
    const char* unit;
    int row;  // of the field on the entry screen (for a suction point: of point 1)
    int column;
};

extern const PitInputField kSlabLengthField;
extern const PitInputField kSlabWidthField;
extern const PitInputField kPermeabilityField;
extern const PitInputField kPitRadiusField;
extern const PitInputField kSuctionCountField;
extern const PitInputField kSuctionXField;
extern const PitInputField kSuctionYField;
extern const PitInputField kAppliedPressureField;

// Whether the value lies in the field's range; point (0 for point 1) picks the row of a suction
// point's field.
bool isInPitFieldRange(const PitInputField& field, int point, double value);

// "point 2 X position 71 ft is outside the range of the entry screen (0 <= v <= 70)"; valueText
// is the value as given.
std::string pitRangeProblem(const PitInputField& field, int point, const std::string& valueText);

}  // namespace radon
