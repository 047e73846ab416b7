#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "picture/vga_palette.h"

namespace radon {

// A true-colour picture, for colour scales the 16 colours of the graphics screen cannot show.
// Drawing outside the picture is clipped.
class RgbImage {
  public:
    RgbImage(int width, int height, Rgb background);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const;
    void set(int x, int y, Rgb colour);
    // The box from (left, top) with the given size in pixels.
    void fill(int left, int top, int width, int height, Rgb colour);
    // Text in the 8x16 font of the graphics screen, its top-left corner at (left, top); only the
    // lit pixels of each glyph are drawn.
    void text(int left, int top, std::string_view text, Rgb colour);
    // Rows of red, green, blue bytes, top row first.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace radon
