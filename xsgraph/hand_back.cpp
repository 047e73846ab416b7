#include "hand_back.h"

#include "console.h"

namespace radon {

std::int16_t heldDataReady(Console& console) {
    if (!console.openForReading(1, "FLAG.TMP")) return 0;
    const auto skipTitle = console.readNumber(1);
    const auto dataReady = console.readNumber(1);
    console.closeFile(1);
    const auto isFlag = [](const std::optional<float>& value) {
        return value && (*value == 0 || *value == -1);
    };
    if (!isFlag(skipTitle) || !isFlag(dataReady)) return 0;
    return static_cast<std::int16_t>(*dataReady);
}

void handBackToMatsim(Console& console, std::int16_t dataReady) {
    // Same line as MATSIM's own writer: skipTitle, the zone separator, dataReady, the line end.
    if (console.openForWriting(1, "FLAG.TMP")) {
        console.writeItems(1, {numberItem(-1, Separator::Zone), numberItem(dataReady, Separator::LineEnd)});
        console.closeFile(1);
    }
    console.runProgram("MATSIM");
}

}  // namespace radon
