#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/case_file.h"

namespace radon {

// A study file: a base case and the cases made from it, either listed or as every combination of
// the inputs to vary.
//
//   {"base": {"model": "pit", ...},
//    "vary": {"pits[*].suction_pa": {"from": 100, "to": 400, "step": 50}, "pits[0].x_ft": [15, 20, 25]}}
//   {"base": {...}, "cases": [{"pits[0].x_ft": 15}, {"pits[0].x_ft": 20, "slab.width_ft": 40}]}
//
// An input is named by its place in the case: "slab.length_ft", "pits[1].y_ft", "mats[0]", or
// "pits[*].suction_pa" for that input of every pit (the pits on one fan). A value may be any JSON
// value of that place, a whole list of mats for example. Combinations run with the first input
// varying slowest.

// The most cases a study may have, in either form: its whole table (the rows are held until the
// end) then takes about half a gigabyte at most.
inline constexpr std::size_t kMostStudyCases = 100000;
// The most inputs a study may vary: the table has a column for each in every row.
inline constexpr std::size_t kMostStudyInputs = 64;

using CaseChanges = std::vector<std::pair<std::string, CaseJson>>;  // input, value

struct Study;

// Reads a study's JSON into its cases (see readStudy); taken, when given, is the same JSON, whose
// listed values it takes rather than copies.
struct StudyReader {
    static bool read(const CaseJson& json, CaseJson* taken, Study& study, std::string& problem);
};

// One case of a study, made when it is taken from the study.
struct StudyCase {
    CaseChanges changes;  // what differs from the base
    CaseJson json;        // the case as run
    std::string problem;  // why the changes cannot be made
};

// The cases of a study. Only what differs from the base is held (the changes of each listed case,
// or the values of each varied input, from which a case's changes follow from its number); a case's
// whole JSON is made when the case is taken, so a study of many cases costs little before they run.
class StudyCases {
  public:
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The case at the index (0-based): its changes and the case made from them.
    StudyCase operator[](std::size_t index) const;
    StudyCase at(std::size_t index) const;  // std::out_of_range beyond the cases
    CaseChanges changesAt(std::size_t index) const;
    // A listed case, by its changes.
    void push_back(CaseChanges changes);

  private:
    friend struct StudyReader;
    CaseJson base_;                              // with every input written out
    std::vector<std::string> varied_;            // the inputs of vary, in order
    std::vector<std::vector<CaseJson>> values_;  // their values
    std::vector<CaseChanges> listed_;            // or the cases listed
};

struct Study {
    std::vector<std::string> inputs;  // the varied inputs, in order: the columns of the table
    StudyCases cases;
    std::string fingerprint;  // tells the tables of one study from those of another
    // Of a study read from its file (readStudyFile): the SHA-256 of the file's bytes and the base
    // case's solver as written (empty when it names none), which its tables carry.
    std::string fileSha256;
    std::string baseSolver;
    // The base as written and the study's note, for a report's title page.
    CaseJson writtenBase = CaseJson::object();
    std::optional<std::string> note;
};

// The cases of a study file's JSON. False, with the reason, for a study that cannot be read as one
// (more than kMostStudyCases cases or kMostStudyInputs inputs, or changes that written out would
// come to more than 32 MB, a study file's worth), and for one that names an input the case format
// does not have (pits[*].suction, with the nearest name) or a place its case does not have
// (pits[2].y_ft on a base of two pits): checked up front, so that it never runs every case as
// refused.
bool readStudy(const CaseJson& json, Study& study, std::string& problem);
// The same, taking the listed cases' values out of the JSON rather than copying them.
bool readStudy(CaseJson&& json, Study& study, std::string& problem);

// Reads a study file: counts its cases before it is read into JSON values (a list of millions of
// cases would take gigabytes as values before being refused), then reads it with readStudy.
bool readStudyFile(const std::filesystem::path& file, Study& study, std::string& problem);

// The listed cases of a study file's text, counted without reading them into values, up to one
// more than `most` (counting stops there). 0 for a text that is not a JSON object.
std::size_t listedStudyCases(const std::string& text, std::size_t most);

// Sets the input at the place in the case; false, with the reason, when there is no such place.
bool setCaseInput(CaseJson& json, const std::string& place, const CaseJson& value, std::string& problem);

}  // namespace radon
