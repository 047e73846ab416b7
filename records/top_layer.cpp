/*
 * Loads the pressure layer in three steps, each reading one file through number 1: the grid
 * counts, then the name of the pressure file, then its records. The counts come first because they
 * size the array and bound the cell numbers in the records. Each file is closed before the next is
 * opened, and the first problem ends the load with a message and no layer.
 */
#include "records/top_layer.h"

#include <cmath>

#include "records/data_files.h"

namespace radon {

namespace {

// Larger grids than this come from no analysis; a record holding one is taken as damaged.
constexpr float kMostCells = 4'000'000.0f;

bool wholeCount(float value) {
    return std::isfinite(value) && value >= 1.0f && value == std::nearbyint(value);
}

TopLayerLoad failed(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

}  // namespace

TopLayerLoad loadTopLayer(DataFiles& files) {
    TopLayer layer;
    if (!files.openForReading(1, "MATDIM.TMP")) {
        return failed("MATDIM.TMP, the grid of the last analysis, is missing.");
    }
    const auto nDepth = files.readNumber(1);
    const auto nWidth = files.readNumber(1);
    const auto nLength = files.readNumber(1);
    files.closeFile(1);
    if (!nDepth || !nWidth || !nLength) {
        return failed("MATDIM.TMP, the grid of the last analysis, ends early.");
    }
    // Both counts are known to be whole and at least 1 before they are multiplied, in double. The
    // bound keeps the int conversions below and the array size in range; 2000 by 2000 just passes.
    if (!wholeCount(*nWidth) || !wholeCount(*nLength) ||
        static_cast<double>(*nWidth) * static_cast<double>(*nLength) > kMostCells) {
        return failed("MATDIM.TMP, the grid of the last analysis, holds no usable grid.");
    }
    layer.nWidth = *nWidth;
    layer.nLength = *nLength;
    layer.width = static_cast<int>(*nWidth);
    layer.length = static_cast<int>(*nLength);

    if (!files.openForReading(1, "NFILE.NMA")) {
        return failed("NFILE.NMA, the name of the pressure file, is missing.");
    }
    const auto name = files.readText(1);
    files.closeFile(1);
    if (!name || name->empty()) return failed("NFILE.NMA, the name of the pressure file, is empty.");
    if (!isPlainFileName(*name)) return failed("NFILE.NMA names no file of this directory.");

    if (!files.openForReading(1, *name)) return failed("The pressure file " + *name + " is missing.");
    layer.pressure.assign(static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.length),
                          0.0f);
    // The position follows the records, not a count of them: with 2 by 3 cells, record (1, 3)
    // moves on to j = 2, and only record (2, 3) ends the loop.
    int j = 1, k = 1;
    while (j <= layer.width) {
        const auto recordJ = files.readNumber(1);
        const auto recordK = files.readNumber(1);
        const auto value = files.readNumber(1);
        if (!recordJ || !recordK || !value) {
            files.closeFile(1);
            return failed("The pressure file " + *name + " ends early.");
        }
        const float namedJ = std::nearbyint(*recordJ), namedK = std::nearbyint(*recordK);
        // Tested while still float and in this negated form, so that NaN fails too and the int
        // conversions see only cell numbers inside the grid.
        if (!(namedJ >= 1.0f && namedJ <= layer.nWidth && namedK >= 1.0f && namedK <= layer.nLength)) {
            files.closeFile(1);
            return failed("The pressure file " + *name + " names a cell outside the grid.");
        }
        j = static_cast<int>(namedJ);
        k = static_cast<int>(namedK);
        layer.pressure[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(layer.length) +
                       static_cast<std::size_t>(k - 1)] = *value;
        if (++k > layer.length) {
            k = 1;
            ++j;
        }
    }
    files.closeFile(1);
    return {std::move(layer), ""};
}

}  // namespace radon
