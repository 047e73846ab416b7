#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace radon {

// A 640x480 picture of 16 colours (the standard VGA palette), as the graphics screen shows it.
// Text drawn on the picture is kept beside the pixels as well, on the 80x30 grid of 8x16 cells,
// so that a display too coarse for the pixels can still show it legibly.
struct PictureText {
    int row = 1;     // 1..30
    int column = 1;  // 1..80
    std::string text;
    int colour = 15;
};

struct Picture {
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kTextRows = 30;
    static constexpr int kTextColumns = 80;

    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 0);
    std::vector<PictureText> texts;
    std::string name;  // what the picture shows, for the file it is saved as

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
};

}  // namespace radon
