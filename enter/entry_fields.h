#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/field_editor.h"
#include "model/mat_inputs.h"

namespace radon {

class Console;

// Where the fields stand: the slab, soil and mat rows of the upper frame, and one table row per
// mat below it.
inline constexpr int kSlabRow = 6;       // slab length, slab width
inline constexpr int kSoilRow = 8;       // permeability, pressure
inline constexpr int kMatsRow = 10;      // number of mats, mat width
inline constexpr int kTableRow = 14;     // the heading of the mat table
inline constexpr int kFirstMatRow = 15;  // mat m is on row 14 + m
inline constexpr int kLeftFieldColumn = 27;
inline constexpr int kRightFieldColumn = 61;
inline constexpr int kPositionColumn = 17;
inline constexpr int kLengthColumn = 36;
inline constexpr int kDistanceColumn = 58;
inline constexpr int kMatNumberColumn = 9;

// The twelve inputs on ENTER's screen, in the order of MATSIM.TMP (and of the Enter key).
enum class EntryField {
    SlabLength,
    SlabWidth,
    Permeability,
    Pressure,
    MatCount,
    MatWidth,
    Position1,
    Length1,
    Distance1,
    Position2,
    Length2,
    Distance2,
};

inline constexpr int kEntryFieldCount = 12;

// One field of the screen: where it stands, what it accepts and how it is named to the user.
struct EntryFieldDescription {
    EntryField id;
    EditField edit;              // position, width, range, choice, colours at rest
    std::string_view label;      // the field as messages name it ("Slab length (ft)")
    std::string_view rangeText;  // the accepted range in words ("from 10 to 150")
};

const EntryFieldDescription& entryFieldDescription(EntryField field);
const std::array<EntryField, kEntryFieldCount>& allEntryFields();

// The mat (1 or 2) of a mat field; 0 for the slab, soil, count and width fields.
int matOfField(EntryField field);
// The position, length and distance fields of a mat.
EntryField positionField(int mat);
EntryField lengthField(int mat);
EntryField distanceField(int mat);

// Whether the field counts with the number of mats the inputs hold (the second mat's fields
// only with two mats).
bool fieldInUse(const MatInputs& inputs, EntryField field);

float& entryValue(MatInputs& inputs, EntryField field);
float entryValue(const MatInputs& inputs, EntryField field);

// Whether a stored value lies in the field's range, with the bounds rounded to single precision
// as every typed value is (a choice: whether it is one of the choices).
bool inFieldRange(EntryField field, float value);

// What a choice field shows for its value: "1" or "2" mats, "AXIAL" or "TRANSVERSAL"; a value
// that is no choice shows as its number.
std::string choiceWord(EntryField field, float value);
// The other choice of a choice field (each has two), which either arrow key steps to; from a
// value that is no choice, the first choice.
float otherChoice(EntryField field, float value);

// The inputs as the screen starts them from a record: a mat count other than 2 becomes 1 and a
// mat position in use that is neither axial nor transversal becomes axial, so that every choice
// shows one of its words. Everything else stays as it is.
MatInputs startingChoices(MatInputs inputs);

// Why a text typed into the field is refused, for the message row: the field's range, or the
// form a number takes (an exponent needs a decimal point before it: "6.E-7").
std::string entryRefusalMessage(EntryField field, std::string_view typed);

// Draws a field with the value in the given colours (a choice as its word), then 7 on 1.
void drawEntryField(Console& console, EntryField field, float value, int foreground, int background);

}  // namespace radon
