/*
 * Converts the mat inputs to and from the twelve-number record MATSIM.TMP, supplies the defaults
 * and checks the rules for the mats. inputNumbers and inputsOf must agree on the order of the
 * numbers, since the record carries no names. Reading does not apply the rules: a caller has to
 * ask matInputsBreakRules itself.
 */
#include "mat_inputs.h"

#include <vector>

#include "data_files.h"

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
    // Three numbers per mat follow the six general ones: mat 0 takes n[6] to n[8], mat 1 takes
    // n[9] to n[11]. Twelve numbers have room for two mats, so kInputNumbers must grow with
    // kMaxMats.
    for (int m = 0; m < kMaxMats; ++m) {
        in.matPosition[m] = n[6 + 3 * m];
        in.matLength[m] = n[7 + 3 * m];
        in.matDistance[m] = n[8 + 3 * m];
    }
    return in;
}

// A mat must have a length, leave the margin (ft) of the slab side it runs along, and lie 2 ft
// or more from the edge. A position other than axial or transversal meets no length rule.
bool matBreaksRules(const MatInputs& in, int mat, float margin) {
    bool broken = false;
    const float position = in.matPosition[mat];
    const float length = in.matLength[mat];
    if (length == 0) broken = true;
    // On a 50 ft slab with a margin of 6, an axial mat may be up to 44 ft long; exactly 44 still
    // passes.
    if (position == kAxial && length > in.slabLength - margin) broken = true;
    if (position == kTransversal && length > in.slabWidth - margin) broken = true;
    if (in.matDistance[mat] < 2) broken = true;
    return broken;
}

}  // namespace

MatInputs defaultMatInputs(const MatInputs& current) {
    // Starting from a copy keeps the second mat's fields, which the defaults do not set.
    MatInputs in = current;
    in.slabLength = 50;
    in.slabWidth = 50;
    in.permeability = 6E-07f;
    in.pressure = 400;
    in.matCount = 1;
    in.matWidth = 48;
    in.matPosition[0] = kAxial;
    in.matLength[0] = 25;
    in.matDistance[0] = 20;
    return in;
}

std::optional<MatInputs> readMatInputs(DataFiles& files) {
    const auto numbers = readNumberRecord<kInputNumbers>(files, 1, kInputsFile);
    if (!numbers) return std::nullopt;
    return inputsOf(*numbers);
}

bool writeMatInputs(DataFiles& files, const MatInputs& inputs) {
    std::vector<Item> items;
    for (float number : inputNumbers(inputs)) items.push_back(numberItem(number));
    // The last number closes the record's line.
    items.back().separator = Separator::LineEnd;
    if (!files.openForWriting(1, kInputsFile)) return false;
    if (!files.writeItems(1, items)) {
        // Gives up the partly written record, so that the earlier MATSIM.TMP stays in place.
        files.abandonFile(1);
        return false;
    }
    // The record counts as stored only if closing succeeds as well.
    return files.closeFile(1);
}

bool matInputsBreakRules(const MatInputs& inputs) {
    bool broken = false;
    if (inputs.matCount == 1) {
        if (matBreaksRules(inputs, 0, 6)) broken = true;
    }
    if (inputs.matCount == 2) {
        if (matBreaksRules(inputs, 0, 6)) broken = true;
        // The second mat has a margin of 5 ft, not 6: on a 50 ft side, 45 ft passes here but would
        // break the rule for the first mat.
        if (matBreaksRules(inputs, 1, 5)) broken = true;
    }
    return broken;
}

}  // namespace radon
