#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "batch/batch_options.h"

namespace radon {

// A quantity typed with or without its unit, as contractors give them: a number, then (with or
// without a space) one of the units its kind takes, in any letter case. Without a unit the number
// is in the model's unit.
//
//   distance     ft (feet, foot) or m                     16.5, 16.5ft, 4.9m
//   small length cm or in (inch, inches)                 46, 46cm, 18in
//   suction      Pa or in. w.c. (inwc, inh2o, inwg)      400, 400Pa, 1.6inwc, "1.6 in. w.c."
enum class TypedKind { Distance, SmallLength, Suction };

// The model's unit of the kind: ft, cm or Pa.
const char* modelUnitOf(TypedKind kind);

// The number in the model's unit: a value in another unit converted (batch/flow_units.h) and kept
// to 12 significant digits, so that a decimal of one unit that is a round figure of the other reads
// as that figure (21.336 m is 70 ft); its text then gives both ("4.9 m (16.07611 ft)"). Nothing,
// with the reason, for a text that is no number or has a unit its kind does not take.
std::optional<OptionNumber> parseTypedNumber(std::string_view text, TypedKind kind, std::string& problem);

// A value given in another unit, in the model's unit, as parseTypedNumber gives it.
OptionNumber convertedOptionNumber(double modelValue, const std::string& given, TypedKind kind);

// The value with its unit for a message: "72 ft", or "22 m (72.17848 ft)" as it was given.
std::string numberWithUnit(const OptionNumber& number, const char* modelUnit);

}  // namespace radon
