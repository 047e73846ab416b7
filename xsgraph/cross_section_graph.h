#pragma once

#include <string>

namespace radon {

class Console;
class GraphicsScreen;
struct Slice;
struct TopLayer;

// Draws the pressure along the slice on the graphics screen, asks whether to draw another one
// and returns the answer, with the text screen back and cleared in 7 on 1 (after telling the user
// when the picture could not be saved).
std::string showCrossSection(Console& console, GraphicsScreen& screen, const TopLayer& layer,
                             const Slice& slice);

// The name the picture of a slice is saved under ("cross-section-axial-k15").
std::string crossSectionName(const Slice& slice);

}  // namespace radon
