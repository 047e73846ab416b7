#pragma once

#include <string>

#include "batch/run_summary.h"

namespace radon {

// The summary of a run of the converged solver (summary.converged is set): marked as converged,
// with its iterations and residual, its flows through every face, its efficiency, and the
// relaxation's own measures of the same field.
std::string convergedSummaryText(const RunSummary& summary);
std::string convergedSummaryJson(const RunSummary& summary);

}  // namespace radon
