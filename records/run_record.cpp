/*
 * Flattens the inputs and results of an analysis into one line of floats and rebuilds them.
 * recordNumbers and recordOf must keep the same order, in which the results sit among the inputs.
 * Writing builds the items before it opens the file, and abandons the file if they cannot be
 * written.
 */
#include "records/run_record.h"

#include <array>
#include <vector>

#include "records/data_files.h"

namespace radon {

namespace {

// Three suction points are stored whatever suctionCount says, so the length of the record does not
// vary.
constexpr int kRecordNumbers = 17;

// The order of the numbers on the line.
std::array<float, kRecordNumbers> recordNumbers(const PitRunRecord& r) {
    const PitInputs& in = r.inputs;
    return {in.slabLength,  in.slabWidth,         in.permeability, in.pitRadius,          in.suctionCount,
            r.counter,      in.suctionX[0],       in.suctionY[0],  in.appliedPressure[0], r.flowIn,
            r.flowOut,      in.suctionX[1],       in.suctionY[1],  in.appliedPressure[1], in.suctionX[2],
            in.suctionY[2], in.appliedPressure[2]};
}

// Index 5 is the counter. The suction points start at 6, 11 and 14; the first is set apart from
// the second by the flows at 9 and 10.
PitRunRecord recordOf(const std::array<float, kRecordNumbers>& n) {
    PitRunRecord r;
    PitInputs& in = r.inputs;
    in.slabLength = n[0];
    in.slabWidth = n[1];
    in.permeability = n[2];
    in.pitRadius = n[3];
    in.suctionCount = n[4];
    r.counter = n[5];
    in.suctionX[0] = n[6];
    in.suctionY[0] = n[7];
    in.appliedPressure[0] = n[8];
    r.flowIn = n[9];
    r.flowOut = n[10];
    in.suctionX[1] = n[11];
    in.suctionY[1] = n[12];
    in.appliedPressure[1] = n[13];
    in.suctionX[2] = n[14];
    in.suctionY[2] = n[15];
    in.appliedPressure[2] = n[16];
    return r;
}

}  // namespace

bool writeRunRecord(DataFiles& files, const PitInputs& inputs, const FlowSummary& summary) {
    // The values are matched to the members by position, and swapped floats would still compile,
    // so this order must follow PitRunRecord.
    const PitRunRecord record{inputs, summary.counter, summary.flowIn, summary.flowOut};
    std::vector<Item> items;
    for (float number : recordNumbers(record)) items.push_back(numberItem(number));
    items.back().separator = Separator::LineEnd;
    if (!files.openForWriting(1, "suctpit.tmp")) return false;
    if (!files.writeItems(1, items)) {
        files.abandonFile(1);
        return false;
    }
    return files.closeFile(1);
}

std::optional<PitRunRecord> readRunRecord(DataFiles& files) {
    const auto numbers = readNumberRecord<kRecordNumbers>(files, 1, "suctpit.tmp");
    if (!numbers) return std::nullopt;
    return recordOf(*numbers);
}

}  // namespace radon
