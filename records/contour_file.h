#pragma once

namespace radon {

class DataFiles;
class PressureField;

// Writes CONTOUR.DAT: one line "y, x, pressure" for every cell of the layer under the slab, y in
// the outer order. False when the file could not be stored (an earlier file is then unchanged).
bool writeContourFile(DataFiles& files, const PressureField& field);

}  // namespace radon
