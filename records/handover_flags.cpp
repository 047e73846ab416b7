/*
 * Turns two flags into one text line and back. A write abandons the open file when its items fail,
 * so the stored file changes only through closeFile.
 */
#include "records/handover_flags.h"

#include <optional>

#include "records/data_files.h"

namespace radon {

namespace {

constexpr const char* kFlagFile = "FLAG.TMP";

// Tests the float before it is cast, so 0.5 is refused instead of truncated to 0, and 40000 never
// reaches the 16-bit type.
bool isFlag(float value) {
    return value == 0 || value == -1;
}

}  // namespace

HandoverFlags readHandoverFlags(DataFiles& files) {
    const auto flags = readNumberRecord<2>(files, 1, kFlagFile);
    if (!flags || !isFlag((*flags)[0]) || !isFlag((*flags)[1])) return {};
    return {static_cast<std::int16_t>((*flags)[0]), static_cast<std::int16_t>((*flags)[1])};
}

bool writeHandoverFlags(DataFiles& files, const HandoverFlags& flags) {
    if (!files.openForWriting(1, kFlagFile)) return false;
    const bool written = files.writeItems(
        1, {numberItem(flags.skipTitle, Separator::Zone), numberItem(flags.dataReady, Separator::LineEnd)});
    if (!written) {
        files.abandonFile(1);
        return false;
    }
    return files.closeFile(1);
}

}  // namespace radon
