#include "picture/picture_cells.h"

#include <algorithm>
#include <array>
#include <map>

namespace radon {

namespace {

using Histogram = std::array<int, 16>;

// A quarter of a terminal cell: the colour it shows and how strongly that colour belongs there.
struct Quadrant {
    int colour = 0;
    double score = 0;
};

// Quadrant glyphs by the mask of quadrants in the foreground colour: bit 0 top left, bit 1 top
// right, bit 2 bottom left, bit 3 bottom right.
constexpr char32_t kQuadrantGlyphs[16] = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};

// The pixels under the picture's texts: the texts are drawn as characters, so their glyph
// pixels must not be drawn as blocks as well.
std::vector<bool> textMask(const Picture& picture) {
    std::vector<bool> mask(picture.pixels.size(), false);
    for (const PictureText& text : picture.texts) {
        if (text.row < 1 || text.row > Picture::kTextRows) continue;
        for (std::size_t i = 0; i < text.text.size(); ++i) {
            const int column = text.column + static_cast<int>(i);
            if (column < 1 || column > Picture::kTextColumns) continue;
            for (int y = (text.row - 1) * 16; y < text.row * 16; ++y) {
                for (int x = (column - 1) * 8; x < column * 8; ++x) {
                    mask[static_cast<std::size_t>(y) * Picture::kWidth + x] = true;
                }
            }
        }
    }
    return mask;
}

// Edges of `parts` equal spans of `length` pixels, each span at least one pixel wide.
std::vector<int> spanEdges(int length, int parts) {
    std::vector<int> edges(static_cast<std::size_t>(parts) + 1);
    for (int i = 0; i <= parts; ++i) {
        edges[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<long long>(i) * length / parts);
    }
    for (int i = 0; i < parts; ++i) {
        auto& from = edges[static_cast<std::size_t>(i)];
        auto& to = edges[static_cast<std::size_t>(i) + 1];
        if (to <= from) {
            from = std::min(from, length - 1);
            to = from + 1;
        }
    }
    return edges;
}

// Picks the colour of each quarter cell. A thin line (a grid line, the curve, an outline) covers
// only a few pixels of a quarter cell, so the plain majority would lose it. Instead each colour
// with enough pixels here to be seen is scored by how much of it lies here rather than in the
// quarters beside (left and right) or above and below: a line along one axis scores high across
// it, while a uniform area or the edge between two areas scores by its share.
std::vector<Quadrant> chooseQuadrants(const Picture& picture, int subColumns, int subRows) {
    const std::vector<bool> mask = textMask(picture);
    const std::vector<int> xs = spanEdges(Picture::kWidth, subColumns);
    const std::vector<int> ys = spanEdges(Picture::kHeight, subRows);
    std::vector<Histogram> counts(static_cast<std::size_t>(subColumns) * subRows, Histogram{});
    const auto at = [subColumns](int sx, int sy) { return static_cast<std::size_t>(sy) * subColumns + sx; };
    for (int sy = 0; sy < subRows; ++sy) {
        for (int sx = 0; sx < subColumns; ++sx) {
            Histogram& histogram = counts[at(sx, sy)];
            for (int y = ys[static_cast<std::size_t>(sy)]; y < ys[static_cast<std::size_t>(sy) + 1]; ++y) {
                for (int x = xs[static_cast<std::size_t>(sx)]; x < xs[static_cast<std::size_t>(sx) + 1];
                     ++x) {
                    const std::size_t index = static_cast<std::size_t>(y) * Picture::kWidth + x;
                    if (!mask[index]) ++histogram[picture.pixels[index] & 15];
                }
            }
        }
    }
    Histogram total{};
    for (const Histogram& histogram : counts) {
        for (std::size_t c = 0; c < total.size(); ++c) total[c] += histogram[c];
    }
    const auto countAt = [&](int sx, int sy, int colour) {
        if (sx < 0 || sy < 0 || sx >= subColumns || sy >= subRows) return 0;
        return counts[at(sx, sy)][static_cast<std::size_t>(colour)];
    };
    std::vector<Quadrant> quadrants(counts.size());
    for (int sy = 0; sy < subRows; ++sy) {
        for (int sx = 0; sx < subColumns; ++sx) {
            const int width = xs[static_cast<std::size_t>(sx) + 1] - xs[static_cast<std::size_t>(sx)];
            const int height = ys[static_cast<std::size_t>(sy) + 1] - ys[static_cast<std::size_t>(sy)];
            const int enough = std::max(1, (std::min(width, height) + 1) / 2);
            Quadrant best;
            int bestCount = 0;
            for (int c = 0; c < 16; ++c) {
                const int here = countAt(sx, sy, c);
                if (here < enough) continue;
                const int across = countAt(sx - 1, sy, c) + here + countAt(sx + 1, sy, c);
                const int along = countAt(sx, sy - 1, c) + here + countAt(sx, sy + 1, c);
                const double score =
                    std::max(static_cast<double>(here) / across, static_cast<double>(here) / along);
                // Between two lines crossing here, the rarer colour (the curve over the grid) wins.
                const bool rarer =
                    total[static_cast<std::size_t>(c)] < total[static_cast<std::size_t>(best.colour)];
                if (score > best.score || (score == best.score && rarer)) {
                    best = {c, score};
                    bestCount = here;
                }
            }
            if (bestCount == 0) {
                // Nothing big enough to be seen: the most frequent colour, black under texts.
                for (int c = 0; c < 16; ++c) {
                    if (countAt(sx, sy, c) > bestCount) {
                        best = {c, 0.0};
                        bestCount = countAt(sx, sy, c);
                    }
                }
            }
            quadrants[at(sx, sy)] = best;
        }
    }
    return quadrants;
}

// One terminal cell from its four quarters (top left, top right, bottom left, bottom right).
PictureCell blockCell(const std::array<Quadrant, 4>& quarter) {
    std::map<int, int> uses;
    for (const Quadrant& q : quarter) ++uses[q.colour];
    if (uses.size() == 1) {
        const int colour = quarter[0].colour;
        return PictureCell{colour == 0 ? U' ' : U'\u2588', colour, colour};
    }
    // Two colours at most fit a cell: the strongest quarter's colour, and the commonest other.
    int foreground = quarter[0].colour;
    double strongest = -1;
    for (const Quadrant& q : quarter) {
        if (q.score > strongest) {
            strongest = q.score;
            foreground = q.colour;
        }
    }
    int background = -1;
    for (const Quadrant& q : quarter) {
        if (q.colour == foreground) continue;
        if (background < 0 || uses[q.colour] > uses[background]) background = q.colour;
    }
    // A bright colour goes in front where it can: some terminals have only dim backgrounds.
    if (foreground < 8 && background >= 8) std::swap(foreground, background);
    int mask = 0;
    for (int i = 0; i < 4; ++i) {
        if (quarter[static_cast<std::size_t>(i)].colour == foreground) mask |= 1 << i;
    }
    return PictureCell{kQuadrantGlyphs[mask], foreground, background};
}

// Whether pixel row y holds a line from x on: at least `length` pixels of one colour, each unlike
// the pixels above and below it.
bool lineAt(const Picture& picture, int y, int x, int length) {
    if (y < 1 || y >= Picture::kHeight - 1 || x < 0 || x + length > Picture::kWidth) return false;
    const std::uint8_t colour = picture.at(x, y);
    for (int i = x; i < x + length; ++i) {
        const std::uint8_t here = picture.at(i, y);
        if (here != colour || here == picture.at(i, y - 1) || here == picture.at(i, y + 1)) return false;
    }
    return true;
}

// The pixel row a text is placed by: a line that runs up to the text within its row of the text
// grid (a label beside its grid line), or else the middle of that row.
int anchorPixelRow(const Picture& picture, const PictureText& text) {
    constexpr int kTextHeight = Picture::kHeight / Picture::kTextRows;
    constexpr int kCharacterWidth = Picture::kWidth / Picture::kTextColumns;
    constexpr int kNear = 3 * kCharacterWidth;  // how far from the text the line may begin
    const int top = (text.row - 1) * kTextHeight;
    const int left = (text.column - 1) * kCharacterWidth;
    const int right = left + static_cast<int>(text.text.size()) * kCharacterWidth;
    for (int y = top; y < top + kTextHeight; ++y) {
        for (int gap = 0; gap < kNear; ++gap) {
            if (lineAt(picture, y, right + gap, kCharacterWidth) ||
                lineAt(picture, y, left - gap - kCharacterWidth, kCharacterWidth))
                return y;
        }
    }
    return top + (kTextHeight - 1) / 2;
}

// The terminal row that shows pixel row y: the row of the quarter cells it falls in.
int rowOfPixel(const std::vector<int>& subRowEdges, int y) {
    const auto above = std::upper_bound(subRowEdges.begin(), subRowEdges.end(), y);
    const int subRow = static_cast<int>(above - subRowEdges.begin()) - 1;
    return std::max(0, subRow) / 2;
}

// The terminal row of each text: the row that shows its anchor pixel row; a text whose row would
// land on a text of an earlier row in the same columns moves down, so that no text hides another.
std::vector<int> textRows(const Picture& picture, int columns, int rows) {
    std::vector<std::size_t> order(picture.texts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return picture.texts[a].row < picture.texts[b].row;
    });
    const std::vector<int> subRowEdges = spanEdges(Picture::kHeight, 2 * rows);
    std::vector<int> assigned(picture.texts.size(), 0);
    std::vector<int> lowest(static_cast<std::size_t>(columns), -1);  // lowest row used, per column
    std::size_t first = 0;
    while (first < order.size()) {
        const int textRow = picture.texts[order[first]].row;
        std::size_t last = first;
        while (last < order.size() && picture.texts[order[last]].row == textRow) ++last;
        std::vector<int> update = lowest;
        for (std::size_t i = first; i < last; ++i) {
            const PictureText& text = picture.texts[order[i]];
            const int left = (text.column - 1) * columns / Picture::kTextColumns;
            const int right = std::min(columns - 1, left + static_cast<int>(text.text.size()) - 1);
            int row = rowOfPixel(subRowEdges, anchorPixelRow(picture, text));
            for (int c = std::max(0, left); c <= right; ++c)
                row = std::max(row, lowest[static_cast<std::size_t>(c)] + 1);
            row = std::min(row, rows - 1);
            assigned[order[i]] = row;
            for (int c = std::max(0, left); c <= right; ++c) {
                update[static_cast<std::size_t>(c)] = std::max(update[static_cast<std::size_t>(c)], row);
            }
        }
        lowest = std::move(update);
        first = last;
    }
    return assigned;
}

}  // namespace

std::vector<std::vector<PictureCell>> renderPictureCells(const Picture& picture, int columns, int rows) {
    if (columns < 1 || rows < 1) return {};
    std::vector<std::vector<PictureCell>> cells(static_cast<std::size_t>(rows),
                                                std::vector<PictureCell>(static_cast<std::size_t>(columns)));
    const std::vector<Quadrant> quadrants = chooseQuadrants(picture, 2 * columns, 2 * rows);
    const auto quadrant = [&](int sx, int sy) {
        return quadrants[static_cast<std::size_t>(sy) * 2 * columns + sx];
    };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                blockCell({quadrant(2 * column, 2 * row), quadrant(2 * column + 1, 2 * row),
                           quadrant(2 * column, 2 * row + 1), quadrant(2 * column + 1, 2 * row + 1)});
        }
    }
    const std::vector<int> assigned = textRows(picture, columns, rows);
    for (std::size_t t = 0; t < picture.texts.size(); ++t) {
        const PictureText& text = picture.texts[t];
        if (text.row < 1 || text.row > Picture::kTextRows) continue;
        const int left = (text.column - 1) * columns / Picture::kTextColumns;
        for (std::size_t i = 0; i < text.text.size(); ++i) {
            const int column = left + static_cast<int>(i);
            if (column < 0 || column >= columns) continue;
            const auto c = static_cast<unsigned char>(text.text[i]);
            const char32_t glyph = c >= 32 && c < 127 ? static_cast<char32_t>(c) : U'?';
            cells[static_cast<std::size_t>(assigned[t])][static_cast<std::size_t>(column)] =
                PictureCell{glyph, text.colour, 0};
        }
    }
    return cells;
}

}  // namespace radon
