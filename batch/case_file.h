#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/json_text.h"
#include "model/mat_inputs.h"
#include "model/pit_inputs.h"

namespace radon {

// A case file: the inputs of one run as JSON, every input named with its unit.
//
//   {"model": "pit", "slab": {"length_ft": 50, "width_ft": 50}, "soil": {"permeability_cm2": 6e-07},
//    "pit_radius_cm": 46, "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 400}]}
//   {"model": "mat", "slab": {...}, "soil": {...}, "suction_pa": 400, "mat_width_cm": 48,
//    "mats": [{"orientation": "axial", "length_ft": 25, "distance_ft": 20}]}
//
// An input left out takes its default; the pits or mats given replace those of the defaults. A
// field the format does not know is refused, so that a misspelt name never falls back quietly.
// (CaseJson: batch/json_text.h.)

// Reads a case into the inputs of a request (the model and the input options; the rest of the
// request is left alone). False, with one line that names the place and the reason, when the
// case cannot be run as written. The range checks and refusals of the run itself come later.
bool caseToRequest(const CaseJson& json, BatchRequest& request, std::string& problem);

// The case's "project" ({"client", "address", "date", "author"}, all text) and "note", for the
// report's title page: fills what the options left unset.
bool readReportProject(const CaseJson& json, ReportProject& project, std::string& problem);

// The JSON of a file, or the reason it cannot be read, after the file's name (a syntax error, a
// number beyond double, deep nesting or a key given twice, with its line and column; see
// parseJsonText). `text`, when given, receives the bytes read.
std::optional<CaseJson> readJsonFile(const std::filesystem::path& file, std::string& problem,
                                     std::string* text = nullptr);

// Write the text, or the JSON, whole or not at all (a temporary, then renamed). False, with the reason.
bool writeTextFile(const std::filesystem::path& file, const std::string& text, std::string& problem);
bool writeJsonFile(const std::filesystem::path& file, const CaseJson& json, std::string& problem);

// The case of inputs: numbers written so that they read back as the same single-precision values.
// Only the active pits (mats) are written; the points beyond them are zero in a case, as after
// --pit (--mat) options.
CaseJson pitCaseJson(const PitInputs& inputs);
CaseJson matCaseJson(const MatInputs& inputs);

// Every place a case of the model may hold, sorted: "slab.length_ft", "soil.layers[].cells" (an
// entry of a list is "[]"); a field holding an object or a list is a place too ("soil.layers").
std::vector<std::string> caseFieldPlaces(BatchModel model);

// The pipes as a case holds them (each bore as diameter_in); a riser that loses nothing is left out.
CaseJson pipesCaseJson(const PipeNetwork& pipes);

// A number read the way the command line reads one, from its shortest decimal.
OptionNumber optionNumberOf(double value);

// Every input in the models' unit may be given in another instead, under the name of its unit:
// x_m for x_ft (positions and lengths in m), pit_radius_in, mat_width_in and cell_in for the cm
// (in inches), suction_inwc for suction_pa (in inches of water); a case gives one of the two.

// The fields the format knows in an object of a case of the model: "" the case itself, "slab",
// "soil", "grid", "pits" (a pit) or "mats" (a mat); none for any other.
const std::vector<std::string>& caseObjectFields(BatchModel model, const std::string& object);
// Whether the place of the format ("pits", "soil.layers") is a list of entries.
bool isCaseList(const std::string& place);
// The other names of the same input ("x_ft" for "x_m", "x_m" for "x_ft"); none for most fields.
std::vector<std::string> sameInputNames(const std::string& field);
// " (did you mean NAME?)" for the known name nearest to a misspelt one, or "".
std::string didYouMean(const std::string& name, const std::vector<std::string>& known);

}  // namespace radon
