#include "batch/case_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "batch/record_file.h"
#include "records/temporary_file.h"

namespace radon {

namespace {

// The fields of one object of the format, for refusing the others.
const std::vector<std::string> kPitFields{"model",         "note", "solver", "slab",  "soil",
                                          "pit_radius_cm", "pits", "grid",   "pipes", "criterion_pa"};
const std::vector<std::string> kMatFields{"model", "note",       "solver",       "slab",
                                          "soil",  "suction_pa", "mat_width_cm", "mats",
                                          "grid",  "pipes",      "criterion_pa"};
const std::vector<std::string> kGridFields{"cell_cm", "refine"};
const std::vector<std::string> kSlabFields{"length_ft", "width_ft"};
const std::vector<std::string> kSoilFields{"permeability_cm2"};
const std::vector<std::string> kPitPointFields{"x_ft", "y_ft", "suction_pa"};
const std::vector<std::string> kMatEntryFields{"orientation", "length_ft", "distance_ft"};
const std::vector<std::string> kPipesFields{"riser", "branches"};
const std::vector<std::string> kPipeFields{"length_ft", "diameter_in", "nominal_in",
                                           "elbows_90", "elbows_45",   "other_k"};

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

// Checks that the object holds only known fields; the reason names the first other one.
bool onlyKnownFields(const CaseJson& object, const std::vector<std::string>& known, const std::string& place,
                     std::string& problem) {
    for (const auto& [name, value] : object.items()) {
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        problem = placeOf(place, shownText(name)) + ": unknown field";
        // A name far longer than any of the format's is no misspelling of one.
        if (name.size() > 64) return false;
        const auto nearest = std::min_element(known.begin(), known.end(), [&](const auto& a, const auto& b) {
            return editDistance(name, a) < editDistance(name, b);
        });
        if (editDistance(name, *nearest) <= std::max<std::size_t>(2, name.size() / 3))
            problem += " (did you mean " + *nearest + "?)";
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

// Reads a number field, if it is there, as the command line would read its decimal.
bool readNumber(const CaseJson& object, const std::string& name, const std::string& place,
                std::optional<OptionNumber>& number, std::string& problem) {
    if (!object.contains(name)) return true;
    const CaseJson& value = object.at(name);
    const std::string where = placeOf(place, name);
    if (!value.is_number()) {
        problem = where + ": give a number, not " + shownValue(value);
        return false;
    }
    number = value.is_number_float() ? parseOptionNumber(shortestDecimal(value.get<double>()))
                                     : parseOptionNumber(value.dump());
    if (!number) problem = where + ": " + shownValue(value) + " is not a number the models can hold";
    return number.has_value();
}

bool readRequired(const CaseJson& object, const std::string& name, const std::string& place,
                  std::optional<OptionNumber>& number, std::string& problem) {
    if (!object.contains(name)) {
        problem = placeOf(place, name) + ": missing";
        return false;
    }
    return readNumber(object, name, place, number, problem);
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

// A count of fittings: a whole number, 0 or more.
bool readCount(const CaseJson& pipe, const std::string& name, const std::string& place, int& count,
               std::string& problem) {
    if (!pipe.contains(name)) return true;
    const CaseJson& value = pipe.at(name);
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
    if (diameter.has_value() == nominal.has_value()) {
        problem = place + ": give diameter_in (the bore) or nominal_in (schedule 40 PVC), one of them";
        return false;
    }
    run.lengthFt = length->exact;
    if (diameter) {
        run.insideDiameterIn = diameter->exact;
    } else {
        const std::optional<double> bore = schedule40InsideDiameterIn(nominal->exact);
        if (!bore) {
            problem = place + ".nominal_in: " + nominal->text +
                      " is no schedule 40 size here (1.5, 2, 3, 4 or 6 in.)";
            return false;
        }
        run.insideDiameterIn = *bore;
    }
    if (other) run.otherLossCoefficient = other->exact;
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
    const CaseJson empty = CaseJson::array();
    const CaseJson& branches = pipes.contains("branches") ? pipes.at("branches") : empty;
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
        network.branches.emplace_back();
        if (!readPipe(branches[i], "pipes.branches[" + std::to_string(i) + "]", network.branches.back(),
                      problem))
            return false;
    }
    request.pipes = network;
    return true;
}

bool readPitCase(const CaseJson& json, BatchRequest& request, std::string& problem) {
    if (!onlyKnownFields(json, kPitFields, "", problem) || !readSlabAndSoil(json, request, problem) ||
        !readNumber(json, "pit_radius_cm", "", request.pitRadius, problem))
        return false;
    // The pits of the defaults or --from: the run checks that there is a branch for each.
    if (!json.contains("pits")) return readPipes(json, 0, request, problem);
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
            !isOnSlab(*x, length, place + ".x_ft", problem) || !isOnSlab(*y, width, place + ".y_ft", problem))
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
    if (!json.contains("mats")) return readPipes(json, 1, request, problem);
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
        if (!isOnSlab(*distance, across, place + ".distance_ft", problem)) return false;
        request.mats.push_back({position, *matLength, *distance});
    }
    // One fan draws on the mats through one pipe.
    return readPipes(json, 1, request, problem);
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
    if (riser.lengthFt != 0 || riser.elbows90 != 0 || riser.elbows45 != 0 || riser.otherLossCoefficient != 0)
        json["riser"] = pipeJson(riser);
    json["branches"] = CaseJson::array();
    for (const PipeRun& branch : pipes.branches) json["branches"].push_back(pipeJson(branch));
    return json;
}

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
    // The criterion of the efficiency; --criterion-pa wins over it.
    std::optional<OptionNumber> criterion;
    if (!readNumber(json, "criterion_pa", "", criterion, problem)) return false;
    if (criterion && !(criterion->exact >= -2000 && criterion->exact <= 0)) {
        problem = "criterion_pa: " + criterion->text +
                  " is not a pressure from -2000 to 0 Pa (negative under suction)";
        return false;
    }
    if (criterion && !request.criterionPa) request.criterionPa = criterion;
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
