#pragma once

#include <string>
#include <vector>

#include "picture/picture_cells.h"

namespace radon::testing {

using Cells = std::vector<std::vector<PictureCell>>;

// The characters of a row of cells; anything beyond ASCII reads as '#'.
inline std::string rowText(const Cells& cells, std::size_t row) {
    std::string text;
    for (const PictureCell& cell : cells[row]) text += cell.glyph < 127 ? static_cast<char>(cell.glyph) : '#';
    return text;
}

// Whether the cell shows the colour, in front or behind.
inline bool shows(const PictureCell& cell, int colour) {
    return cell.foreground == colour || cell.background == colour;
}

}  // namespace radon::testing
