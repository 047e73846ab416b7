/*
 * Reads a case's JSON into a BatchRequest, and writes model inputs and pipes back as JSON in the
 * same format. caseToRequest settles the solver, grid, project texts and criterion first, then
 * hands the object to the pit or the mat reader, which refuses unknown names, reads slab and soil,
 * then the building, then the pits or mats, and the pipes last, since their count depends on what
 * came before. The readers return false with the place and the reason in `problem` and stop at the
 * first fault, so a refused request may be partly filled. One set of field tables serves the
 * refusals, the spelling hints and the list of places.
 */
#include "batch/case_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "batch/flow_units.h"
#include "batch/json_text.h"
#include "batch/leftovers.h"
#include "batch/record_file.h"
#include "batch/typed_number.h"
#include "records/temporary_file.h"

namespace radon {

namespace {

// An input in the models' unit may be given in another unit instead, under its name with that
// unit: x_ft or x_m, pit_radius_cm or pit_radius_in, suction_pa or suction_inwc.
struct OtherUnit {
    // The ending a name has in the models' unit; cutting it off and adding `suffix` gives the
    // other name, so pit_radius_cm becomes pit_radius_in.
    const char* modelSuffix;
    const char* suffix;
    TypedKind kind;
    double (*toModel)(double);
    // Put after the number as it was given, so the converted value travels with a text such as "3
    // m" and not with its figure in feet.
    const char* shown;
};
// The underscore belongs to the suffix: it keeps a name in _cm from matching _m, and
// permeability_cm2, which ends in _cm2, matches no row and so has no second name.
const OtherUnit kOtherUnits[] = {{"_ft", "_m", TypedKind::Distance, metresToFeet, "m"},
                                 {"_cm", "_in", TypedKind::SmallLength, inchesToCentimetres, "in."},
                                 {"_pa", "_inwc", TypedKind::Suction, inchesOfWaterToPascals, "in. w.c."}};

// The text must be longer than the ending, so a bare "_ft" does not count and the stem cut from a
// match is not empty.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The other name of an input in the models' unit, and its unit; nullptr for an input without one.
const OtherUnit* otherUnitOf(const std::string& modelName, std::string& otherName) {
    // The first row whose model suffix fits is taken, and `otherName` is written only then. The
    // pointer returned leads into the static table, so callers may compare it with the address of
    // a row.
    for (const OtherUnit& unit : kOtherUnits) {
        if (!endsWith(modelName, unit.modelSuffix)) continue;
        otherName =
            modelName.substr(0, modelName.size() - std::string(unit.modelSuffix).size()) + unit.suffix;
        return &unit;
    }
    return nullptr;
}

// The fields of one object of the format, each input's other name beside it.
std::vector<std::string> withOtherUnits(std::vector<std::string> fields) {
    // The count is taken before the loop appends, so only the names passed in are looked at. The
    // other names end up after all of them, which lets a search in list order meet the models'
    // names first.
    const std::size_t count = fields.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::string other;
        if (otherUnitOf(fields[i], other)) fields.push_back(other);
    }
    return fields;
}

// The fields of one object of the format, for refusing the others.
// The building's fields (model/building.h, the fine grid only) come in the models' units alone.
const std::vector<std::string> kBuildingFields{"ground", "footprint", "footings", "leaks",
                                               "room_pressure_pa"};
// Applied outside withOtherUnits in the tables below, so room_pressure_pa gains no second name.
// kBuildingFields must stay defined above those tables: objects at namespace scope in one source
// file are initialized in the order they are written.
std::vector<std::string> withBuilding(std::vector<std::string> fields) {
    fields.insert(fields.end(), kBuildingFields.begin(), kBuildingFields.end());
    return fields;
}
const std::vector<std::string> kPitFields =
    withBuilding(withOtherUnits({"model", "note", "project", "solver", "slab", "soil", "pit_radius_cm",
                                 "pits", "grid", "pipes", "criterion_pa"}));
const std::vector<std::string> kMatFields =
    withBuilding(withOtherUnits({"model", "note", "project", "solver", "slab", "soil", "suction_pa",
                                 "mat_width_cm", "mats", "grid", "pipes", "criterion_pa"}));
const std::vector<std::string> kGridFields = withOtherUnits({"cell_cm", "refine"});
// Adds the thickness after the second names are made, so that thickness_cm is accepted and
// thickness_in is refused as unknown.
std::vector<std::string> withThickness(std::vector<std::string> fields) {
    fields.push_back("thickness_cm");
    return fields;
}
const std::vector<std::string> kSlabFields = withThickness(withOtherUnits({"length_ft", "width_ft"}));
const std::vector<std::string> kSoilFields{"permeability_cm2", "layers"};
const std::vector<std::string> kLayerFields{"thickness_cm", "permeability_cm2", "horizontal_to_vertical",
                                            "cells"};
const std::vector<std::string> kGroundFields{"margin_ft", "footing_depth_cm", "depth_ft", "bottom",
                                             "sides",     "beyond_footprint"};
// This list, like the building's others and the pipes', holds the models' names alone. readNumber
// itself would take x_m for x_ft, so it is the check against this list, made before the numbers
// are read, that keeps the other units out.
const std::vector<std::string> kCornerFields{"x_ft", "y_ft"};
const std::vector<std::string> kFootingFields{"x0_ft", "y0_ft", "x1_ft", "y1_ft", "depth_cm"};
const std::vector<std::string> kLeakFields{"perimeter_gap_mm", "walls", "cracks", "openings"};
const std::vector<std::string> kCrackFields{"x0_ft", "y0_ft", "x1_ft", "y1_ft", "width_mm"};
const std::vector<std::string> kOpeningFields{"x_ft", "y_ft", "leakage_area_cm2", "conductance_lps_per_pa"};
const std::vector<std::string> kProjectFields{"client", "address", "date", "author"};
const std::vector<std::string> kPitPointFields = withOtherUnits({"x_ft", "y_ft", "suction_pa"});
const std::vector<std::string> kMatEntryFields = withOtherUnits({"orientation", "length_ft", "distance_ft"});
const std::vector<std::string> kPipesFields{"riser", "branches"};
const std::vector<std::string> kPipeFields{"length_ft", "diameter_in", "nominal_in",
                                           "elbows_90", "elbows_45",   "other_k"};

// Edits (insert, delete, replace) that turn one name into the other.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // One row of the edit table is kept: before round i it holds the edits from the first i - 1
    // letters of `a` to each beginning of `b`. It starts as 0, 1, 2 and so on, the insertions
    // needed from an empty name.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old value at j is saved before it is overwritten, because the next column needs
            // it as its diagonal.
            const std::size_t above = row[j];
            // The least of dropping a letter of `a`, adding one of `b`, and replacing or keeping
            // the letter. From "ab" to "b" the row goes from 0 1 to 1 1 and then to 2 1, so the
            // distance is 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// An empty parent is the case itself, whose fields are named without a leading dot.
std::string placeOf(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "." + name;
}

}  // namespace

// Gives a phrase that starts with a space, ready to be put after a reason, or "" when no known
// name is near enough. The length limit also bounds the work of the edit distance, which grows
// with the product of the two lengths.
std::string didYouMean(const std::string& name, const std::vector<std::string>& known) {
    // A name far longer than any of the format's is no misspelling of one.
    if (name.size() > 64 || known.empty()) return "";
    // A name without its unit is the input of that name ("suction" for suction_pa).
    for (const std::string& field : known)
        if (field.rfind(name + "_", 0) == 0) return " (did you mean " + field + "?)";
    // Of names equally near, min_element takes the first, so the order of the field list decides.
    const auto nearest = std::min_element(known.begin(), known.end(), [&](const auto& a, const auto& b) {
        return editDistance(name, a) < editDistance(name, b);
    });
    // Up to 8 letters allow 2 edits, and longer names a third of their length. "suctoin_pa" has 10
    // letters, which allows 3; its swapped letters count as 2 edits, so suction_pa is suggested.
    if (editDistance(name, *nearest) <= std::max<std::size_t>(2, name.size() / 3))
        return " (did you mean " + *nearest + "?)";
    return "";
}

// The object is named without indexes ("soil.layers", not "soil.layers[0]"), and "" is the case
// itself. A name that is no object of the format, or the pits of a mat case, gives the empty list,
// which is static because a reference to it is returned.
const std::vector<std::string>& caseObjectFields(BatchModel model, const std::string& object) {
    static const std::vector<std::string> none;
    if (object.empty()) return model == BatchModel::Pit ? kPitFields : kMatFields;
    if (object == "slab") return kSlabFields;
    if (object == "soil") return kSoilFields;
    if (object == "grid") return kGridFields;
    if (object == "pits" && model == BatchModel::Pit) return kPitPointFields;
    if (object == "mats" && model == BatchModel::Mat) return kMatEntryFields;
    if (object == "project") return kProjectFields;
    if (object == "soil.layers") return kLayerFields;
    if (object == "ground") return kGroundFields;
    if (object == "footprint") return kCornerFields;
    if (object == "footings") return kFootingFields;
    if (object == "leaks") return kLeakFields;
    if (object == "leaks.cracks") return kCrackFields;
    if (object == "leaks.openings") return kOpeningFields;
    if (object == "pipes") return kPipesFields;
    if (object == "pipes.riser" || object == "pipes.branches") return kPipeFields;
    return none;
}

// Takes places without indexes, like caseObjectFields. leaks.walls is a list too, but of wall
// numbers and not of objects, so caseObjectFields has no fields for it.
bool isCaseList(const std::string& place) {
    static const std::vector<std::string> kLists{"pits",           "mats",        "soil.layers",
                                                 "footprint",      "footings",    "leaks.cracks",
                                                 "leaks.openings", "leaks.walls", "pipes.branches"};
    return std::find(kLists.begin(), kLists.end(), place) != kLists.end();
}

// Works in both directions by the suffix alone, without looking in the field tables: "x_m" gives
// x_ft, "x_ft" gives x_m, and "pits" gives an empty list.
std::vector<std::string> sameInputNames(const std::string& field) {
    for (const OtherUnit& unit : kOtherUnits) {
        if (endsWith(field, unit.suffix)) {
            const std::string stem = field.substr(0, field.size() - std::string(unit.suffix).size());
            std::string other;
            // The models' name rebuilt from the stem must lead back to the same row and the same
            // field, so the two names are a pair whichever of them was asked for.
            if (otherUnitOf(stem + unit.modelSuffix, other) == &unit && other == field)
                return {stem + unit.modelSuffix};
        }
        std::string other;
        if (otherUnitOf(field, other) == &unit) return {other};
    }
    return {};
}

namespace {

// Checks that the object holds only known fields; the reason names the first other one.
bool onlyKnownFields(const CaseJson& object, const std::vector<std::string>& known, const std::string& place,
                     std::string& problem) {
    // The object's own order decides which unknown field is reported when there are several. The
    // callers make sure first that the value is an object.
    for (const auto& [name, value] : object.items()) {
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        problem = placeOf(place, shownText(name)) + ": unknown field" + didYouMean(name, known);
        return false;
    }
    return true;
}

// Called ahead of the field checks in each chain of conditions, so that a number or a list in an
// object's place is reported as such before anything looks for fields in it.
bool isObject(const CaseJson& value, const std::string& place, std::string& problem) {
    if (value.is_object()) return true;
    problem = place + ": give an object ({...}), not " + shownValue(value);
    return false;
}

std::string shortestDecimal(double value) {
    // The shortest form that reads back as the same double takes at most 24 characters
    // (-2.2250738585072014e-308), so 32 are enough and the result's error code needs no check.
    // to_chars does not depend on the locale: the decimal sign is a point.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// The name the object gives an input by: its name in the models' unit, or its other name.
std::string givenName(const CaseJson& object, const std::string& name) {
    std::string other;
    // Used for the messages, so that a pit given by x_m is refused as pits[0].x_m. With neither
    // name present it falls back to the models' name.
    if (otherUnitOf(name, other) && object.is_object() && !object.contains(name) && object.contains(other))
        return other;
    return name;
}

// Reads a number field, if it is there (under its name or its name in the other unit), as the
// command line would read its decimal.
bool readNumber(const CaseJson& object, const std::string& name, const std::string& place,
                std::optional<OptionNumber>& number, std::string& problem) {
    std::string otherName;
    const OtherUnit* other = otherUnitOf(name, otherName);
    // Two values for one input could disagree, so giving both names is refused even when they are
    // equal.
    if (other && object.contains(name) && object.contains(otherName)) {
        problem = placeOf(place, name) + " and " + otherName + ": give one of them";
        return false;
    }
    const bool inOther = other && object.contains(otherName);
    // An absent field is no failure: `number` stays as it was, and the caller tells by it whether
    // the field was given.
    if (!object.contains(name) && !inOther) return true;
    const std::string field = inOther ? otherName : name;
    const CaseJson& value = object.at(field);
    const std::string where = placeOf(place, field);
    // A null counts as a value that was given, so it is refused here and not taken for a missing
    // field.
    if (!value.is_number()) {
        problem = where + ": give a number, not " + shownValue(value);
        return false;
    }
    // A float goes through its shortest decimal, so 0.1 in the file is parsed from the text "0.1",
    // as if typed. An integer is parsed from its own digits.
    number = value.is_number_float() ? parseOptionNumber(shortestDecimal(value.get<double>()))
                                     : parseOptionNumber(value.dump());
    if (!number) {
        problem = where + ": " + shownValue(value) + " is not a number the models can hold";
        return false;
    }
    // The conversion starts from the exact value: 3 under x_m becomes about 9.84 ft, with the text
    // "3 m".
    if (inOther)
        number = convertedOptionNumber(other->toModel(number->exact), number->text + " " + other->shown,
                                       other->kind);
    return true;
}

// A missing field is reported by its name in the models' unit, though its other name would have
// been accepted as well. True guarantees that `number` holds a value, so callers may dereference
// it afterwards.
bool readRequired(const CaseJson& object, const std::string& name, const std::string& place,
                  std::optional<OptionNumber>& number, std::string& problem) {
    if (!readNumber(object, name, place, number, problem)) return false;
    if (!number) problem = placeOf(place, name) + ": missing";
    return number.has_value();
}

// Both objects may be left out, and so may the numbers in them, which leaves the request's values
// as they were. slab.thickness_cm and soil.layers pass the field check here but are read later, by
// readBuilding.
bool readSlabAndSoil(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (json.contains("slab")) {
        const CaseJson& slab = json.at("slab");
        if (!isObject(slab, "slab", problem) || !onlyKnownFields(slab, kSlabFields, "slab", problem) ||
            !readNumber(slab, "length_ft", "slab", request.slabLength, problem) ||
            !readNumber(slab, "width_ft", "slab", request.slabWidth, problem))
            return false;
    }
    if (json.contains("soil")) {
        const CaseJson& soil = json.at("soil");
        if (!isObject(soil, "soil", problem) || !onlyKnownFields(soil, kSoilFields, "soil", problem) ||
            !readNumber(soil, "permeability_cm2", "soil", request.permeability, problem))
            return false;
    }
    return true;
}

// A list of objects at a place (up to `most`), each checked for its fields.
bool isObjectList(const CaseJson& list, const std::string& place, std::size_t most,
                  const std::vector<std::string>& fields, std::string& problem) {
    // An empty list is refused as well: a case without entries leaves the field out.
    if (!list.is_array() || list.empty() || list.size() > most) {
        problem = place + ": give a list ([...]) of 1 to " + std::to_string(most) + " entries";
        return false;
    }
    // Every entry is checked before the caller reads the first, so an unknown field in the last
    // entry is reported ahead of a bad number in the first.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = place + "[" + std::to_string(i) + "]";
        if (!isObject(list[i], at, problem) || !onlyKnownFields(list[i], fields, at, problem)) return false;
    }
    return true;
}

// A number field read as a double, required or left as it is.
bool readValue(const CaseJson& object, const std::string& name, const std::string& place, double& value,
               bool required, std::string& problem) {
    // Reading into a local optional lets a missing optional field leave `value` alone, so the
    // default its owner was made with stands.
    std::optional<OptionNumber> number;
    if (!(required ? readRequired(object, name, place, number, problem)
                   : readNumber(object, name, place, number, problem)))
        return false;
    if (number) value = number->exact;
    return true;
}

// One of two words at a place, as a flag.
bool readChoice(const CaseJson& object, const std::string& name, const std::string& place, const char* yes,
                const char* no, bool& value, std::string& problem) {
    if (!object.contains(name)) return true;
    const CaseJson& given = object.at(name);
    // A value that is not text equals neither word, so a number, a true or a null is refused by
    // this same test.
    if (given != yes && given != no) {
        problem = placeOf(place, name) + ": " + shownValue(given) + " is neither \"" + yes + "\" nor \"" +
                  no + "\"";
        return false;
    }
    value = given == yes;
    return true;
}

// The size lands in one member whatever it measures: millimetres of width for a crack, centimetres
// of depth for a footing. `sizeName` is the field it is read from, so the list a line came from
// decides its unit.
bool readLine(const CaseJson& entry, const std::string& place, const char* sizeName, BuildingLine& line,
              std::string& problem) {
    return readValue(entry, "x0_ft", place, line.x0_ft, true, problem) &&
           readValue(entry, "y0_ft", place, line.y0_ft, true, problem) &&
           readValue(entry, "x1_ft", place, line.x1_ft, true, problem) &&
           readValue(entry, "y1_ft", place, line.y1_ft, true, problem) &&
           readValue(entry, sizeName, place, line.size, true, problem);
}

// Fills the caller's building and may leave it half filled on a refusal; readBuilding drops it
// then, because it has not yet put it in the request.
bool readLeaks(const CaseJson& leaks, BuildingInputs& b, std::string& problem) {
    if (!isObject(leaks, "leaks", problem) || !onlyKnownFields(leaks, kLeakFields, "leaks", problem) ||
        !readValue(leaks, "perimeter_gap_mm", "leaks", b.perimeterGap_mm, false, problem))
        return false;
    if (leaks.contains("walls")) {
        const CaseJson& walls = leaks.at("walls");
        if (!walls.is_array() || walls.empty()) {
            problem =
                "leaks.walls: give a list of the footprint's walls (wall i runs from corner i to i + 1)";
            return false;
        }
        for (std::size_t i = 0; i < walls.size(); ++i) {
            // A wall number must be written as an integer: 2 is taken, while 2.0 is a float in
            // JSON and is refused.
            if (!walls[i].is_number_integer()) {
                problem = "leaks.walls[" + std::to_string(i) + "]: give a wall's number, not " +
                          shownValue(walls[i]);
                return false;
            }
            // Held to -1 to 1048576 before the narrowing to int, so a huge number cannot wrap
            // round to a real wall: -7 becomes -1 and 3000000000 becomes 1048576. A footprint has
            // at most 100 corners, so both ends stay outside its walls. The number is not compared
            // with the footprint here.
            b.walls.push_back(
                static_cast<int>(std::clamp<long long>(walls[i].get<long long>(), -1, 1 << 20)));
        }
    }
    if (leaks.contains("cracks")) {
        const CaseJson& cracks = leaks.at("cracks");
        if (!isObjectList(cracks, "leaks.cracks", 100, kCrackFields, problem)) return false;
        for (std::size_t i = 0; i < cracks.size(); ++i) {
            BuildingLine crack;
            if (!readLine(cracks[i], "leaks.cracks[" + std::to_string(i) + "]", "width_mm", crack, problem))
                return false;
            b.cracks.push_back(crack);
        }
    }
    if (leaks.contains("openings")) {
        const CaseJson& openings = leaks.at("openings");
        if (!isObjectList(openings, "leaks.openings", 100, kOpeningFields, problem)) return false;
        for (std::size_t i = 0; i < openings.size(); ++i) {
            const std::string place = "leaks.openings[" + std::to_string(i) + "]";
            const CaseJson& o = openings[i];
            BuildingOpening opening;
            // The two tests are equal when both fields are there or neither is, so this lets
            // through exactly one of them.
            if (o.contains("leakage_area_cm2") == o.contains("conductance_lps_per_pa")) {
                problem = place + ": give either leakage_area_cm2 or conductance_lps_per_pa";
                return false;
            }
            // Records which of the two sizes was given. Both are read as optional below, since the
            // test above has already made sure of one; the absent one keeps its default.
            opening.byArea = o.contains("leakage_area_cm2");
            if (!readValue(o, "x_ft", place, opening.x_ft, true, problem) ||
                !readValue(o, "y_ft", place, opening.y_ft, true, problem) ||
                !readValue(o, "leakage_area_cm2", place, opening.leakageArea_cm2, false, problem) ||
                !readValue(o, "conductance_lps_per_pa", place, opening.conductance_lps_per_pa, false,
                           problem))
                return false;
            b.openings.push_back(opening);
        }
    }
    return true;
}

// The building's fields of a case; the request keeps them, and their JSON for writing the case back.
bool readBuilding(const CaseJson& json, BatchRequest& request, std::string& problem) {
    // Built aside and put in the request at the end, so a refused building leaves request.building
    // and its JSON untouched.
    BuildingInputs b;
    CaseJson kept = CaseJson::object();
    // The slab and the soil are known to be objects by now, because both callers run
    // readSlabAndSoil first.
    if (json.contains("slab") && json.at("slab").contains("thickness_cm")) {
        if (!readValue(json.at("slab"), "thickness_cm", "slab", b.slabThickness_cm, true, problem))
            return false;
        // The list of fields records which of the building's inputs the case gave. It is also the
        // test, at the end, of whether the case has a building at all.
        b.fields.push_back("slab.thickness_cm");
        kept["slab"]["thickness_cm"] = json.at("slab").at("thickness_cm");
    }
    if (json.contains("soil") && json.at("soil").contains("layers")) {
        const CaseJson& layers = json.at("soil").at("layers");
        if (!isObjectList(layers, "soil.layers", 20, kLayerFields, problem)) return false;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const std::string place = "soil.layers[" + std::to_string(i) + "]";
            BuildingLayer layer;
            // The number of cells is read as a double, like the other numbers, and 0 stands when
            // the field is left out.
            double cells = 0;
            if (!readValue(layers[i], "thickness_cm", place, layer.thickness_cm, true, problem) ||
                !readValue(layers[i], "permeability_cm2", place, layer.permeability_cm2, true, problem) ||
                !readValue(layers[i], "horizontal_to_vertical", place, layer.horizontalToVertical, false,
                           problem) ||
                !readValue(layers[i], "cells", place, cells, false, problem))
                return false;
            // The floor catches fractions: 4.0 passes and 2.5 does not. The limits keep the
            // conversion to int below within range.
            if (cells != std::floor(cells) || cells < 0 || cells > 1000) {
                problem = place + ".cells: give a whole number of cells, 1 to 1000";
                return false;
            }
            layer.cells = static_cast<int>(cells);
            b.layers.push_back(layer);
        }
        b.fields.push_back("soil.layers");
        kept["soil"]["layers"] = layers;
    }
    // The fields are copied as the file gives them, before they are checked. That does no harm,
    // because the copy is used only after all the checks below have passed.
    for (const std::string& name : kBuildingFields)
        if (json.contains(name)) {
            b.fields.push_back(name);
            kept[name] = json.at(name);
        }
    if (json.contains("ground")) {
        const CaseJson& g = json.at("ground");
        if (!isObject(g, "ground", problem) || !onlyKnownFields(g, kGroundFields, "ground", problem) ||
            !readValue(g, "margin_ft", "ground", b.margin_ft, false, problem) ||
            !readValue(g, "footing_depth_cm", "ground", b.footingDepth_cm, false, problem) ||
            !readChoice(g, "bottom", "ground", "open", "closed", b.bottomOpen, problem) ||
            !readChoice(g, "sides", "ground", "open", "closed", b.sidesOpen, problem) ||
            !readChoice(g, "beyond_footprint", "ground", "ground", "outside", b.beyondIsGround, problem))
            return false;
        // b.depth_ft is assigned only when the field is there, so a case without a depth keeps the
        // member's default and does not get this 0.
        double depth = 0;
        if (g.contains("depth_ft")) {
            if (!readValue(g, "depth_ft", "ground", depth, true, problem)) return false;
            b.depth_ft = depth;
        }
    }
    if (json.contains("footprint")) {
        // The corners are kept in the order given, which matters: wall i runs from corner i to the
        // next, and leaks.walls names walls by that number.
        const CaseJson& corners = json.at("footprint");
        if (!isObjectList(corners, "footprint", 100, kCornerFields, problem)) return false;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const std::string place = "footprint[" + std::to_string(i) + "]";
            BuildingPoint corner;
            if (!readValue(corners[i], "x_ft", place, corner.x_ft, true, problem) ||
                !readValue(corners[i], "y_ft", place, corner.y_ft, true, problem))
                return false;
            b.footprint.push_back(corner);
        }
    }
    if (json.contains("footings")) {
        const CaseJson& footings = json.at("footings");
        if (!isObjectList(footings, "footings", 100, kFootingFields, problem)) return false;
        for (std::size_t i = 0; i < footings.size(); ++i) {
            BuildingLine footing;
            if (!readLine(footings[i], "footings[" + std::to_string(i) + "]", "depth_cm", footing, problem))
                return false;
            b.footings.push_back(footing);
        }
    }
    if (json.contains("leaks") && !readLeaks(json.at("leaks"), b, problem)) return false;
    if (!readValue(json, "room_pressure_pa", "", b.roomPressure_pa, false, problem)) return false;
    // A case with none of the building's fields leaves the request's building as it was, and does
    // not replace it with one made of defaults.
    if (b.fields.empty()) return true;
    request.building = b;
    request.buildingJson = kept.dump();
    return true;
}

// A list field holding 1 to `most` objects.
bool isEntryList(const CaseJson& json, const std::string& name, std::size_t most, std::string& problem) {
    // The field must be there: callers test for it first. Unlike isObjectList this leaves the
    // entries unchecked, and the pit and mat loops check each one as they read it.
    const CaseJson& list = json.at(name);
    if (!list.is_array() || list.empty() || list.size() > most) {
        problem = name + ": give a list ([...]) of 1 to " + std::to_string(most) + " " + name;
        return false;
    }
    return true;
}

// Whether a distance lies on the slab; the slab is the case's own or the default one.
bool isOnSlab(const OptionNumber& number, float slabSize, const std::string& place, std::string& problem) {
    // Both edges belong to the slab: on a 40 ft slab 0 and 40 pass, while -1 and 40.5 are refused.
    if (number.exact >= 0 && number.exact <= slabSize) return true;
    problem = place + ": " + number.text + " is beyond the slab (0 to " + shortestDecimal(slabSize) + " ft)";
    return false;
}

// Takes the single-precision value, the type of the models' default sizes, and not the exact one.
float sizeOr(const std::optional<OptionNumber>& given, float fallback) {
    return given ? given->value : fallback;
}

// The fine grid of the converged solver: a cell size the command line's --cell-cm overrides, and
// whether to refine it.
bool readGrid(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (!json.contains("grid")) return true;
    const CaseJson& grid = json.at("grid");
    std::optional<OptionNumber> cell;
    if (!isObject(grid, "grid", problem) || !onlyKnownFields(grid, kGridFields, "grid", problem) ||
        !readNumber(grid, "cell_cm", "grid", cell, problem))
        return false;
    // A cell size already in the request wins, but the case's own has been read by then, so a
    // malformed one is refused even when it would not be used.
    if (cell && !request.cellCm) {
        request.cellCm = cell;
        request.cellCmName = "grid.cell_cm";
    }
    if (grid.contains("refine")) {
        if (!grid.at("refine").is_boolean()) {
            problem = "grid.refine: give true or false, not " + grid.at("refine").dump();
            return false;
        }
        // Either side can ask for refinement: a false in the case does not switch off what the
        // request already asks for.
        request.refine = request.refine || grid.at("refine").get<bool>();
    }
    return true;
}

// A count of fittings: a whole number, 0 or more.
bool readCount(const CaseJson& pipe, const std::string& name, const std::string& place, int& count,
               std::string& problem) {
    if (!pipe.contains(name)) return true;
    const CaseJson& value = pipe.at(name);
    // The type is tested before the value is fetched. A count written as 2.0 is a float and is
    // refused; 0 and 1000 are both allowed.
    if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 1000) {
        problem = placeOf(place, name) + ": give a whole number from 0 to 1000, not " + shownValue(value);
        return false;
    }
    count = static_cast<int>(value.get<long long>());
    return true;
}

// One pipe: its length, its bore (the inside diameter, or a nominal size of schedule 40 PVC) and
// its fittings.
bool readPipe(const CaseJson& pipe, const std::string& place, PipeRun& run, std::string& problem) {
    std::optional<OptionNumber> length, diameter, nominal, other;
    if (!isObject(pipe, place, problem) || !onlyKnownFields(pipe, kPipeFields, place, problem) ||
        !readRequired(pipe, "length_ft", place, length, problem) ||
        !readNumber(pipe, "diameter_in", place, diameter, problem) ||
        !readNumber(pipe, "nominal_in", place, nominal, problem) ||
        !readNumber(pipe, "other_k", place, other, problem) ||
        !readCount(pipe, "elbows_90", place, run.elbows90, problem) ||
        !readCount(pipe, "elbows_45", place, run.elbows45, problem))
        return false;
    // Refuses both and neither with one test. After it, exactly one of the two holds a value,
    // which the branches below rely on when they dereference.
    if (diameter.has_value() == nominal.has_value()) {
        problem = place + ": give diameter_in (the bore) or nominal_in (schedule 40 PVC), one of them";
        return false;
    }
    run.lengthFt = length->exact;
    if (diameter) {
        run.insideDiameterIn = diameter->exact;
    } else {
        // The nominal size is only a name for a bore: it is looked up, and the run keeps the
        // inside diameter found. A size the table lacks is refused, not rounded to a near one.
        const std::optional<double> bore = schedule40InsideDiameterIn(nominal->exact);
        if (!bore) {
            problem = place + ".nominal_in: " + nominal->text +
                      " is no schedule 40 size here (1.5, 2, 3, 4 or 6 in.)";
            return false;
        }
        run.insideDiameterIn = *bore;
    }
    if (other) run.otherLossCoefficient = other->exact;
    // The finished run is judged as a whole, after its bore is known. An empty text means there is
    // no objection, and any other is put after the pipe's place.
    const std::string why = pipeProblem(run);
    if (!why.empty()) problem = place + ": " + why;
    return why.empty();
}

// The pipes: a riser to the fan (none when left out) and a branch for every pit (one for the mats).
bool readPipes(const CaseJson& json, std::size_t branchCount, BatchRequest& request, std::string& problem) {
    if (!json.contains("pipes")) return true;
    const CaseJson& pipes = json.at("pipes");
    PipeNetwork network;
    // No riser: a length of no pipe, which loses nothing.
    network.riser.insideDiameterIn = 3;
    if (!isObject(pipes, "pipes", problem) || !onlyKnownFields(pipes, kPipesFields, "pipes", problem) ||
        (pipes.contains("riser") && !readPipe(pipes.at("riser"), "pipes.riser", network.riser, problem)))
        return false;
    // A named empty list, so that the reference below has something to refer to for as long as the
    // function runs. Pipes without branches then fail the count like an empty list.
    const CaseJson empty = CaseJson::array();
    const CaseJson& branches = pipes.contains("branches") ? pipes.at("branches") : empty;
    // A count of 0 means that the case does not say how many pits there are, so any number from 1
    // to kMaxPitOptions passes for now. Otherwise it must match: three pits with two branches are
    // refused. An object has a size too, hence the separate test for a list.
    const bool counted = branchCount == 0 ? branches.size() >= 1 && branches.size() <= kMaxPitOptions
                                          : branches.size() == branchCount;
    if (!branches.is_array() || !counted) {
        problem =
            "pipes.branches: give a list ([...]) of " +
            (branchCount == 0   ? std::string("a pipe for each pit")
             : branchCount == 1 ? std::string("1 pipe")
                                : std::to_string(branchCount) + " pipes, one for each pit in its order");
        return false;
    }
    for (std::size_t i = 0; i < branches.size(); ++i) {
        // The branch is added first and then read in place. `network` is local, so a refusal at a
        // later branch leaves request.pipes as it was.
        network.branches.emplace_back();
        if (!readPipe(branches[i], "pipes.branches[" + std::to_string(i) + "]", network.branches.back(),
                      problem))
            return false;
    }
    request.pipes = network;
    return true;
}

// The order of the calls matters: readBuilding relies on the object checks of readSlabAndSoil, and
// the pits are tested against the slab size that it read.
bool readPitCase(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (!onlyKnownFields(json, kPitFields, "", problem) || !readSlabAndSoil(json, request, problem) ||
        !readBuilding(json, request, problem) ||
        !readNumber(json, "pit_radius_cm", "", request.pitRadius, problem))
        return false;
    // The pits of the defaults or --from: the run checks that there is a branch for each.
    if (!json.contains("pits")) return readPipes(json, 0, request, problem);
    if (!isEntryList(json, "pits", kMaxPitOptions, problem)) return false;
    // A size missing from the request is taken from the defaults, so the pits can be tested even
    // when the case gives no slab.
    const PitInputs defaults = defaultPitInputs();
    const float length = sizeOr(request.slabLength, defaults.slabLength);
    const float width = sizeOr(request.slabWidth, defaults.slabWidth);
    // The case's pits replace those already in the request and are not added to them. This comes
    // after the list itself has been accepted.
    request.pits.clear();
    const CaseJson& pits = json.at("pits");
    for (std::size_t i = 0; i < pits.size(); ++i) {
        const std::string place = "pits[" + std::to_string(i) + "]";
        const CaseJson& pit = pits[i];
        std::optional<OptionNumber> x, y, suction;
        // The numbers are required before they are dereferenced: the chain stops at the first
        // failure, so isOnSlab is not reached with an empty x or y.
        if (!isObject(pit, place, problem) || !onlyKnownFields(pit, kPitPointFields, place, problem) ||
            !readRequired(pit, "x_ft", place, x, problem) || !readRequired(pit, "y_ft", place, y, problem) ||
            !readRequired(pit, "suction_pa", place, suction, problem) ||
            !isOnSlab(*x, length, place + "." + givenName(pit, "x_ft"), problem) ||
            !isOnSlab(*y, width, place + "." + givenName(pit, "y_ft"), problem))
            return false;
        request.pits.push_back({*x, *y, *suction});
    }
    return readPipes(json, request.pits.size(), request, problem);
}

bool readOrientation(const CaseJson& mat, const std::string& place, OptionNumber& position,
                     std::string& problem) {
    if (!mat.contains("orientation")) {
        problem = place + ".orientation: missing";
        return false;
    }
    const CaseJson& value = mat.at("orientation");
    if (value == "axial") {
        // A word is turned into the position number the models use and keeps the word as its text.
        position = OptionNumber{kAxial, kAxial, "axial"};
    } else if (value == "transversal") {
        position = OptionNumber{kTransversal, kTransversal, "transversal"};
    } else if (value.is_number()) {
        // A position other than 1 or -1 is the run's to refuse, as MATSIM refuses it.
        std::optional<OptionNumber> number;
        // The field is known to be there, and "orientation" has no second unit, so success here
        // means that `number` holds a value.
        if (!readNumber(mat, "orientation", place, number, problem)) return false;
        position = *number;
    } else {
        problem = place + ".orientation: " + shownValue(value) + " is neither \"axial\" nor \"transversal\"";
        return false;
    }
    return true;
}

// Follows the same order as readPitCase, but suction and mat width are single inputs of the whole
// case, and there is one branch however many mats are given.
bool readMatCase(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (!onlyKnownFields(json, kMatFields, "", problem) || !readSlabAndSoil(json, request, problem) ||
        !readBuilding(json, request, problem) ||
        !readNumber(json, "suction_pa", "", request.pressure, problem) ||
        !readNumber(json, "mat_width_cm", "", request.matWidth, problem))
        return false;
    if (!json.contains("mats")) return readPipes(json, 1, request, problem);
    if (!isEntryList(json, "mats", kMaxMatOptions, problem)) return false;
    const MatInputs defaults = defaultMatInputs();
    const float length = sizeOr(request.slabLength, defaults.slabLength);
    const float width = sizeOr(request.slabWidth, defaults.slabWidth);
    // As with the pits, the mats of the case take the place of those the request held.
    request.mats.clear();
    const CaseJson& mats = json.at("mats");
    for (std::size_t i = 0; i < mats.size(); ++i) {
        const std::string place = "mats[" + std::to_string(i) + "]";
        const CaseJson& mat = mats[i];
        OptionNumber position;
        std::optional<OptionNumber> matLength, distance;
        if (!isObject(mat, place, problem) || !onlyKnownFields(mat, kMatEntryFields, place, problem) ||
            !readOrientation(mat, place, position, problem) ||
            !readRequired(mat, "length_ft", place, matLength, problem) ||
            !readRequired(mat, "distance_ft", place, distance, problem))
            return false;
        // An axial mat's distance is measured across the width, a transversal one's along the length.
        const float across = position.value == kTransversal ? length : width;
        if (!isOnSlab(*distance, across, place + "." + givenName(mat, "distance_ft"), problem)) return false;
        request.mats.push_back({position, *matLength, *distance});
    }
    // One fan draws on the mats through one pipe.
    return readPipes(json, 1, request, problem);
}

// A single-precision value as a JSON number that reads back as the same value: whole numbers as
// integers, others by their shortest decimal.
CaseJson numberJson(float value) {
    // Whole numbers become integers, so 40 is written as 40 and not as 40.0.
    if (value == static_cast<float>(static_cast<long long>(value)) && value > -1e15f && value < 1e15f)
        return static_cast<long long>(value);
    // The shortest decimal of the float is read again as a double, so 0.1f is written as 0.1.
    // Widening it directly would give 0.10000000149011612.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    double decimal = 0;
    std::from_chars(text.data(), result.ptr, decimal);
    return decimal;
}

CaseJson slabJson(float length, float width) {
    CaseJson slab;
    slab["length_ft"] = numberJson(length);
    slab["width_ft"] = numberJson(width);
    return slab;
}

CaseJson soilJson(float permeability) {
    CaseJson soil;
    soil["permeability_cm2"] = numberJson(permeability);
    return soil;
}

}  // namespace

// Lists both the objects and the fields inside them, with [] for any entry of a list: "pits",
// "pits[].x_ft" and "pits[].x_m" for the pit model. It draws on the same tables that refuse
// unknown fields, so a name added to one of them shows up here too.
std::vector<std::string> caseFieldPlaces(BatchModel model) {
    std::vector<std::string> places;
    const auto add = [&](const std::string& prefix, const std::vector<std::string>& fields) {
        for (const std::string& field : fields) places.push_back(prefix + field);
    };
    add("", model == BatchModel::Pit ? kPitFields : kMatFields);
    add("slab.", kSlabFields);
    add("soil.", kSoilFields);
    add("soil.layers[].", kLayerFields);
    add("grid.", kGridFields);
    add("project.", kProjectFields);
    if (model == BatchModel::Pit)
        add("pits[].", kPitPointFields);
    else
        add("mats[].", kMatEntryFields);
    add("ground.", kGroundFields);
    add("footprint[].", kCornerFields);
    add("footings[].", kFootingFields);
    add("leaks.", kLeakFields);
    add("leaks.cracks[].", kCrackFields);
    add("leaks.openings[].", kOpeningFields);
    add("pipes.", kPipesFields);
    add("pipes.riser.", kPipeFields);
    add("pipes.branches[].", kPipeFields);
    // Sorted by name, so the result does not depend on the order of the tables or of the calls
    // above.
    std::sort(places.begin(), places.end());
    return places;
}

// The bore is written as diameter_in even when the case gave a nominal size, because a run keeps
// only the diameter. Reading the result back needs no lookup.
CaseJson pipesCaseJson(const PipeNetwork& pipes) {
    const auto pipeJson = [](const PipeRun& run) {
        CaseJson pipe;
        pipe["length_ft"] = run.lengthFt;
        pipe["diameter_in"] = run.insideDiameterIn;
        if (run.elbows90 != 0) pipe["elbows_90"] = run.elbows90;
        if (run.elbows45 != 0) pipe["elbows_45"] = run.elbows45;
        if (run.otherLossCoefficient != 0) pipe["other_k"] = run.otherLossCoefficient;
        return pipe;
    };
    CaseJson json;
    const PipeRun& riser = pipes.riser;
    // A riser with no length and no losses is what readPipes sets up when a case has none, so it
    // is left out here and comes back the same way.
    if (riser.lengthFt != 0 || riser.elbows90 != 0 || riser.elbows45 != 0 || riser.otherLossCoefficient != 0)
        json["riser"] = pipeJson(riser);
    json["branches"] = CaseJson::array();
    for (const PipeRun& branch : pipes.branches) json["branches"].push_back(pipeJson(branch));
    return json;
}

// Goes through text so that the number is parsed like one from a case. A value the parser refuses
// gives a default OptionNumber, and the caller is not told.
OptionNumber optionNumberOf(double value) {
    return parseOptionNumber(shortestDecimal(value)).value_or(OptionNumber{});
}

bool caseToRequest(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (!json.is_object()) {
        problem = "a case is an object ({...}), not " + shownValue(json);
        return false;
    }
    // The presence of the model is tested before all else, but its value is looked at last, so an
    // unknown model is reported only when the shared fields are in order.
    if (!json.contains("model")) {
        problem = "model: missing (\"pit\" or \"mat\")";
        return false;
    }
    // When the request already has a solver of its own, the case's is not even read, so a wrong
    // word there goes unreported.
    if (json.contains("solver") && !request.solverGiven) {
        const CaseJson& solver = json.at("solver");
        if (solver == "exact") {
            request.solver = BatchSolver::Exact;
        } else if (solver == "converged") {
            request.solver = BatchSolver::Converged;
        } else {
            problem = "solver: " + shownValue(solver) + " is neither \"exact\" nor \"converged\"";
            return false;
        }
    }
    if (!readGrid(json, request, problem)) return false;
    if (!readReportProject(json, request.project, problem)) return false;
    // The criterion of the efficiency; --criterion-pa wins over it.
    std::optional<OptionNumber> criterion;
    if (!readNumber(json, "criterion_pa", "", criterion, problem)) return false;
    // Written as the negation of the allowed range, so a value that compares false with everything
    // would be refused too. Both ends are allowed: -5 passes and 5 does not.
    if (criterion && !(criterion->exact >= -2000 && criterion->exact <= 0)) {
        problem = "criterion_pa: " + criterion->text +
                  " is not a pressure from -2000 to 0 Pa (negative under suction)";
        return false;
    }
    if (criterion && !request.criterionPa) request.criterionPa = criterion;
    const CaseJson& model = json.at("model");
    if (model == "pit") {
        // Set before the reader runs, so a request whose case is refused after this point already
        // carries its model.
        request.model = BatchModel::Pit;
        return readPitCase(json, request, problem);
    }
    if (model == "mat") {
        request.model = BatchModel::Mat;
        return readMatCase(json, request, problem);
    }
    problem = "model: " + shownValue(model) + " is neither \"pit\" nor \"mat\"";
    return false;
}

// Fills only the texts that are still empty, so whatever the caller put in `project` beforehand
// wins over the case.
bool readReportProject(const CaseJson& json, ReportProject& project, std::string& problem) {
    // Anything but an object has no texts to give and is no failure here; caseToRequest makes its
    // own check and refuses it.
    if (!json.is_object()) return true;
    const auto take = [&](const CaseJson& value, const std::string& place,
                          std::optional<std::string>& field) {
        // The type is tested even when the text is already set, so a malformed field is refused
        // whether or not it would be used.
        if (!value.is_string()) {
            problem = place + ": give text in quotes, not " + shownValue(value);
            return false;
        }
        if (!field) field = value.get<std::string>();
        return true;
    };
    // A note was always free to be anything; the title page shows it when it is text.
    if (json.contains("note") && json.at("note").is_string() && !project.note)
        project.note = json.at("note").get<std::string>();
    if (!json.contains("project")) return true;
    const CaseJson& given = json.at("project");
    if (!isObject(given, "project", problem) || !onlyKnownFields(given, kProjectFields, "project", problem))
        return false;
    // Pairs each name with the address of its member, so the loop writes straight into the
    // caller's project. The texts found before a bad one stay written. The order here decides
    // which bad field is reported first.
    const std::pair<const char*, std::optional<std::string>*> fields[] = {{"client", &project.client},
                                                                          {"address", &project.address},
                                                                          {"date", &project.date},
                                                                          {"author", &project.author}};
    for (const auto& [name, field] : fields)
        if (given.contains(name) && !take(given.at(name), placeOf("project", name), *field)) return false;
    return true;
}

std::optional<CaseJson> readJsonFile(const std::filesystem::path& file, std::string& problem,
                                     std::string* text) {
    // Case, study and table files are small: a device, a pipe or a huge file is refused at once.
    constexpr std::size_t kLargestJsonFile = 64 * 1024 * 1024;
    std::string bytes;
    // The reader gives the bare reason, and the file's name is put in front of it here, as it is
    // below for a text that does not parse.
    if (!readRegularFile(file, "a JSON", kLargestJsonFile, bytes, problem)) {
        problem = file.string() + ": " + problem;
        return std::nullopt;
    }
    std::optional<CaseJson> json = parseJsonText(bytes, problem);
    if (!json) problem = file.string() + ": " + problem;
    // Handed over after the parsing, which still needs the bytes. The caller gets the text even
    // when it is no valid JSON, but not when the file could not be read.
    if (text) *text = std::move(bytes);
    return json;
}

// Indented by two spaces and closed with a line end, which the JSON text itself lacks.
bool writeJsonFile(const std::filesystem::path& file, const CaseJson& json, std::string& problem) {
    return writeTextFile(file, jsonOutput(json, 2) + "\n", problem);
}

bool writeTextFile(const std::filesystem::path& file, const std::string& text, std::string& problem) {
    if (writeWholeFile(file, text, writerTag())) return true;
    problem = file.string() + ": cannot be written";
    return false;
}

// Writes the models' units alone, in names that readPitCase accepts. The inputs carry no solver,
// grid, building or pipes here, so the case has none of these either.
CaseJson pitCaseJson(const PitInputs& inputs) {
    CaseJson json;
    json["model"] = "pit";
    json["slab"] = slabJson(inputs.slabLength, inputs.slabWidth);
    json["soil"] = soilJson(inputs.permeability);
    json["pit_radius_cm"] = numberJson(inputs.pitRadius);
    CaseJson pits = CaseJson::array();
    // Only the active points are written, not the whole arrays, so the number of entries in the
    // list is the number of pits when the case is read back.
    for (int i = 0; i < activeSuctionPoints(inputs); ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        CaseJson pit;
        pit["x_ft"] = numberJson(inputs.suctionX[at]);
        pit["y_ft"] = numberJson(inputs.suctionY[at]);
        pit["suction_pa"] = numberJson(inputs.appliedPressure[at]);
        pits.push_back(pit);
    }
    json["pits"] = pits;
    return json;
}

// The counterpart of readMatCase, in the models' units: one suction and one mat width for the
// case, and an entry for each mat.
CaseJson matCaseJson(const MatInputs& inputs) {
    CaseJson json;
    json["model"] = "mat";
    json["slab"] = slabJson(inputs.slabLength, inputs.slabWidth);
    json["soil"] = soilJson(inputs.permeability);
    json["suction_pa"] = numberJson(inputs.pressure);
    json["mat_width_cm"] = numberJson(inputs.matWidth);
    CaseJson mats = CaseJson::array();
    // The count is 1 or the full number: any value other than 1 writes kMaxMats entries.
    const int count = inputs.matCount == 1 ? 1 : kMaxMats;
    for (int m = 0; m < count; ++m) {
        const std::size_t at = static_cast<std::size_t>(m);
        CaseJson mat;
        const float position = inputs.matPosition[at];
        if (position == kAxial) {
            mat["orientation"] = "axial";
        } else if (position == kTransversal) {
            mat["orientation"] = "transversal";
        } else {
            // A position that is neither of the two words is kept as a number, which
            // readOrientation accepts, so the case carries the same position when it is read
            // again.
            mat["orientation"] = numberJson(position);
        }
        mat["length_ft"] = numberJson(inputs.matLength[at]);
        mat["distance_ft"] = numberJson(inputs.matDistance[at]);
        mats.push_back(mat);
    }
    json["mats"] = mats;
    return json;
}

}  // namespace radon
