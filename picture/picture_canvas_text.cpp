// The text of the picture: the 80x30 grid of 8x16 cells, drawn in the bitmap font and recorded
// beside the pixels.
#include <algorithm>

#include "model/num_text.h"
#include "picture/bitmap_font.h"
#include "picture/picture_canvas.h"

namespace radon {

namespace {

constexpr int kTextColour = 15;
constexpr int kTextBackground = 0;

}  // namespace

// Out-of-range positions land on the nearest edge of the grid. This also brings back a cursor that
// lineEnd or a wrap left on the row below the grid.
void PictureCanvas::moveTo(int row, int column) {
    row_ = std::clamp(row, 1, Picture::kTextRows);
    column_ = std::clamp(column, 1, Picture::kTextColumns);
}

// Sets every pixel of the cell, background included, so a new character replaces the old one and a
// space blanks it. The position isn't checked here: callers must pass a cell inside the grid.
void PictureCanvas::drawCharacter(unsigned char character, int row, int column) {
    const GlyphRows& glyph = glyphOf(character);
    const int left = (column - 1) * kGlyphWidth, top = (row - 1) * kGlyphHeight;
    for (int r = 0; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) {
            // The high bit is the leftmost pixel: c = 0 tests 0x80, c = 7 tests 0x01.
            const bool lit = (glyph[static_cast<std::size_t>(r)] & (0x80 >> c)) != 0;
            picture_.at(left + c, top + r) = lit ? kTextColour : kTextBackground;
        }
    }
}

void PictureCanvas::recordText(int row, int column, std::string text) {
    if (!text.empty()) picture_.texts.push_back(PictureText{row, column, std::move(text), kTextColour});
}

void PictureCanvas::write(std::string_view text) {
    std::string segment;
    int segmentColumn = column_;
    for (char c : text) {
        if (row_ > Picture::kTextRows) break;  // the graphics screen never scrolls
        drawCharacter(static_cast<unsigned char>(c), row_, column_);
        segment += c;
        // A recorded text has a single row, so a wrap ends the segment. Five characters from
        // column 78 of row 4 become a text of three at column 78 and one of two at row 5, column
        // 1.
        if (++column_ > Picture::kTextColumns) {
            recordText(row_, segmentColumn, std::move(segment));
            segment.clear();
            column_ = 1;
            segmentColumn = 1;
            ++row_;
        }
    }
    if (row_ <= Picture::kTextRows) recordText(row_, segmentColumn, std::move(segment));
}

void PictureCanvas::lineEnd() {
    column_ = 1;
    // One row past the grid means full: write draws nothing there, and the row number grows no
    // further.
    row_ = std::min(row_ + 1, Picture::kTextRows + 1);
}

void PictureCanvas::writeLine(std::string_view text) {
    write(text);
    lineEnd();
}

void PictureCanvas::writeNumber(float value, Separator separator) {
    write(numText(value) + " ");
    if (separator == Separator::LineEnd) {
        // Column 1 here means the trailing space filled the last column and wrapped, so the cursor
        // already starts a fresh line.
        lineEnd();
    } else if (separator == Separator::Zone && column_ != 1) {
        const int zone = nextZoneStart(column_ - 1);
        if (zone > Picture::kTextColumns) {
            lineEnd();
        } else {
            column_ = zone;
        }
    }
}

// The last text recorded, when it ends just before the cursor.
PictureText* PictureCanvas::textEndingAtCursor() {
    if (picture_.texts.empty()) return nullptr;
    PictureText& last = picture_.texts.back();
    // Three characters from column 5 end at the cursor when it is in column 8.
    const bool endsHere = last.row == row_ && last.column + static_cast<int>(last.text.size()) == column_;
    return endsHere ? &last : nullptr;
}

bool PictureCanvas::typeCharacter(unsigned char character) {
    // The last column is refused, so typing never wraps and the cursor stays on its row.
    if (row_ > Picture::kTextRows || character < 32 || column_ >= Picture::kTextColumns) return false;
    drawCharacter(character, row_, column_);
    // Typed characters join the text that ends at the cursor, so the line reads as one text.
    if (PictureText* text = textEndingAtCursor()) {
        text->text += static_cast<char>(character);
    } else {
        recordText(row_, column_, std::string(1, static_cast<char>(character)));
    }
    ++column_;
    return true;
}

bool PictureCanvas::eraseCharacter() {
    if (row_ > Picture::kTextRows || column_ <= 1) return false;
    --column_;
    drawCharacter(' ', row_, column_);
    if (!picture_.texts.empty()) {
        PictureText& last = picture_.texts.back();
        // The cursor has already stepped back, hence the + 1; textEndingAtCursor would miss the
        // text here.
        if (last.row == row_ && last.column + static_cast<int>(last.text.size()) == column_ + 1) {
            last.text.pop_back();
            if (last.text.empty()) picture_.texts.pop_back();
        }
    }
    return true;
}

Picture PictureCanvas::withCursor() const {
    Picture shown = picture_;
    if (row_ > Picture::kTextRows) return shown;
    const int left = (column_ - 1) * kGlyphWidth, top = (row_ - 1) * kGlyphHeight;
    for (int r = kGlyphHeight - 2; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) shown.at(left + c, top + r) = kTextColour;
    }
    // renderPictureCells ignores pixels under texts and draws characters instead, so the mark is
    // also recorded as a text.
    shown.texts.push_back(PictureText{row_, column_, "_", kTextColour});
    return shown;
}

}  // namespace radon
