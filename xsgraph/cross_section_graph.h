#pragma once

#include <string>

namespace radon {

class Console;
class GraphicsSurface;
struct Slice;
struct TopLayer;

// Draws the pressure along the slice on the graphics screen, asks whether to draw another one
// and returns the answer, with the text screen back and cleared in 7 on 1.
std::string showCrossSection(Console& console, GraphicsSurface& surface, const TopLayer& layer,
                             const Slice& slice);

// The name the picture of a slice is saved under ("cross-section-axial-k15").
std::string crossSectionName(const Slice& slice);

}  // namespace radon
