#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "batch/batch_options.h"
#include "batch/layout_picture.h"

namespace radon {

// The plan of a request's settled inputs, before anything runs: the slab, each pit over the model's
// cell it falls in (model/pit_grid.h), the mats over their cells (model/mat_grid.h), the pipes in
// the key. False, with the reason.
bool layoutPlanOf(const BatchRequest& request, LayoutPlan& plan, std::string& problem);

// Draws the plan (with the holes of the test, when one is given) into the file, whole or not at
// all. False, with the reason.
bool drawLayout(const BatchRequest& request, const std::optional<std::string>& testFile,
                const std::string& file, std::string& problem);

// radon-model layout CASE.json --map plan.png [--test TEST.csv]. Returns the exit status.
int runLayoutCommand(const std::string& caseFile, const BatchRequest& options,
                     const std::optional<std::string>& testFile, std::ostream& out, std::ostream& err);

}  // namespace radon
