#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/case_file.h"
#include "batch/report.h"

namespace radon {

// --report on the commands of the command line.

// A run of pit, mat or run CASE.json: the run as ever (its files, map and summary), then its
// report. Returns the exit status.
int runWithReport(const BatchRequest& request, const std::string& reportFile,
                  const std::function<int(const BatchSession&)>& run, std::ostream& err,
                  const BatchSession& session);

// A study: the study as ever (its table and summary), then the report of its table, with the
// maps of its best cases (run again, which gives the same bits). Returns the exit status.
int runStudyWithReport(const ParsedCommandLine& parsed, const std::string& reportFile,
                       const std::function<int(const BatchSession&)>& run, std::ostream& err,
                       const BatchSession& session);

// A case run for a report alone (no files of its own): its summary, map and settled inputs.
bool runCaseForReport(const CaseJson& json, const std::string& name, BatchSolver solver,
                      const BatchSession& session, RunReportFacts& facts, std::string& problem);

// The project of a report: `given` (the options), then what `more` names that `given` left unset.
ReportProject projectWith(ReportProject given, const ReportProject& more);

}  // namespace radon
