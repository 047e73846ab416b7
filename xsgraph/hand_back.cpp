#include "xsgraph/hand_back.h"

#include "console/console.h"
#include "records/handover_flags.h"

namespace radon {

std::int16_t heldDataReady(Console& console) {
    return readHandoverFlags(console.files()).dataReady;
}

void handBackToMatsim(Console& console, std::int16_t dataReady) {
    writeHandoverFlags(console.files(), {-1, dataReady});
    console.runProgram("MATSIM");
}

}  // namespace radon
