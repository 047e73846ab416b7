#pragma once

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
struct StudyCase {
    std::vector<std::pair<std::string, CaseJson>> changes;  // input, value: what differs from the base
    CaseJson json;                                          // the case as run
    std::string problem;                                    // why the changes cannot be made
};

struct Study {
    std::vector<std::string> inputs;  // the varied inputs, in order: the columns of the table
    std::vector<StudyCase> cases;
    std::string fingerprint;  // tells the tables of one study from those of another
};

// The cases of a study file's JSON. False, with the reason, for a study that cannot be read as one,
// and for one that names an input the case format does not have (pits[*].suction, with the
// nearest name) or a place its case does not have (pits[2].y_ft on a base of two pits): checked
// up front, so that it never runs every case as refused.
bool readStudy(const CaseJson& json, Study& study, std::string& problem);

// Sets the input at the place in the case; false, with the reason, when there is no such place.
bool setCaseInput(CaseJson& json, const std::string& place, const CaseJson& value, std::string& problem);

}  // namespace radon
