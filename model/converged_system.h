#pragma once

#include <vector>

#include "solver/relaxation.h"
#include "solver/structured_solve.h"

namespace radon {

// The system the relaxation sweeps towards, written out for a direct solve. Its unknowns are the
// cells a sweep updates: depth 1 .. depth-1, width 2 .. width-1, length 2 .. length-1, less the
// fixed cells of the layer under the slab. Each equals the mean of its neighbours: the six around
// it, or five under the slab, which is closed above. The fixed cells keep the pressure the field
// holds for them, and the open sides and the bottom (width 1 and width, length 1 and length,
// depth `depth`) keep theirs (atmospheric).
//
// The solve's box runs x along the depth (1 .. depth-1), y across the width (2 .. width-1) and z
// along the length (2 .. length-1); fixed cells are rows of their own (centre 1, no couplings),
// so the matrix stays symmetric.
class FieldSystem {
  public:
    // The field holds the starting state: the fixed cells at their pressure, the sides and the
    // bottom at theirs. Both must outlive the system.
    FieldSystem(const PressureField& start, const TopLayerMask& fixed);

    const StructuredSystem& system() const { return system_; }

    // Whether the sweep updates the cell (and the solve finds it).
    bool isUnknown(int d, int w, int l) const;
    // The pressure of a cell in a solution: a solved value for an unknown, else the start's.
    double pressure(const std::vector<double>& solution, int d, int w, int l) const;

    // The solution stored in the field (rounded to single precision); other cells as they were.
    void store(const std::vector<double>& solution, PressureField& field) const;

    // Sums of pressure differences over faces, in double: times faceFactor x faceArea they are
    // flows (cm3/s, negative under suction).
    // Every face of every fixed cell to a cell that is not fixed: the flow into the fixed cells.
    double fixedCellDifferences(const std::vector<double>& solution) const;
    // The same over the fixed cells of one held region only (a pit's cell, a mat's cells).
    double fixedCellDifferences(const std::vector<double>& solution, const TopLayerMask& region) const;
    // Every open face: inner cell minus the cell of the side or the bottom beyond it.
    double openFaceDifferences(const std::vector<double>& solution) const;

  private:
    bool inBox(int d, int w, int l) const;
    std::size_t boxIndex(int d, int w, int l) const;
    void fillPlane(int z, double* stencil, double* rhs) const;

    const PressureField& start_;
    const TopLayerMask& fixed_;
    int depth_, width_, length_;
    StructuredSystem system_;
};

}  // namespace radon
