#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/study_file.h"

namespace radon {

class RunOutput;

// A case too large to share a core with others: it runs with the solver's own threads.
inline constexpr long long kCaseCellsForOwnThreads = 2000000;

// Runs one case of a study (number: 1-based, in the whole study) and returns its row of the table.
using StudyCaseRunner = std::function<CaseJson(const StudyCase& c, long long number)>;

// Runs the cases of the study's shard side by side, `jobs` at a time, each case with the
// runner, and returns the rows in case order whatever order they finish in. Once the session's
// cancel flag is raised no case starts; a case it stopped, and every case not started, is a row
// "not run". A progress bar with the cases done and the time left is shown when the session shows
// progress.
std::vector<CaseJson> runStudyCases(const Study& study, const StudyOptions& options,
                                    const StudyCaseRunner& runner, std::ostream& err,
                                    const BatchSession& session);

// The row of a case not run (the study was stopped before or during it).
CaseJson notRunRow(const StudyCase& c, long long number);

// Outputs a study puts in place with its tables, or nothing (its report): given the study and its
// table as run. False, with the reason.
using StudyOutputs =
    std::function<bool(RunOutput& output, const Study& study, const CaseJson& table, std::string& problem)>;

// radon-model study STUDY.json: reads the study, runs it and writes its tables, with the outputs
// given (unless it was stopped) all together or none. Returns the exit status: 1 when a case
// failed (a file not written, no memory: anything but the model refusing its inputs).
int runStudyCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err,
                    const BatchSession& session, const StudyOutputs& outputs = {});

// radon-model merge TABLE.json...
int runMergeCommand(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err);

// The first and one past the last case (0-based) of the share: the cases split into N runs of
// equal size, the first shares one case smaller when they do not split evenly.
std::pair<long long, long long> shardCases(long long cases, int shard, int shards);

}  // namespace radon
