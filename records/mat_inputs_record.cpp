/*
 * Maps the mat inputs to twelve floats in a fixed order and back. inputNumbers and inputsOf mirror
 * each other: a change of order in one needs the same change in the other, or stored numbers land
 * in the wrong fields.
 */
#include "records/mat_inputs_record.h"

#include <vector>

#include "records/data_files.h"

namespace radon {

namespace {

constexpr int kInputNumbers = 12;
constexpr const char* kInputsFile = "MATSIM.TMP";

std::array<float, kInputNumbers> inputNumbers(const MatInputs& in) {
    return {in.slabLength,     in.slabWidth,      in.permeability,   in.pressure,
            in.matCount,       in.matWidth,       in.matPosition[0], in.matLength[0],
            in.matDistance[0], in.matPosition[1], in.matLength[1],   in.matDistance[1]};
}

MatInputs inputsOf(const std::array<float, kInputNumbers>& n) {
    MatInputs in;
    in.slabLength = n[0];
    in.slabWidth = n[1];
    in.permeability = n[2];
    in.pressure = n[3];
    in.matCount = n[4];
    in.matWidth = n[5];
    // Each mat takes three consecutive numbers from index 6: mat 0 uses 6 to 8, mat 1 uses 9 to
    // 11.
    for (int m = 0; m < kMaxMats; ++m) {
        in.matPosition[m] = n[6 + 3 * m];
        in.matLength[m] = n[7 + 3 * m];
        in.matDistance[m] = n[8 + 3 * m];
    }
    return in;
}

}  // namespace

std::optional<MatInputs> readMatInputs(DataFiles& files) {
    const auto numbers = readNumberRecord<kInputNumbers>(files, 1, kInputsFile);
    if (!numbers) return std::nullopt;
    return inputsOf(*numbers);
}

bool writeMatInputs(DataFiles& files, const MatInputs& inputs) {
    std::vector<Item> items;
    for (float number : inputNumbers(inputs)) items.push_back(numberItem(number));
    // The items were built with the default zone separator, so the last one is changed to end the
    // line.
    items.back().separator = Separator::LineEnd;
    if (!files.openForWriting(1, kInputsFile)) return false;
    if (!files.writeItems(1, items)) {
        files.abandonFile(1);
        return false;
    }
    return files.closeFile(1);
}

}  // namespace radon
