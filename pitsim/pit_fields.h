#pragma once

#include <string_view>

#include "console/field_editor.h"
#include "model/pit_inputs.h"

namespace radon {

class Console;

// Positions of the fields of the pit edit/entry screen.
inline constexpr int kSlabRow = 5;         // slab length, slab width
inline constexpr int kSoilRow = 7;         // permeability, pit radius
inline constexpr int kCountRow = 9;        // number of suction points
inline constexpr int kFirstPointRow = 13;  // suction point i is on row 12 + i
inline constexpr int kLeftColumn = 25;     // slab length, permeability, count of 1
inline constexpr int kRightColumn = 59;    // slab width, pit radius
inline constexpr int kXColumn = 21;
inline constexpr int kYColumn = 36;
inline constexpr int kPressureColumn = 51;
inline constexpr int kUpperWidth = 11;
inline constexpr int kCoordinateWidth = 3;  // also the count
inline constexpr int kPressureWidth = 8;

// The column of the count field for a count of 1, 2 or 3.
inline int countColumn(int count) {
    return kLeftColumn + 3 * (count - 1);
}

// The field at a position of the screen (the field table). A position that holds no field gives
// a field of width 11 that accepts no typed text.
EditField pitEditField(int row, int column);

// Whether the number a text denotes lies in the range of the field at that position.
bool isInFieldRange(int row, int column, std::string_view text);

// The member of the inputs the field at that position stands for (nullptr for no field).
float* pitFieldMember(PitInputs& inputs, int row, int column);

// Edits the field at that position. Accepted typed text is stored into the field's member; with
// nothing typed the value is the preset, and on the count field the current count.
FieldEdit editField(Console& console, PitInputs& inputs, int row, int column, float preset);

// Draws the field at that position with its value in the current colours, then 7 on 1.
void drawPitField(Console& console, int row, int column, float value, int foreground, int background);

}  // namespace radon
