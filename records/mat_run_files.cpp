/*
 * Writes the results of a run as two files, pressures first and summary second, and reads the
 * summary back. Each file is closed before the next is opened, so file 1 serves both. The result
 * names the step that failed; when it is the first, the summary is not touched.
 */
#include "records/mat_run_files.h"

#include <string>

#include "records/data_files.h"

namespace radon {

namespace {

constexpr const char* kSummaryFile = "OUTP.TMP";

bool writePressures(DataFiles& files, const PressureField& field) {
    const std::string name = "PRES.DAT";
    if (!files.openForWriting(1, name)) return false;
    // Indices run from 1 to width and length inclusive, one line for each cell: a field 2 wide and
    // 3 long gives six lines, from 1, 1 to 2, 3. A failure part of the way drops the lines already
    // written.
    for (int j = 1; j <= field.width(); ++j) {
        for (int k = 1; k <= field.length(); ++k) {
            const bool written =
                files.writeItems(1, {numberItem(static_cast<float>(j)), numberItem(static_cast<float>(k)),
                                     numberItem(field.at(1, j, k), Separator::LineEnd)});
            if (!written) {
                files.abandonFile(1);
                return false;
            }
        }
    }
    return files.closeFile(1);
}

bool writeSummary(DataFiles& files, const FlowSummary& summary) {
    if (!files.openForWriting(1, kSummaryFile)) return false;
    const bool written = files.writeItems(1, {numberItem(summary.flowIn), numberItem(summary.flowOut),
                                              numberItem(summary.counter, Separator::LineEnd)});
    if (!written) {
        files.abandonFile(1);
        return false;
    }
    return files.closeFile(1);
}

}  // namespace

MatRunFilesResult writeMatRunFiles(DataFiles& files, const PressureField& field, const FlowSummary& summary) {
    if (!writePressures(files, field)) return MatRunFilesResult::PressuresNotStored;
    if (!writeSummary(files, summary)) {
        files.deleteFile(kSummaryFile);
        return MatRunFilesResult::SummaryNotStored;
    }
    return MatRunFilesResult::Stored;
}

std::optional<FlowSummary> readMatRunSummary(DataFiles& files) {
    const auto numbers = readNumberRecord<3>(files, 2, kSummaryFile);
    if (!numbers) return std::nullopt;
    // The indices follow the order in which writeSummary lists its items.
    FlowSummary summary;
    summary.flowIn = (*numbers)[0];
    summary.flowOut = (*numbers)[1];
    summary.counter = (*numbers)[2];
    return summary;
}

}  // namespace radon
