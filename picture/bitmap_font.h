#pragma once

#include <array>
#include <cstdint>

namespace radon {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// One character of the graphics screen's text: 16 rows of 8 pixels, bit 7 the leftmost pixel.
using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;

// The glyph of a character of the 8x16 font of the graphics screen. Printable ASCII (32 to 126)
// has a drawing of its own; any other code shows as a small filled box.
const GlyphRows& glyphOf(unsigned char character);

}  // namespace radon
