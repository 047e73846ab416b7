/*
 * Derives grid counts from the stored inputs and carries them through a one-line file. Set-up
 * reads the inputs, computes the grid and writes it, while writeMatGridRecord takes finished
 * counts; both end in writeCounts, so the line has one layout. File 1 serves every step, which
 * works because the inputs are closed before the counts are opened.
 */
#include "records/mat_grid_record.h"

#include <cmath>
#include <limits>

#include "records/data_files.h"
#include "records/mat_inputs_record.h"

namespace radon {

namespace {

constexpr const char* kGridFile = "MATDIM.TMP";

// The one line of MATDIM.TMP, whole or not at all.
bool writeCounts(DataFiles& files, float nDepth, float nWidth, float nLength) {
    if (!files.openForWriting(1, kGridFile)) return false;
    const bool written =
        files.writeItems(1, {numberItem(nDepth, Separator::Zone), numberItem(nWidth, Separator::Zone),
                             numberItem(nLength, Separator::LineEnd)});
    if (!written) {
        files.abandonFile(1);
        return false;
    }
    return files.closeFile(1);
}

}  // namespace

bool setUpMatGrid(DataFiles& files) {
    const std::optional<MatInputs> inputs = readMatInputs(files);
    if (!inputs) return false;
    const MatGrid grid = matGridOf(*inputs);
    return writeCounts(files, grid.nDepth, grid.nWidth, grid.nLength);
}

bool writeMatGridRecord(DataFiles& files, const MatGridCounts& counts) {
    return writeCounts(files, static_cast<float>(counts.nDepth), static_cast<float>(counts.nWidth),
                       static_cast<float>(counts.nLength));
}

std::optional<MatGridCounts> readMatGridRecord(DataFiles& files) {
    if (!files.openForReading(1, kGridFile)) return std::nullopt;
    int counts[3] = {0, 0, 0};
    for (int& count : counts) {
        // The negated comparison also refuses NaN, and the limit of about 1.07e9 keeps the later
        // cast within int. Negative counts pass.
        const std::optional<float> read = files.readNumber(1);
        // A count beyond the range of int cannot size a field; the caller refuses such grids.
        if (!read || !(std::fabs(*read) < static_cast<float>(std::numeric_limits<int>::max() / 2))) {
            files.closeFile(1);
            return std::nullopt;
        }
        // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
        count = static_cast<int>(std::nearbyint(*read));
    }
    files.closeFile(1);
    return MatGridCounts{counts[0], counts[1], counts[2]};
}

}  // namespace radon
