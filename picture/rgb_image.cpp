/*
 * Keeps an image as one row-major run of three-byte pixels. The constructor, fill and text all
 * write through set, which drops pixels outside the image, so shapes may hang over an edge.
 */
#include "picture/rgb_image.h"

#include <algorithm>

#include "picture/bitmap_font.h"

namespace radon {

RgbImage::RgbImage(int width, int height, Rgb background)
    : width_(width), height_(height), bytes_(static_cast<std::size_t>(width) * height * 3) {
    fill(0, 0, width, height, background);
}

Rgb RgbImage::at(int x, int y) const {
    // No range check here, unlike set: x and y must lie inside the image. Pixel (2, 1) of an image
    // 10 wide starts at byte (1 * 10 + 2) * 3 = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {bytes_[i], bytes_[i + 1], bytes_[i + 2]};
}

void RgbImage::set(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    bytes_[i] = colour.red;
    bytes_[i + 1] = colour.green;
    bytes_[i + 2] = colour.blue;
}

void RgbImage::fill(int left, int top, int width, int height, Rgb colour) {
    const int right = std::min(left + width, width_);
    const int bottom = std::min(top + height, height_);
    for (int y = std::max(top, 0); y < bottom; ++y)
        for (int x = std::max(left, 0); x < right; ++x) set(x, y, colour);
}

void RgbImage::text(int left, int top, std::string_view text, Rgb colour) {
    for (std::size_t n = 0; n < text.size(); ++n) {
        // The cast keeps character codes above 127 from becoming negative.
        const GlyphRows& glyph = glyphOf(static_cast<unsigned char>(text[n]));
        const int glyphLeft = left + static_cast<int>(n) * kGlyphWidth;
        // The top bit of a glyph row is its leftmost pixel.
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column)
                if (glyph[static_cast<std::size_t>(row)] & (0x80 >> column))
                    set(glyphLeft + column, top + row, colour);
    }
}

}  // namespace radon
