#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/case_file.h"
#include "batch/report.h"
#include "batch/study_run.h"

namespace radon {

// --report on the commands of the command line. The report is written into a temporary and put in
// place together with the run's other outputs, or not at all.

// A run of pit, mat or run CASE.json: the run as ever (its files, map and summary) with its
// report. Returns the exit status.
int runWithReport(const BatchRequest& request, const std::string& reportFile,
                  const std::function<int(const BatchSession&)>& run, const BatchSession& session);

// The report of a study, from its table as run, with the maps of its best cases (run again, which
// gives the same bits): the outputs a study puts in place with its tables.
StudyOutputs studyReportOutput(const std::string& studyFile, const std::string& reportFile,
                               const std::optional<OptionNumber>& target, const ReportProject& project,
                               const std::optional<std::string>& fanCurve, const BatchSession& session);

// A case run for a report alone (no files of its own): its summary, map and settled inputs.
bool runCaseForReport(const CaseJson& json, const std::string& name, BatchSolver solver,
                      const BatchSession& session, RunReportFacts& facts, std::string& problem);

// The project of a report: `given` (the options), then what `more` names that `given` left unset.
ReportProject projectWith(ReportProject given, const ReportProject& more);

}  // namespace radon
