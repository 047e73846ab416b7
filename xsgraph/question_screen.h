#pragma once

namespace radon {

class Console;
struct TopLayer;

// One line of cells to plot: axial is a fixed k along the slab length (the curve runs across the
// width), transversal a fixed j across the width (the curve runs along the length).
struct Slice {
    bool axial = true;
    int position = 1;  // k for an axial slice, j for a transversal one
};

// The question screen: which cross-section and which slice, asked again until the answers fit.
Slice askSlice(Console& console, const TopLayer& layer);

}  // namespace radon
