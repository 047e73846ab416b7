#pragma once

#include <optional>
#include <string>
#include <vector>

namespace radon {

class DataFiles;

// The pressures of the layer under the slab of the last mat run, as the graph reads them.
struct TopLayer {
    float nWidth = 0;   // cells across the slab width (j), as MATDIM.TMP holds it
    float nLength = 0;  // cells along the slab length (k)
    int width = 0;      // the same counts as whole numbers
    int length = 0;
    std::vector<float> pressure;  // Pa, j-major; a cell that no record names holds 0

    float at(int j, int k) const {
        return pressure[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(length) +
                        static_cast<std::size_t>(k - 1)];
    }
};

// The loaded layer, or what kept it from loading, as a line to show the user.
struct TopLayerLoad {
    std::optional<TopLayer> layer;
    std::string problem;
};

// Reads the grid counts from MATDIM.TMP, the file name from NFILE.NMA and the pressures from the
// file it names (one record j, k, P per cell; reading goes on from the cell a record names).
TopLayerLoad loadTopLayer(DataFiles& files);

}  // namespace radon
