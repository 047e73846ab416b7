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
#include "batch/record_file.h"
#include "batch/typed_number.h"
#include "records/temporary_file.h"

namespace radon {

namespace {

// An input in the models' unit may be given in another unit instead, under its name with that
// unit: x_ft or x_m, pit_radius_cm or pit_radius_in, suction_pa or suction_inwc.
struct OtherUnit {
    const char* modelSuffix;
    const char* suffix;
    TypedKind kind;
    double (*toModel)(double);
    const char* shown;
};
double feetOfMetres(double metres) {
    return metresToFeet(metres);
}
double centimetresOfInches(double inches) {
    return inchesToCentimetres(inches);
}
double pascalsOfInchesOfWater(double inches) {
    return inchesOfWaterToPascals(inches);
}
const OtherUnit kOtherUnits[] = {{"_ft", "_m", TypedKind::Distance, feetOfMetres, "m"},
                                 {"_cm", "_in", TypedKind::SmallLength, centimetresOfInches, "in."},
                                 {"_pa", "_inwc", TypedKind::Suction, pascalsOfInchesOfWater, "in. w.c."}};

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The other name of an input in the models' unit, and its unit; nullptr for an input without one.
const OtherUnit* otherUnitOf(const std::string& modelName, std::string& otherName) {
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
    const std::size_t count = fields.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::string other;
        if (otherUnitOf(fields[i], other)) fields.push_back(other);
    }
    return fields;
}

// The fields of one object of the format, for refusing the others.
const std::vector<std::string> kPitFields =
    withOtherUnits({"model", "note", "solver", "slab", "soil", "pit_radius_cm", "pits", "grid"});
const std::vector<std::string> kMatFields =
    withOtherUnits({"model", "note", "solver", "slab", "soil", "suction_pa", "mat_width_cm", "mats", "grid"});
const std::vector<std::string> kGridFields = withOtherUnits({"cell_cm", "refine"});
const std::vector<std::string> kSlabFields = withOtherUnits({"length_ft", "width_ft"});
const std::vector<std::string> kSoilFields{"permeability_cm2"};
const std::vector<std::string> kPitPointFields = withOtherUnits({"x_ft", "y_ft", "suction_pa"});
const std::vector<std::string> kMatEntryFields = withOtherUnits({"orientation", "length_ft", "distance_ft"});

// Edits (insert, delete, replace) that turn one name into the other.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string placeOf(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "." + name;
}

}  // namespace

std::string didYouMean(const std::string& name, const std::vector<std::string>& known) {
    // A name far longer than any of the format's is no misspelling of one.
    if (name.size() > 64 || known.empty()) return "";
    // A name without its unit is the input of that name ("suction" for suction_pa).
    for (const std::string& field : known)
        if (field.rfind(name + "_", 0) == 0) return " (did you mean " + field + "?)";
    const auto nearest = std::min_element(known.begin(), known.end(), [&](const auto& a, const auto& b) {
        return editDistance(name, a) < editDistance(name, b);
    });
    if (editDistance(name, *nearest) <= std::max<std::size_t>(2, name.size() / 3))
        return " (did you mean " + *nearest + "?)";
    return "";
}

const std::vector<std::string>& caseObjectFields(BatchModel model, const std::string& object) {
    static const std::vector<std::string> none;
    if (object.empty()) return model == BatchModel::Pit ? kPitFields : kMatFields;
    if (object == "slab") return kSlabFields;
    if (object == "soil") return kSoilFields;
    if (object == "grid") return kGridFields;
    if (object == "pits" && model == BatchModel::Pit) return kPitPointFields;
    if (object == "mats" && model == BatchModel::Mat) return kMatEntryFields;
    return none;
}

std::vector<std::string> sameInputNames(const std::string& field) {
    for (const OtherUnit& unit : kOtherUnits) {
        if (endsWith(field, unit.suffix)) {
            const std::string stem = field.substr(0, field.size() - std::string(unit.suffix).size());
            std::string other;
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
    for (const auto& [name, value] : object.items()) {
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        problem = placeOf(place, shownText(name)) + ": unknown field" + didYouMean(name, known);
        return false;
    }
    return true;
}

bool isObject(const CaseJson& value, const std::string& place, std::string& problem) {
    if (value.is_object()) return true;
    problem = place + ": give an object ({...}), not " + shownValue(value);
    return false;
}

std::string shortestDecimal(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// The name the object gives an input by: its name in the models' unit, or its other name.
std::string givenName(const CaseJson& object, const std::string& name) {
    std::string other;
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
    if (other && object.contains(name) && object.contains(otherName)) {
        problem = placeOf(place, name) + " and " + otherName + ": give one of them";
        return false;
    }
    const bool inOther = other && object.contains(otherName);
    if (!object.contains(name) && !inOther) return true;
    const std::string field = inOther ? otherName : name;
    const CaseJson& value = object.at(field);
    const std::string where = placeOf(place, field);
    if (!value.is_number()) {
        problem = where + ": give a number, not " + shownValue(value);
        return false;
    }
    number = value.is_number_float() ? parseOptionNumber(shortestDecimal(value.get<double>()))
                                     : parseOptionNumber(value.dump());
    if (!number) {
        problem = where + ": " + shownValue(value) + " is not a number the models can hold";
        return false;
    }
    if (inOther)
        number = convertedOptionNumber(other->toModel(number->exact), number->text + " " + other->shown,
                                       other->kind);
    return true;
}

bool readRequired(const CaseJson& object, const std::string& name, const std::string& place,
                  std::optional<OptionNumber>& number, std::string& problem) {
    if (!readNumber(object, name, place, number, problem)) return false;
    if (!number) problem = placeOf(place, name) + ": missing";
    return number.has_value();
}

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

// A list field holding 1 to `most` objects.
bool isEntryList(const CaseJson& json, const std::string& name, std::size_t most, std::string& problem) {
    const CaseJson& list = json.at(name);
    if (!list.is_array() || list.empty() || list.size() > most) {
        problem = name + ": give a list ([...]) of 1 to " + std::to_string(most) + " " + name;
        return false;
    }
    return true;
}

// Whether a distance lies on the slab; the slab is the case's own or the default one.
bool isOnSlab(const OptionNumber& number, float slabSize, const std::string& place, std::string& problem) {
    if (number.exact >= 0 && number.exact <= slabSize) return true;
    problem = place + ": " + number.text + " is beyond the slab (0 to " + shortestDecimal(slabSize) + " ft)";
    return false;
}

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
    if (cell && !request.cellCm) {
        request.cellCm = cell;
        request.cellCmName = "grid.cell_cm";
    }
    if (grid.contains("refine")) {
        if (!grid.at("refine").is_boolean()) {
            problem = "grid.refine: give true or false, not " + grid.at("refine").dump();
            return false;
        }
        request.refine = request.refine || grid.at("refine").get<bool>();
    }
    return true;
}

bool readPitCase(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (!onlyKnownFields(json, kPitFields, "", problem) || !readSlabAndSoil(json, request, problem) ||
        !readNumber(json, "pit_radius_cm", "", request.pitRadius, problem))
        return false;
    if (!json.contains("pits")) return true;
    if (!isEntryList(json, "pits", kMaxPitOptions, problem)) return false;
    const PitInputs defaults = defaultPitInputs();
    const float length = sizeOr(request.slabLength, defaults.slabLength);
    const float width = sizeOr(request.slabWidth, defaults.slabWidth);
    request.pits.clear();
    const CaseJson& pits = json.at("pits");
    for (std::size_t i = 0; i < pits.size(); ++i) {
        const std::string place = "pits[" + std::to_string(i) + "]";
        const CaseJson& pit = pits[i];
        std::optional<OptionNumber> x, y, suction;
        if (!isObject(pit, place, problem) || !onlyKnownFields(pit, kPitPointFields, place, problem) ||
            !readRequired(pit, "x_ft", place, x, problem) || !readRequired(pit, "y_ft", place, y, problem) ||
            !readRequired(pit, "suction_pa", place, suction, problem) ||
            !isOnSlab(*x, length, place + "." + givenName(pit, "x_ft"), problem) ||
            !isOnSlab(*y, width, place + "." + givenName(pit, "y_ft"), problem))
            return false;
        request.pits.push_back({*x, *y, *suction});
    }
    return true;
}

bool readOrientation(const CaseJson& mat, const std::string& place, OptionNumber& position,
                     std::string& problem) {
    if (!mat.contains("orientation")) {
        problem = place + ".orientation: missing";
        return false;
    }
    const CaseJson& value = mat.at("orientation");
    if (value == "axial") {
        position = OptionNumber{kAxial, kAxial, "axial"};
    } else if (value == "transversal") {
        position = OptionNumber{kTransversal, kTransversal, "transversal"};
    } else if (value.is_number()) {
        // A position other than 1 or -1 is the run's to refuse, as MATSIM refuses it.
        std::optional<OptionNumber> number;
        if (!readNumber(mat, "orientation", place, number, problem)) return false;
        position = *number;
    } else {
        problem = place + ".orientation: " + shownValue(value) + " is neither \"axial\" nor \"transversal\"";
        return false;
    }
    return true;
}

bool readMatCase(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (!onlyKnownFields(json, kMatFields, "", problem) || !readSlabAndSoil(json, request, problem) ||
        !readNumber(json, "suction_pa", "", request.pressure, problem) ||
        !readNumber(json, "mat_width_cm", "", request.matWidth, problem))
        return false;
    if (!json.contains("mats")) return true;
    if (!isEntryList(json, "mats", kMaxMatOptions, problem)) return false;
    const MatInputs defaults = defaultMatInputs();
    const float length = sizeOr(request.slabLength, defaults.slabLength);
    const float width = sizeOr(request.slabWidth, defaults.slabWidth);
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
    return true;
}

// A single-precision value as a JSON number that reads back as the same value: whole numbers as
// integers, others by their shortest decimal.
CaseJson numberJson(float value) {
    if (value == static_cast<float>(static_cast<long long>(value)) && value > -1e15f && value < 1e15f)
        return static_cast<long long>(value);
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

OptionNumber optionNumberOf(double value) {
    return parseOptionNumber(shortestDecimal(value)).value_or(OptionNumber{});
}

bool caseToRequest(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (!json.is_object()) {
        problem = "a case is an object ({...}), not " + shownValue(json);
        return false;
    }
    if (!json.contains("model")) {
        problem = "model: missing (\"pit\" or \"mat\")";
        return false;
    }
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
    const CaseJson& model = json.at("model");
    if (model == "pit") {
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

std::optional<CaseJson> readJsonFile(const std::filesystem::path& file, std::string& problem,
                                     std::string* text) {
    // Case, study and table files are small: a device, a pipe or a huge file is refused at once.
    constexpr std::size_t kLargestJsonFile = 64 * 1024 * 1024;
    std::string bytes;
    if (!readRegularFile(file, "a JSON", kLargestJsonFile, bytes, problem)) {
        problem = file.string() + ": " + problem;
        return std::nullopt;
    }
    std::optional<CaseJson> json = parseJsonText(bytes, problem);
    if (!json) problem = file.string() + ": " + problem;
    if (text) *text = std::move(bytes);
    return json;
}

bool writeJsonFile(const std::filesystem::path& file, const CaseJson& json, std::string& problem) {
    return writeTextFile(file, jsonOutput(json, 2) + "\n", problem);
}

bool writeTextFile(const std::filesystem::path& file, const std::string& text, std::string& problem) {
    if (writeWholeFile(file, text)) return true;
    problem = file.string() + ": cannot be written";
    return false;
}

CaseJson pitCaseJson(const PitInputs& inputs) {
    CaseJson json;
    json["model"] = "pit";
    json["slab"] = slabJson(inputs.slabLength, inputs.slabWidth);
    json["soil"] = soilJson(inputs.permeability);
    json["pit_radius_cm"] = numberJson(inputs.pitRadius);
    CaseJson pits = CaseJson::array();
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

CaseJson matCaseJson(const MatInputs& inputs) {
    CaseJson json;
    json["model"] = "mat";
    json["slab"] = slabJson(inputs.slabLength, inputs.slabWidth);
    json["soil"] = soilJson(inputs.permeability);
    json["suction_pa"] = numberJson(inputs.pressure);
    json["mat_width_cm"] = numberJson(inputs.matWidth);
    CaseJson mats = CaseJson::array();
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
