/*
 * Reads and writes a pair of flags as two numbers in one small file, through file number 1.
 * Reading falls back to default flags whenever the file or either number is unusable.
 */
#include "handover_flags.h"

#include <optional>

#include "data_files.h"

namespace radon {

namespace {

constexpr const char* kFlagFile = "FLAG.TMP";

bool isFlag(float value) {
    return value == 0 || value == -1;
}

}  // namespace

HandoverFlags readHandoverFlags(DataFiles& files) {
    if (!files.openForReading(1, kFlagFile)) return {};
    const std::optional<float> skipTitle = files.readNumber(1);
    const std::optional<float> dataReady = files.readNumber(1);
    files.closeFile(1);
    // One bad value discards both: 0 followed by 2 gives the defaults, not half a pair.
    if (!skipTitle || !dataReady || !isFlag(*skipTitle) || !isFlag(*dataReady)) return {};
    return {static_cast<std::int16_t>(*skipTitle), static_cast<std::int16_t>(*dataReady)};
}

bool writeHandoverFlags(DataFiles& files, const HandoverFlags& flags) {
    if (!files.openForWriting(1, kFlagFile)) return false;
    const bool written = files.writeItems(
        1, {numberItem(flags.skipTitle, Separator::Zone), numberItem(flags.dataReady, Separator::LineEnd)});
    // A partly written file is abandoned, not closed as if complete.
    if (!written) {
        files.abandonFile(1);
        return false;
    }
    return files.closeFile(1);
}

}  // namespace radon
