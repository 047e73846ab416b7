// The published JSON Schemas of case and study files (docs/case.schema.json, docs/study.schema.json)
// kept in step with the reader: the same places, each number with the unit its name carries, and
// the README's example cases valid by the schema and read by the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/case_file.h"
#include "batch/study_file.h"

namespace radon {
namespace {

using Json = nlohmann::json;

// The build must define RADON_SOURCE_DIR as a string with the root of the source tree. The schemas
// and the README are read from there at run time, whatever the working directory is.
const std::filesystem::path kSource = RADON_SOURCE_DIR;

// If the file cannot be opened, the parser meets an empty input and throws, so a missing schema
// fails the test instead of passing as an empty one.
Json loaded(const std::string& name) {
    std::ifstream file(kSource / "docs" / name);
    return Json::parse(file);
}

// A validator of the schema subset the files use: type, const, enum, properties,
// additionalProperties, required, items, minItems, maxItems, minProperties, minimum,
// exclusiveMinimum, maximum, oneOf and $ref (to a $defs entry or to the case schema).
class Validator {
  public:
    // The case schema is kept because a study schema refers to it by file name, and check never
    // opens files itself.
    Validator(Json caseSchema) : case_(std::move(caseSchema)) {}

    // "" when the value is valid, else the first place and reason.
    std::string check(const Json& value, const Json& schema, const Json& root, const std::string& at) const {
        // A $ref replaces the schema it stands in: the result is returned at once and keywords
        // beside it are not looked at. For case.schema.json both the schema and the root change to
        // case_, so that "#/$defs/..." references inside the case schema are looked up there and
        // not in the study schema.
        if (schema.contains("$ref")) {
            const std::string ref = schema["$ref"];
            if (ref == "case.schema.json") return check(value, case_, case_, at);
            const std::string prefix = "#/$defs/";
            // rfind with position 0 tests whether the text starts with the prefix.
            // "#/$defs/pitCase" then gives "pitCase". The root is const, so operator[] cannot add
            // an entry: the definition named must exist.
            if (ref.rfind(prefix, 0) != 0) return at + ": unknown $ref " + ref;
            return check(value, root["$defs"][ref.substr(prefix.size())], root, at);
        }
        // The type must be a single name; a list of types would throw when isType converts it to a
        // string. The later blocks each test the kind of value first, so number limits do not
        // touch text, for example.
        if (schema.contains("type") && !isType(value, schema["type"]))
            return at + ": not of type " + schema["type"].dump();
        if (schema.contains("const") && value != schema["const"])
            return at + ": not " + schema["const"].dump();
        if (schema.contains("enum")) {
            bool found = false;
            for (const Json& e : schema["enum"]) found = found || e == value;
            if (!found) return at + ": not one of " + schema["enum"].dump();
        }
        // minimum and maximum accept the bound itself, exclusiveMinimum does not: with a bound of
        // 0, a value of 0 passes the first and fails the last.
        if (value.is_number()) {
            const double v = value.get<double>();
            if (schema.contains("minimum") && v < schema["minimum"].get<double>())
                return at + ": below the minimum";
            if (schema.contains("maximum") && v > schema["maximum"].get<double>())
                return at + ": above the maximum";
            if (schema.contains("exclusiveMinimum") && v <= schema["exclusiveMinimum"].get<double>())
                return at + ": not above the minimum";
        }
        if (value.is_object()) {
            if (schema.contains("minProperties") && value.size() < schema["minProperties"].get<std::size_t>())
                return at + ": too few fields";
            for (const Json& name : schema.value("required", Json::array()))
                if (!value.contains(name.get<std::string>()))
                    return at + "." + name.get<std::string>() + ": missing";
            // Keys of this JSON type are kept sorted, so of several bad fields the alphabetically
            // first is the one reported.
            for (const auto& [name, field] : value.items()) {
                const std::string place = at + "." + name;
                if (schema.contains("properties") && schema["properties"].contains(name)) {
                    if (std::string p = check(field, schema["properties"][name], root, place); !p.empty())
                        return p;
                } else if (schema.contains("additionalProperties")) {
                    // Reached only for a field that properties does not list. The value false
                    // refuses it, a schema is applied to it, and true lets it through, as does
                    // leaving the keyword out.
                    const Json& extra = schema["additionalProperties"];
                    if (extra == false) return place + ": not in the schema";
                    if (extra.is_object())
                        if (std::string p = check(field, extra, root, place); !p.empty()) return p;
                }
            }
        }
        if (value.is_array()) {
            if (schema.contains("minItems") && value.size() < schema["minItems"].get<std::size_t>())
                return at + ": too few entries";
            if (schema.contains("maxItems") && value.size() > schema["maxItems"].get<std::size_t>())
                return at + ": too many entries";
            if (schema.contains("items"))
                for (std::size_t i = 0; i < value.size(); ++i)
                    if (std::string p =
                            check(value[i], schema["items"], root, at + "[" + std::to_string(i) + "]");
                        !p.empty())
                        return p;
        }
        // Exactly one option must accept the value, so the loop counts matches and does not stop
        // at the first. The message carries the reason of the last option that failed, which need
        // not be the one the value was meant for; it is empty when all options matched.
        if (schema.contains("oneOf")) {
            int matches = 0;
            std::string last;
            for (const Json& option : schema["oneOf"]) {
                const std::string p = check(value, option, root, at);
                matches += p.empty();
                if (!p.empty()) last = p;
            }
            if (matches != 1) return at + ": matches " + std::to_string(matches) + " of oneOf (" + last + ")";
        }
        // Keywords that check does not know end up here and count as met. A schema that starts to
        // use a new one needs a branch above, or the tests will not apply it.
        return "";
    }

  private:
    // An integer must be stored as one: 3 passes, while 3.0 is parsed as a floating-point number
    // and does not. An unknown type name matches nothing, so a misspelt type in a schema shows up
    // as a failure.
    static bool isType(const Json& value, const Json& type) {
        const std::string t = type;
        if (t == "object") return value.is_object();
        if (t == "array") return value.is_array();
        if (t == "string") return value.is_string();
        if (t == "boolean") return value.is_boolean();
        if (t == "integer") return value.is_number_integer();
        if (t == "number") return value.is_number();
        return false;
    }

    Json case_;
};

// Every place the schema of a model's case describes, as caseFieldPlaces names them, and each
// number's unit as the schema gives it.
void placesOf(const Json& schema, const std::string& prefix, std::set<std::string>& places,
              std::vector<std::pair<std::string, std::string>>& units) {
    // The recursion ends at a schema without properties. References are not followed, so fields
    // are found only where they are written inline.
    if (!schema.contains("properties")) return;
    for (const auto& [name, field] : schema["properties"].items()) {
        const std::string place = prefix + name;
        places.insert(place);
        // A number without x-unit is recorded with an empty unit. unitOfName does not return an
        // empty text, so such a field fails the comparison; a number without a dimension has to
        // say "1".
        if (field.value("type", "") == "number" || field.contains("x-unit"))
            units.push_back({place, field.value("x-unit", "")});
        // Nesting is written into the prefix: length_ft inside slab becomes slab.length_ft, and
        // x_ft in an entry of pits becomes pits[].x_ft, with no index. An array field must have
        // items, since it is read from a const object.
        if (field.value("type", "") == "object") placesOf(field, place + ".", places, units);
        if (field.value("type", "") == "array" && field["items"].is_object())
            placesOf(field["items"], place + "[].", places, units);
    }
}

// The unit a field's name carries.
std::string unitOfName(const std::string& place) {
    // The first match wins, so _lps_per_pa has to stand before _pa, which also ends it. The
    // underscore keeps the others apart: a name ending in _cm does not end in _m.
    const struct {
        const char* suffix;
        const char* unit;
    } units[] = {{"_lps_per_pa", "L/s per Pa"},
                 {"_cm2", "cm2"},
                 {"_cm", "cm"},
                 {"_ft", "ft"},
                 {"_mm", "mm"},
                 {"_pa", "Pa"},
                 {"_inwc", "in. w.c."},
                 {"_in", "in."},
                 {"_m", "m"}};
    for (const auto& u : units) {
        const std::string s = u.suffix;
        // The length test comes first because the subtraction is unsigned and would wrap around
        // for a name shorter than the suffix.
        if (place.size() > s.size() && place.compare(place.size() - s.size(), s.size(), s) == 0)
            return u.unit;
    }
    return "1";
}

TEST(CaseSchema, HoldsEveryPlaceTheReaderReadsAndNoOther) {
    const Json schema = loaded("case.schema.json");
    const struct {
        BatchModel model;
        const char* definition;
    } models[] = {{BatchModel::Pit, "pitCase"}, {BatchModel::Mat, "matCase"}};
    for (const auto& m : models) {
        std::set<std::string> places;
        std::vector<std::pair<std::string, std::string>> units;
        // The walk starts at the model's own definition, with an empty prefix, so places read the
        // same as in the reader's list.
        placesOf(schema["$defs"][m.definition], "", places, units);
        const std::vector<std::string> read = caseFieldPlaces(m.model);
        // The set yields sorted names without repeats, so caseFieldPlaces has to return its list
        // in that order too.
        EXPECT_EQ(std::vector<std::string>(places.begin(), places.end()), read) << m.definition;
        // Without any units the loop below would pass having compared nothing.
        ASSERT_FALSE(units.empty());
        for (const auto& [place, unit] : units) EXPECT_EQ(unit, unitOfName(place)) << place;
    }
}

// The README's cases and studies: each indented block that is JSON with a "model" or a "base".
std::vector<Json> readmeBlocks() {
    std::ifstream file(kSource / "README.md");
    std::vector<Json> blocks;
    std::string line, block;
    // A block ends at a line that is not indented, or at an empty line once it reads as JSON.
    const auto flush = [&](bool always) {
        // With exceptions turned off, text that is not JSON gives a discarded value. An empty
        // block gives null, which is not discarded and not an object, so nothing is stored for it.
        const Json json = block.empty() ? Json() : Json::parse(block, nullptr, false);
        if (!json.is_discarded() && json.is_object() && (json.contains("model") || json.contains("base")))
            blocks.push_back(json);
        // At an empty line, text that does not parse yet is kept, so a JSON example with a blank
        // line inside is put together from both halves. At an unindented line it is dropped, which
        // clears away indented commands and the like.
        if (always || !json.is_discarded()) block.clear();
    };
    while (std::getline(file, line)) {
        if (line.rfind("    ", 0) == 0) {
            block += line.substr(4) + "\n";
        } else {
            flush(!line.empty());
        }
    }
    // The file may end inside an indented block, and no later line would then close it.
    flush(true);
    return blocks;
}

TEST(CaseSchema, TheReadmesCasesAndStudiesAreValidAndRead) {
    const Json caseSchema = loaded("case.schema.json"), studySchema = loaded("study.schema.json");
    const Validator validator(caseSchema);
    const std::vector<Json> blocks = readmeBlocks();
    int cases = 0, studies = 0, buildings = 0;
    for (const Json& block : blocks) {
        if (block.contains("model")) {
            ++cases;
            // Counts the cases with leaks or a footprint; a case with both counts once, because
            // the two tests are joined before the addition.
            buildings += block.contains("leaks") || block.contains("footprint");
            EXPECT_EQ(validator.check(block, caseSchema, caseSchema, "case"), "") << block.dump();
            // The schema and the reader judge the same block independently, and both must accept
            // it. A new request for each block keeps the fields of one case out of the next.
            BatchRequest request;
            std::string problem;
            EXPECT_TRUE(caseToRequest(block, request, problem)) << problem << "\n" << block.dump();
        } else {
            ++studies;
            EXPECT_EQ(validator.check(block, studySchema, studySchema, "study"), "") << block.dump();
            Study study;
            std::string problem;
            EXPECT_TRUE(readStudy(block, study, problem)) << problem << "\n" << block.dump();
        }
    }
    // An unreadable README or a changed indentation would give no blocks, and the loop would pass
    // without checking any. These lower limits turn that into a failure.
    EXPECT_GE(cases, 3);
    EXPECT_GE(studies, 1);
    EXPECT_GE(buildings, 1);
}

// The validator catches what the reader refuses: a case the schema refuses is one the reader
// refuses too, and the study schema's fields are the reader's.
TEST(CaseSchema, RefusesWhatTheReaderRefuses) {
    const Json caseSchema = loaded("case.schema.json"), studySchema = loaded("study.schema.json");
    const Validator validator(caseSchema);
    // Each text must be valid JSON, as Json::parse throws otherwise, so what is refused is the
    // content. Only the refusal is compared, not the wording, since the schema check and the
    // reader phrase their reasons differently.
    const char* const refused[] = {
        R"({"model": "pit", "ground": {"margin": 3}})",
        R"({"model": "pit", "soil": {"layers": [{"thickness_cm": 10}]}})",
        R"({"model": "pit", "leaks": {"openings": [{"x_ft": 1, "y_ft": 1}]}})",
        R"({"model": "pit", "ground": {"bottom": "shut"}})",
        R"({"model": "mat", "pits": [{"x_ft": 1, "y_ft": 1, "suction_pa": 1}]})",
        R"({"model": "pit", "grid": {"refine": 1}})",
        R"({"model": "pit", "room_pressure_pa": "low"})",
    };
    for (const char* text : refused) {
        const Json json = Json::parse(text);
        EXPECT_NE(validator.check(json, caseSchema, caseSchema, "case"), "") << text;
        BatchRequest request;
        std::string problem;
        EXPECT_FALSE(caseToRequest(json, request, problem)) << text;
    }
    std::set<std::string> fields;
    for (const auto& [name, field] : studySchema["properties"].items()) fields.insert(name);
    // The list is exact, so a field added to the study schema has to be added here as well.
    EXPECT_EQ(fields, (std::set<std::string>{"base", "cases", "note", "vary"}));
    Study study;
    std::string problem;
    EXPECT_TRUE(
        readStudy(Json::parse(R"({"base": {"model": "pit"}, "note": "n", "cases": [{}]})"), study, problem))
        << problem;
    // This differs from the accepted study above only in "notes" for "note", so the refusal can
    // come only from the unknown name. The schema check that follows has to refuse the same text.
    EXPECT_FALSE(
        readStudy(Json::parse(R"({"base": {"model": "pit"}, "notes": "n", "cases": [{}]})"), study, problem));
    EXPECT_NE(validator.check(Json::parse(R"({"base": {"model": "pit"}, "notes": "n", "cases": [{}]})"),
                              studySchema, studySchema, "study"),
              "");
}

}  // namespace
}  // namespace radon
