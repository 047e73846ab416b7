/*
 * Ties each position of the entry screen to three things: the look and range of its field, the
 * member of PitInputs behind it, and the console editor that fills it. The row picks the group and
 * the column picks the field within it. editField takes the field from pitEditField, lets the
 * console edit it, and stores the result through pitFieldMember, so those two functions must
 * branch on row and column in the same way.
 */
#include "pitsim/pit_fields.h"

#include "console/console.h"
#include "model/pit_input_ranges.h"
#include "pitsim/pit_help.h"

namespace radon {

namespace {

// Rows 13 to 15 pass; row 16 is already past the last of the three points.
bool isPointRow(int row) {
    return row >= kFirstPointRow && row < kFirstPointRow + kMaxSuctionPoints;
}

EditField upperField(int row, int column, FieldRange range) {
    return EditField{row, column, kUpperWidth, range, false, kBlack, kLightGrey};
}

}  // namespace

EditField pitEditField(int row, int column) {
    if (row == kSlabRow)
        return upperField(row, column,
                          column == kLeftColumn ? kSlabLengthInput.range : kSlabWidthInput.range);
    if (row == kSoilRow)
        return upperField(row, column,
                          column == kLeftColumn ? kPermeabilityInput.range : kPitRadiusInput.range);
    // The column is not tested because the count field moves with its value: 25 for 1, 28 for 2,
    // 31 for 3.
    if (row == kCountRow)
        return EditField{row, column, kCoordinateWidth, kSuctionCountInput.range, true, kBlack, kLightGrey};
    if (isPointRow(row)) {
        if (column == kXColumn)
            return EditField{row, column, kCoordinateWidth, kSuctionXInput.range, false, kLightGrey, kBlue};
        if (column == kYColumn)
            return EditField{row, column, kCoordinateWidth, kSuctionYInput.range, false, kLightGrey, kBlue};
        // Any column other than the x and y ones on a point row counts as the pressure field.
        return EditField{row, column, kPressureWidth, kAppliedPressureInput.range, false, kLightGrey, kBlue};
    }
    return upperField(row, column, FieldRange{});
}

bool isInFieldRange(int row, int column, std::string_view text) {
    return pitEditField(row, column).range.contains(fieldTextValue(text));
}

float* pitFieldMember(PitInputs& inputs, int row, int column) {
    if (row == kSlabRow) return column == kLeftColumn ? &inputs.slabLength : &inputs.slabWidth;
    if (row == kSoilRow) return column == kLeftColumn ? &inputs.permeability : &inputs.pitRadius;
    if (row == kCountRow) return &inputs.suctionCount;
    if (isPointRow(row)) {
        // Row 13 gives index 0 and row 15 gives index 2; the row test above keeps the index inside
        // the arrays.
        const auto point = static_cast<std::size_t>(row - kFirstPointRow);
        if (column == kXColumn) return &inputs.suctionX[point];
        if (column == kYColumn) return &inputs.suctionY[point];
        return &inputs.appliedPressure[point];
    }
    return nullptr;
}

FieldEdit editField(Console& console, PitInputs& inputs, int row, int column, float preset) {
    const EditField field = pitEditField(row, column);
    // The count field's column follows the count, so with nothing typed it keeps the count.
    if (row == kCountRow) preset = inputs.suctionCount;
    const FieldEdit edit =
        editField(console, field, preset, [&] { showFieldHelp(console, inputs, row, column); });
    // With nothing typed the member stays as it was, even if the preset differs from it; a caller
    // that wants the preset kept must store it.
    if (edit.typed) {
        if (float* member = pitFieldMember(inputs, row, column)) *member = edit.value;
    }
    return edit;
}

void drawPitField(Console& console, int row, int column, float value, int foreground, int background) {
    console.setColour(foreground, background);
    drawFieldValue(console, row, column, pitEditField(row, column).width, value);
    console.setColour(kLightGrey, kBlue);
}

}  // namespace radon
