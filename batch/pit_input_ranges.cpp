#include "batch/pit_input_ranges.h"

#include "console/field_editor.h"
#include "model/plain_number.h"
#include "pitsim/pit_fields.h"

namespace radon {

const PitInputField kSlabLengthField{"slab length", "ft", kSlabRow, kLeftColumn};
const PitInputField kSlabWidthField{"slab width", "ft", kSlabRow, kRightColumn};
const PitInputField kPermeabilityField{"permeability", "cm2", kSoilRow, kLeftColumn};
const PitInputField kPitRadiusField{"pit radius", "cm", kSoilRow, kRightColumn};
const PitInputField kSuctionCountField{"number of suction points", "", kCountRow, kLeftColumn};
const PitInputField kSuctionXField{"X position", "ft", kFirstPointRow, kXColumn};
const PitInputField kSuctionYField{"Y position", "ft", kFirstPointRow, kYColumn};
const PitInputField kAppliedPressureField{"applied pressure", "Pa", kFirstPointRow, kPressureColumn};

namespace {

bool isPointField(const PitInputField& field) {
    return field.row == kFirstPointRow;
}

FieldRange rangeOf(const PitInputField& field, int point) {
    return pitEditField(isPointField(field) ? field.row + point : field.row, field.column).range;
}

std::string boundText(double bound) {
    return plainNumber(static_cast<float>(bound));
}

}  // namespace

bool isInPitFieldRange(const PitInputField& field, int point, double value) {
    return rangeOf(field, point).contains(value);
}

std::string pitRangeProblem(const PitInputField& field, int point, const std::string& valueText) {
    const FieldRange range = rangeOf(field, point);
    std::string text = isPointField(field) ? "point " + std::to_string(point + 1) + " " : "";
    text += std::string(field.name) + " " + valueText;
    if (*field.unit != '\0') text += std::string(" ") + field.unit;
    return text + " is outside the range of the entry screen (" + boundText(range.low) +
           (range.lowIncluded ? " <= " : " < ") + "v" + (range.highIncluded ? " <= " : " < ") +
           boundText(range.high) + ")";
}

}  // namespace radon
