#pragma once

#include <optional>

#include "model/mat_analysis.h"
#include "model/mat_grid.h"

namespace radon {

class DataFiles;

// Reads MATSIM.TMP and writes its grid counts to MATDIM.TMP (both as file 1). False when
// MATSIM.TMP could not be read or MATDIM.TMP not stored.
bool setUpMatGrid(DataFiles& files);

// MATDIM.TMP: nDepth, nWidth and nLength on one zone-separated line.
bool writeMatGridRecord(DataFiles& files, const MatGridCounts& counts);

// Reads MATDIM.TMP (as file 1), each count taken to the nearest whole number (halves to even).
// Nothing when the file is missing or holds fewer than three numbers of a sensible size.
std::optional<MatGridCounts> readMatGridRecord(DataFiles& files);

// The grid record of an analysis in the data files: MATDIM.TMP set up from MATSIM.TMP, and read
// back.
class MatGridFiles : public MatGridStore {
  public:
    explicit MatGridFiles(DataFiles& files) : files_(files) {}
    bool writeGrid() override { return setUpMatGrid(files_); }
    std::optional<MatGridCounts> readGrid() override { return readMatGridRecord(files_); }

  protected:
    DataFiles& files() { return files_; }

  private:
    DataFiles& files_;
};

}  // namespace radon
