#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/case_file.h"
#include "batch/case_run.h"

namespace radon {

// The table of a study: one row per case in case order, written as JSON (study.json) and as CSV
// with a header row (study.csv). Every column of a row is there in every row, null (an empty CSV
// field) where a case has no value.
//
// JSON: {"study": fingerprint, "run": {options}, "cases": all cases of the study, "shard": "K/N",
//        "inputs": [varied inputs], "complete": bool,
//        "rows": [{"case": 1, "inputs": {...}, "status": "done", ...}]}
// A row's status is "done", "refused" (the model refused the case's inputs; the reason says why),
// "failed" (anything else kept the case from its result: a file not written, no memory; the
// reason says what) or "not run" (the study was stopped first); a table with a row failed or not
// run, or without every case of its shard, is not complete.

// The row of a case; the result is left out (nulls) for a case that is refused or not run.
struct StudyRowFacts {
    long long number = 0;  // 1-based, in the whole study
    std::vector<std::pair<std::string, CaseJson>> inputs;
    std::string status;  // done, refused, failed, not run
    std::string reason;
    const CaseResult* result = nullptr;
    CaseFacts facts;
    CaseJson fan;  // the fan's operating point, when a fan curve was given (an object of columns)
};
CaseJson studyRow(const StudyRowFacts& row);

// The columns of a row that are not inputs, in order; the fan's, which a row has with --fan.
const std::vector<std::string>& studyResultColumns();
const std::vector<std::string>& studyFanColumns();

// What a table was run with besides the study's cases, so that the shares of two different runs
// are never merged: the study file's bytes, the base case's solver, the fan curve (the file's name
// and its bytes) and the target.
struct StudyRunOptions {
    std::string studySha256;
    std::string solver = "exact";
    std::optional<std::string> fanFile;  // the name without its folder, which differs between machines
    std::string fanSha256;
    std::optional<double> targetPct;
    std::optional<double> criterionPa;  // --criterion-pa, which every case is counted at
};
// {"study_sha256": ..., "solver": "exact", "fan": null or {"file": ..., "sha256": ...}, "target": null or %},
// with "criterion_pa" when the option gives one (a table without it keeps its old form).
CaseJson studyRunJson(const StudyRunOptions& options);

CaseJson studyTable(const std::string& fingerprint, const CaseJson& run, long long cases, int shard,
                    int shards, const std::vector<std::string>& inputs, std::vector<CaseJson> rows);

// Whether every row is there and has run.
bool isComplete(const CaseJson& table);

std::string studyCsv(const CaseJson& table);

// Writes study.json and study.csv into the directory, each whole or not at all.
bool writeStudyTables(const std::filesystem::path& directory, const CaseJson& table, std::string& problem);

// Joins tables of the shares of one study, each named (its file) for the messages. False, with one
// line naming the table (and the row) and the reason, for a table that is not one a study writes
// (a row that is not an object, a case number outside the table's share, a status no table has...),
// tables of different studies or of runs with different options, or a case given twice with
// different results.
bool mergeStudyTables(const std::vector<CaseJson>& tables, const std::vector<std::string>& names,
                      CaseJson& merged, std::string& problem);

// What an incomplete table lacks, for the line that names it: the shares of `shares` not among
// those given ("share 2/4 (cases 4 to 6) missing"), other cases missing, and the cases not run;
// "" for a complete table.
std::string studyMissingText(const CaseJson& table, int shares = 1, const std::vector<int>& sharesGiven = {});

// The lines the study prints: the cases, the case of the highest efficiency and, given a target,
// the one that reaches it with the least suction (then the least flow).
std::string studySummaryText(const CaseJson& table, const std::optional<OptionNumber>& target);
std::string studySummaryJson(const CaseJson& table, const std::optional<OptionNumber>& target);
// With a fan (the table's run names one) every case is judged at the fan's operating point: its
// efficiency, suction and flow there; a case whose curves do not meet reaches nothing.

// The cases a study's report shows, judged as the summary judges them: the highest efficiencies
// (up to `count`, best first), then the target's case when it is not among them.
std::vector<long long> studyShownCases(const CaseJson& table, const std::optional<OptionNumber>& target,
                                       std::size_t count);

// A single-precision value as a JSON number that reads back the same: its shortest decimal.
CaseJson floatJson(float value);
// A double as a JSON number with every digit (a physical flow, exact from the model's figure).
CaseJson exactJson(double value);
// A derived value (a unit conversion) as a JSON number, to seven significant digits.
CaseJson derivedJson(double value);

}  // namespace radon
