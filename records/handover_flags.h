#pragma once

#include <cstdint>

namespace radon {

class DataFiles;

// What MATSIM learns from the program that started it, kept in FLAG.TMP. Each flag is 0 (no) or
// -1 (yes).
struct HandoverFlags {
    std::int16_t skipTitle = 0;  // -1: back from ENTER or XSGRAPH, so no title and introduction
    std::int16_t dataReady = 0;  // -1: MATSIM.TMP holds the inputs of the next analysis
    bool operator==(const HandoverFlags&) const = default;
};

// Reads FLAG.TMP (as file 1). A missing or unreadable file, or one holding anything but two flags
// of 0 or -1, counts as (0, 0): a fresh start without inputs.
HandoverFlags readHandoverFlags(DataFiles& files);

// Writes FLAG.TMP (as file 1): skipTitle, the zone separator, dataReady, the line end; whole or
// not at all. False when it could not be stored.
bool writeHandoverFlags(DataFiles& files, const HandoverFlags& flags);

}  // namespace radon
