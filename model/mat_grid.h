#pragma once

#include <vector>

#include "model/mat_inputs.h"

namespace radon {

// The top-layer cells of one mat: (1, j, k) for jFirst <= j <= jLast, kFirst <= k <= kLast. The
// mat is one cell wide (the cell size is the mat width); the middle cell splits it for the flow
// into the mat. Whole numbers, held in single precision.
struct MatCells {
    float position = 0;  // kAxial: runs along k; kTransversal: runs along j
    float kFirst = 0, kLast = 0;
    float jFirst = 0, jLast = 0;
    float kMid = 0, jMid = 0;
};

// The cubic cells of one analysis: i across the depth (1 under the slab), j across the slab
// width, k along its length. The counts hold whole numbers.
struct MatGrid {
    float cellSize = 0;  // cm, the mat width
    float nDepth = 0;    // half the slab width deep
    float nWidth = 0;
    float nLength = 0;
    std::vector<MatCells> mats;  // one per mat of the run, mat 1 first
};

// The grid counts as the field is sized from them (MATDIM.TMP read back).
struct MatGridCounts {
    int nDepth = 0;
    int nWidth = 0;
    int nLength = 0;
    bool operator==(const MatGridCounts&) const = default;
};

// The cell size and the three counts of the inputs (no mats placed yet).
MatGrid matGridOf(const MatInputs& inputs);

// The cells of mat m (1 or 2) for the given cell size. Defined for axial and transversal mats;
// any other position places nothing sensible and is refused before a run.
MatCells placeMat(const MatInputs& inputs, int mat, float cellSize);

// Whether every cell of the mat is an inner cell of the layer under the slab of a grid of the
// given width and length (2 to nWidth - 1 across, 2 to nLength - 1 along). A mat reaching into
// the cells of an open side would hold an open face at its suction, and the flows of its run
// could never balance.
bool matLiesInGrid(const MatCells& mat, float nWidth, float nLength);

// Whether two parallel mats lie on some of the same cells: their flow would be counted twice and
// the run could never stop. Crossing mats share one cell and are fine.
bool parallelMatsShareCells(const MatCells& first, const MatCells& second);

}  // namespace radon
