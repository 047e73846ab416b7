/*
 * Describes the twelve inputs of the entry screen in one table and lets the other screen code
 * find, read, judge and draw a field. The enum value is the key throughout: it indexes the table,
 * and arithmetic on it tells the mat. Reading and writing go through one selector that picks the
 * member of the inputs, so an edit lands directly in the caller's record. The order of the enum
 * and of the table rows has to change together.
 */
#include "enter/entry_fields.h"

#include <string>

#include "console/console.h"
#include "model/mat_input_ranges.h"
#include "model/num_text.h"

namespace radon {

namespace {

constexpr int kUpperWidth = 11;
constexpr int kCountWidth = 3;
constexpr int kPositionWidth = 12;  // "TRANSVERSAL" and its leading blank
constexpr int kTableWidth = 8;

// A choice takes no typed text: whatever is typed is refused, and the keys step the choice.
constexpr FieldRange kNoTypedValue{};

// The ranges of the mat inputs are the model's.
constexpr FieldRange kSlabRange = kMatSlabRange;
constexpr FieldRange kPermeabilityRange = kMatPermeabilityRange;
constexpr FieldRange kPressureRange = kMatPressureRange;
constexpr FieldRange kMatWidthFieldRange = kMatWidthRange;
constexpr FieldRange kMatLengthFieldRange = kMatLengthRange;
constexpr FieldRange kMatDistanceFieldRange = kMatDistanceRange;

// Builds a typed field of the upper frame. The words in rangeText are written by hand, so a change
// of a model range has to be carried over to them.
EntryFieldDescription upper(EntryField id, int row, int column, FieldRange range, std::string_view label,
                            std::string_view rangeText) {
    return {id, EditField{row, column, kUpperWidth, range, false, kBlack, kLightGrey}, label, rangeText};
}

// The row follows from the mat: 15 + 2 - 1 puts mat 2 on row 16. Unlike the upper fields these
// rest in light grey on blue.
EntryFieldDescription cell(EntryField id, int mat, int column, int width, FieldRange range, bool isChoice,
                           std::string_view label, std::string_view rangeText) {
    return {id, EditField{kFirstMatRow + mat - 1, column, width, range, isChoice, kLightGrey, kBlue}, label,
            rangeText};
}

// The rows stand in enum order because the lookup uses the enum value as index and does not
// compare the id; two rows swapped would give each field the other's place, range and label. The
// static table is built on the first call, and references into it stay valid afterwards.
const std::array<EntryFieldDescription, kEntryFieldCount>& fieldTable() {
    static const std::array<EntryFieldDescription, kEntryFieldCount> kTable{
        upper(EntryField::SlabLength, kSlabRow, kLeftFieldColumn, kSlabRange, "Slab length (ft)",
              "from 10 to 150"),
        upper(EntryField::SlabWidth, kSlabRow, kRightFieldColumn, kSlabRange, "Slab width (ft)",
              "from 10 to 150"),
        upper(EntryField::Permeability, kSoilRow, kLeftFieldColumn, kPermeabilityRange, "Permeability (cm2)",
              "from 1.0E-15 to 1.0E-03"),
        upper(EntryField::Pressure, kSoilRow, kRightFieldColumn, kPressureRange, "Pressure (Pa)",
              "from 1 to 2000"),
        EntryFieldDescription{
            EntryField::MatCount,
            EditField{kMatsRow, kLeftFieldColumn, kCountWidth, kNoTypedValue, true, kBlack, kLightGrey},
            "Number of drainmats", "1 or 2"},
        upper(EntryField::MatWidth, kMatsRow, kRightFieldColumn, kMatWidthFieldRange, "Drainmat width (cm)",
              "from 20 to 60"),
        cell(EntryField::Position1, 1, kPositionColumn, kPositionWidth, kNoTypedValue, true,
             "Drainmat 1 position", "AXIAL or TRANSVERSAL"),
        cell(EntryField::Length1, 1, kLengthColumn, kTableWidth, kMatLengthFieldRange, false,
             "Drainmat 1 length (ft)", "from 1 to 145"),
        cell(EntryField::Distance1, 1, kDistanceColumn, kTableWidth, kMatDistanceFieldRange, false,
             "Drainmat 1 distance from edge (ft)", "from 2 to 150"),
        cell(EntryField::Position2, 2, kPositionColumn, kPositionWidth, kNoTypedValue, true,
             "Drainmat 2 position", "AXIAL or TRANSVERSAL"),
        cell(EntryField::Length2, 2, kLengthColumn, kTableWidth, kMatLengthFieldRange, false,
             "Drainmat 2 length (ft)", "from 1 to 145"),
        cell(EntryField::Distance2, 2, kDistanceColumn, kTableWidth, kMatDistanceFieldRange, false,
             "Drainmat 2 distance from edge (ft)", "from 2 to 150"),
    };
    return kTable;
}

bool isPosition(EntryField field) {
    return field == EntryField::Position1 || field == EntryField::Position2;
}

}  // namespace

const EntryFieldDescription& entryFieldDescription(EntryField field) {
    return fieldTable()[static_cast<std::size_t>(field)];
}

const std::array<EntryField, kEntryFieldCount>& allEntryFields() {
    static const std::array<EntryField, kEntryFieldCount> kFields{
        EntryField::SlabLength, EntryField::SlabWidth, EntryField::Permeability, EntryField::Pressure,
        EntryField::MatCount,   EntryField::MatWidth,  EntryField::Position1,    EntryField::Length1,
        EntryField::Distance1,  EntryField::Position2, EntryField::Length2,      EntryField::Distance2,
    };
    return kFields;
}

// Each mat has three fields in a row from Position1 on. Distance1 is two places after it, 2 / 3 +
// 1 = 1; Distance2 is five places after, 5 / 3 + 1 = 2. The fields before Position1 need the early
// 0, since -1 / 3 + 1 would give mat 1.
int matOfField(EntryField field) {
    const int index = static_cast<int>(field);
    const int first = static_cast<int>(EntryField::Position1);
    return index < first ? 0 : (index - first) / 3 + 1;
}

EntryField positionField(int mat) {
    return mat == 1 ? EntryField::Position1 : EntryField::Position2;
}

EntryField lengthField(int mat) {
    return mat == 1 ? EntryField::Length1 : EntryField::Length2;
}

EntryField distanceField(int mat) {
    return mat == 1 ? EntryField::Distance1 : EntryField::Distance2;
}

bool fieldInUse(const MatInputs& inputs, EntryField field) {
    return matOfField(field) != 2 || inputs.matCount == 2;
}

namespace {

// The member of the inputs a field stands for, for both constant and changeable inputs.
template <typename Inputs>
auto& memberOf(Inputs& inputs, EntryField field) {
    // The return type is deduced, so the members returned here have to share one type; the mat
    // count is therefore a float too.
    switch (field) {
        case EntryField::SlabLength:
            return inputs.slabLength;
        case EntryField::SlabWidth:
            return inputs.slabWidth;
        case EntryField::Permeability:
            return inputs.permeability;
        case EntryField::Pressure:
            return inputs.pressure;
        case EntryField::MatCount:
            return inputs.matCount;
        case EntryField::MatWidth:
            return inputs.matWidth;
        default:
            break;
    }
    // The mat fields get here, with an index of 0 or 1. A new field outside the mats needs its own
    // case above: with mat 0 the -1 would convert to a huge index.
    const auto mat = static_cast<std::size_t>(matOfField(field) - 1);
    if (isPosition(field)) return inputs.matPosition[mat];
    if (field == lengthField(static_cast<int>(mat) + 1)) return inputs.matLength[mat];
    return inputs.matDistance[mat];
}

}  // namespace

float& entryValue(MatInputs& inputs, EntryField field) {
    return memberOf(inputs, field);
}

float entryValue(const MatInputs& inputs, EntryField field) {
    return memberOf(inputs, field);
}

bool inFieldRange(EntryField field, float value) {
    // Choices are settled before the range is read, because their table range is the one that
    // accepts no typed value.
    if (field == EntryField::MatCount) return value == 1 || value == 2;
    if (isPosition(field)) return value == kAxial || value == kTransversal;
    const FieldRange& range = entryFieldDescription(field).edit.range;
    // A typed .001 is stored as the single 0.00100000005, a little above the double 0.001. Against
    // unrounded bounds a value typed exactly at a limit could be refused; rounding both sides
    // alike keeps it in.
    const FieldRange single{static_cast<float>(range.low), static_cast<float>(range.high), range.lowIncluded,
                            range.highIncluded};
    return single.contains(value);
}

std::string choiceWord(EntryField field, float value) {
    if (field == EntryField::MatCount && (value == 1 || value == 2)) return value == 1 ? "1" : "2";
    if (isPosition(field) && value == kAxial) return "AXIAL";
    if (isPosition(field) && value == kTransversal) return "TRANSVERSAL";
    // No choice matched, so the plain number is shown, less its leading blank, which the drawing
    // code adds itself.
    const std::string text = numText(value);
    return text.front() == ' ' ? text.substr(1) : text;
}

float otherChoice(EntryField field, float value) {
    if (field == EntryField::MatCount) return value == 1 ? 2 : 1;
    return value == kAxial ? kTransversal : kAxial;
}

MatInputs startingChoices(MatInputs inputs) {
    // The count is settled first because the loop runs up to it. With a count of 1 the second
    // position is left alone even if it is no choice; the screen puts it right when the second mat
    // is switched on.
    if (inputs.matCount != 2) inputs.matCount = 1;
    for (int mat = 1; mat <= inputs.matCount; ++mat) {
        float& position = inputs.matPosition[static_cast<std::size_t>(mat - 1)];
        if (position != kAxial && position != kTransversal) position = kAxial;
    }
    return inputs;
}

std::string entryRefusalMessage(EntryField field, std::string_view typed) {
    const EntryFieldDescription& described = entryFieldDescription(field);
    const std::string range = std::string(described.label) + ": " + std::string(described.rangeText);
    if (described.edit.isChoice) return "Invalid entry. " + range + ", by the arrow keys.";
    // The order of the tests matters: a text that reads as a number is taken to be out of range,
    // and what remains is malformed. 6E-7 has an exponent but no point, 6.E-007 has the point but
    // three digits, and 2,5 has no exponent and gets the general hint.
    if (isIntegerText(typed) || isDecimalText(typed)) return "Invalid entry. " + range + ". Try again...";
    const bool exponent = typed.find_first_of("Ee") != std::string_view::npos;
    if (exponent && typed.find('.') == std::string_view::npos)
        return "Invalid entry. An exponent needs a decimal point, as in 6.E-7. Try again...";
    if (exponent) return "Invalid entry. An exponent has at most two digits, as in 6.E-07. Try again...";
    return "Invalid entry. Not a number of the form 25, 2.5 or 6.E-7. Try again...";
}

void drawEntryField(Console& console, EntryField field, float value, int foreground, int background) {
    const EntryFieldDescription& described = entryFieldDescription(field);
    console.setColour(foreground, background);
    if (described.edit.isChoice) {
        // Shown like a number: a blank first, so the word starts where typed text would.
        const std::string word = " " + choiceWord(field, value);
        console.moveTo(described.edit.row, described.edit.column);
        console.write(word);
        // AXIAL with its blank is 6 characters, so 12 + 1 - 6 = 7 blanks follow and wipe the
        // longer TRANSVERSAL it may replace.
        console.writeBlanks(described.edit.width + 1 - static_cast<int>(word.size()));
    } else {
        drawFieldValue(console, described.edit.row, described.edit.column, described.edit.width, value);
    }
    console.setColour(kLightGrey, kBlue);
}

}  // namespace radon
