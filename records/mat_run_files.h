#pragma once

#include <optional>

#include "model/mat_model.h"
#include "solver/relaxation.h"

namespace radon {

class DataFiles;

// Which of the two files of a run could not be stored.
enum class MatRunFilesResult { Stored, PressuresNotStored, SummaryNotStored };

// Writes PRES.DAT (j, k and P(1, j, k) of every top-layer cell, j outer, k inner) and then
// OUTP.TMP (flow in, flow out, counter), each whole or not at all. When OUTP.TMP cannot be
// stored after a new PRES.DAT, the summary of the earlier run is removed, as it no longer
// belongs to PRES.DAT.
MatRunFilesResult writeMatRunFiles(DataFiles& files, const PressureField& field, const FlowSummary& summary);

// Reads OUTP.TMP (as file 2): flow in, flow out and counter; the efficiency is not stored.
// Nothing when the file is missing or holds fewer than three numbers.
std::optional<FlowSummary> readMatRunSummary(DataFiles& files);

}  // namespace radon
