/*
 * Carries the dataReady flag across the return to MATSIM; FLAG.TMP must be written before that
 * program starts.
 */
#include "xsgraph/hand_back.h"

#include "console/console.h"
#include "records/handover_flags.h"

namespace radon {

std::int16_t heldDataReady(DataFiles& files) {
    return readHandoverFlags(files).dataReady;
}

void handBackToMatsim(Console& console, DataFiles& files, std::int16_t dataReady) {
    writeHandoverFlags(files, {-1, dataReady});
    console.runProgram("MATSIM");
}

}  // namespace radon
