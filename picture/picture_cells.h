#pragma once

#include <vector>

#include "picture/picture.h"

namespace radon {

// One character cell of a terminal showing a picture: a Unicode glyph in a foreground and a
// background colour (colour numbers of the 16-colour palette).
struct PictureCell {
    char32_t glyph = U' ';
    int foreground = 15;
    int background = 0;
};

// The picture drawn on a terminal of the given size with block characters, its texts legible.
// Rows of the result: `rows`, each of `columns` cells.
std::vector<std::vector<PictureCell>> renderPictureCells(const Picture& picture, int columns, int rows);

}  // namespace radon
