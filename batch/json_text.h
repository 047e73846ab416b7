#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace radon {

// The JSON of case, study and table files, with the fields kept in the order written.
using CaseJson = nlohmann::ordered_json;

// The deepest nesting of lists and objects within each other that a file may hold: the formats
// need four, and a value much deeper would take the stack in a copy or a dump.
inline constexpr int kDeepestJson = 64;

// The JSON of a text, or nothing with the reason: a syntax error, a number beyond double, lists and
// objects nested deeper than kDeepestJson, or a key given twice in one object ("line 3, column 5:
// slab.length_ft: given twice in one object"; the name of the first of them).
std::optional<CaseJson> parseJsonText(std::string_view text, std::string& problem);

// A value as a message shows it: its JSON, cut to a few dozen characters ("[1,2]", "\"46\"",
// "[[[[[[[[...").
std::string shownValue(const CaseJson& value);
// A text of the user's (a key, a name, a cell) cut the same way.
std::string shownText(std::string_view text);

// JSON as it is written, to the output or to a file: bytes that are not UTF-8 (a file name or a
// cell of a CSV file can hold any) become U+FFFD, so that a name never stops the writing; and each
// fractional number is in the fewest digits that read back as the same double (nlohmann's own
// writer sometimes gives 17: 22.439330000000002 for 22.43933).
std::string jsonOutput(const CaseJson& json, int indent = -1);

}  // namespace radon
