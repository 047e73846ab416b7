#pragma once

#include <filesystem>
#include <optional>
#include <string>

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

// The pipes as a case holds them (each bore as diameter_in); a riser that loses nothing is left out.
CaseJson pipesCaseJson(const PipeNetwork& pipes);

// A number read the way the command line reads one, from its shortest decimal.
OptionNumber optionNumberOf(double value);

}  // namespace radon
