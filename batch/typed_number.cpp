/*
 * Reads a number typed with or without a unit and gives it in the model's unit, with the text to
 * show for it. The typed text is cut at the first letter that cannot be an exponent mark; the
 * digits go to parseOptionNumber, and the letters, brought to a plain spelling, are looked up in
 * the table of the kind. The same tables name the model's unit and tell a unit of the wrong kind
 * from a mistyped number.
 */
#include "batch/typed_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "batch/flow_units.h"
#include "model/plain_number.h"

namespace radon {

namespace {

struct TypedUnit {
    const char* shown;                   // in messages and texts
    std::vector<std::string> spellings;  // lower case, without spaces or points
    double (*toModel)(double);           // nullptr: the model's own unit
};

// The model's own unit must stay first in each list, since modelUnitOf takes the front. Spellings
// must have the form normalUnit gives, or they never match. The lists are built once and returned
// by reference.
const std::vector<TypedUnit>& unitsOf(TypedKind kind) {
    static const std::vector<TypedUnit> distance{{"ft", {"ft", "feet", "foot"}, nullptr},
                                                 {"m", {"m"}, metresToFeet}};
    static const std::vector<TypedUnit> smallLength{{"cm", {"cm"}, nullptr},
                                                    {"in.", {"in", "inch", "inches"}, inchesToCentimetres}};
    static const std::vector<TypedUnit> suction{
        {"Pa", {"pa"}, nullptr}, {"in. w.c.", {"inwc", "inh2o", "inwg"}, inchesOfWaterToPascals}};
    switch (kind) {
        case TypedKind::Distance:
            return distance;
        case TypedKind::SmallLength:
            return smallLength;
        case TypedKind::Suction:
            break;
    }
    return suction;
}

const char* unitsText(TypedKind kind) {
    switch (kind) {
        case TypedKind::Distance:
            return "ft or m, e.g. 16.5 or 4.9m";
        case TypedKind::SmallLength:
            return "cm or in., e.g. 46 or 18in";
        case TypedKind::Suction:
            break;
    }
    return "Pa or in. w.c., e.g. 400 or 1.6inwc";
}

// Where the unit starts: the first letter that is not the exponent of the number before it.
std::size_t unitStart(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalpha(c)) continue;
        // D counts as an exponent mark as well as E. In "1e3ft" the e stands between digits and is
        // passed over, so the unit starts at the f, index 3; in "1.6inwc" it starts at the i, also
        // index 3.
        const bool exponentMark = c == 'e' || c == 'E' || c == 'd' || c == 'D';
        const bool afterDigits =
            i > 0 && (std::isdigit(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '.');
        const bool beforeDigits =
            i + 1 < text.size() && (std::isdigit(static_cast<unsigned char>(text[i + 1])) ||
                                    text[i + 1] == '+' || text[i + 1] == '-');
        if (exponentMark && afterDigits && beforeDigits) continue;
        return i;
    }
    return text.size();
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // A text of blanks has no first character to keep, and substr from npos would throw.
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string normalUnit(std::string_view unit) {
    std::string normal;
    for (unsigned char c : unit)
        if (c != ' ' && c != '.' && c != '\t') normal += static_cast<char>(std::tolower(c));
    return normal;
}

// Takes off the last-bit noise of a conversion by writing twelve digits and reading them back:
// 70.00000000000001 becomes 70. Should the reading fail, rounded still holds the value given.
double twelveDigits(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.12g", value);
    double rounded = value;
    std::from_chars(text, text + std::char_traits<char>::length(text), rounded);
    return rounded;
}

}  // namespace

const char* modelUnitOf(TypedKind kind) {
    return unitsOf(kind).front().shown;
}

OptionNumber convertedOptionNumber(double modelValue, const std::string& given, TypedKind kind) {
    OptionNumber number;
    number.exact = twelveDigits(modelValue);
    // Taken from the rounded figure, so that the single-precision value and the text agree with
    // exact.
    number.value = static_cast<float>(number.exact);
    number.text = given + " (" + plainNumber(number.value) + " " + modelUnitOf(kind) + ")";
    number.givenInOtherUnit = true;
    return number;
}

std::optional<OptionNumber> parseTypedNumber(std::string_view text, TypedKind kind, std::string& problem) {
    const std::size_t start = unitStart(text);
    const std::string digits = trimmed(text.substr(0, start));
    const std::string unit = normalUnit(text.substr(start));
    std::optional<OptionNumber> number = parseOptionNumber(digits);
    if (!number) {
        problem = "'" + std::string(text) + "' is not a number";
        return std::nullopt;
    }
    // Empty only when no letter was found, as the unit part otherwise starts with one.
    if (unit.empty()) {
        number->text = std::string(text);
        return number;
    }
    for (const TypedUnit& u : unitsOf(kind)) {
        for (const std::string& spelling : u.spellings) {
            if (unit != spelling) continue;
            if (!u.toModel) {
                // The unit is dropped here because numberWithUnit adds the model's unit back: "46
                // cm" keeps "46".
                number->text = digits;
                return number;
            }
            // As a small length "18in" gives 18 x 2.54 = 45.72, and its text starts with "18 in.".
            return convertedOptionNumber(u.toModel(number->exact), digits + " " + u.shown, kind);
        }
    }
    // A unit of another kind is named as such; letters that are no unit at all are a mistyped number.
    bool anyUnit = false;
    // For a distance, "18in" is found among the small lengths and gets the list of units; "18xy"
    // is found nowhere and is called no number.
    for (TypedKind other : {TypedKind::Distance, TypedKind::SmallLength, TypedKind::Suction})
        for (const TypedUnit& u : unitsOf(other))
            for (const std::string& spelling : u.spellings) anyUnit = anyUnit || unit == spelling;
    problem = anyUnit ? "'" + std::string(text) + "': a unit not understood (" + unitsText(kind) + ")"
                      : "'" + std::string(text) + "' is not a number";
    return std::nullopt;
}

// A converted number's text already carries both units, and an empty modelUnit stands for a
// quantity without one; both return the text as it is. modelUnit must not be null, as its first
// character is read.
std::string numberWithUnit(const OptionNumber& number, const char* modelUnit) {
    if (number.givenInOtherUnit || *modelUnit == '\0') return number.text;
    return number.text + " " + modelUnit;
}

}  // namespace radon
