/*
 * Draws lines, boxes, fills and text into a picture in memory, which the console displays on
 * request and which is saved as a PNG on leaving. Drawing coordinates pass through the optional
 * window to the viewport, are rounded to pixels and clipped to the viewport; text ignores both and
 * uses its own grid of rows and columns. Written text is kept twice, as pixels and as text
 * records, and the two have to change together. A text row one below the last means that the
 * cursor has run off the screen.
 */
#include "console/graphics_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/num_text.h"
#include "picture/bitmap_font.h"
#include "picture/picture_png.h"

namespace radon {

namespace {

constexpr int kTextColour = 15;
constexpr int kTextBackground = 0;

// Mapped coordinates further out than this are clipped before they are rounded to pixels, so the
// integer line stepping never overflows; nothing that far out is visible anyway.
constexpr double kFar = 16777216.0;

// The value must not be NaN; callers test for finite coordinates first. Halves go to the even
// number in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
long long pixelCount(double value) {
    return static_cast<long long>(std::nearbyint(std::clamp(value, -kFar, kFar)));
}

bool finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

// Cuts the segment to the square of side 2 kFar around the origin (Liang-Barsky); false when
// nothing of it is inside.
bool clipFar(double& x0, double& y0, double& x1, double& y1) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    // One entry per side: left, right, and the two y limits. A negative p means the line enters
    // through that side and raises t0, a positive p that it leaves and lowers t1. From x = 0 to 4
    // kFar, the right side gives t = 0.25, so the line ends at kFar.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + kFar, kFar - x0, y0 + kFar, kFar - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            // Parallel to this side: wholly outside, or not limited by it.
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    const double bx = x0 + t1 * dx, by = y0 + t1 * dy;
    // Assigned only now, because both new ends are computed from the old start point.
    x0 = ax, y0 = ay, x1 = bx, y1 = by;
    return true;
}

}  // namespace

GraphicsSurface::GraphicsSurface(Console& console, std::filesystem::path pictureDirectory)
    : console_(console), pictureDirectory_(std::move(pictureDirectory)) {}

GraphicsSurface::~GraphicsSurface() {
    if (!inGraphics_) return;
    try {
        savePictureAsNewPng(picture_, pictureDirectory_);
        console_.leavePicture();
    } catch (...) {
        // Leaving on the way out of an abandoned action: nothing more can be done here.
    }
}

void GraphicsSurface::enterGraphics() {
    // The name survives the reset, so it may be set before graphics are entered.
    const std::string name = picture_.name;
    picture_ = Picture{};
    picture_.name = name;
    viewport_ = {0, 0, Picture::kWidth - 1, Picture::kHeight - 1};
    window_.reset();
    row_ = 1;
    column_ = 1;
    inGraphics_ = true;
}

void GraphicsSurface::leaveGraphics() {
    if (!inGraphics_) return;
    // Cleared first, so that the destructor does not save the picture a second time.
    inGraphics_ = false;
    savePictureAsNewPng(picture_, pictureDirectory_);
    console_.leavePicture();
}

// Clears the whole picture whatever the viewport is, and the text records with it; viewport and
// window stay in force.
void GraphicsSurface::clearScreen() {
    std::fill(picture_.pixels.begin(), picture_.pixels.end(), std::uint8_t{0});
    picture_.texts.clear();
    row_ = 1;
    column_ = 1;
}

void GraphicsSurface::setPictureName(std::string name) {
    picture_.name = std::move(name);
}

void GraphicsSurface::setViewport(int x1, int y1, int x2, int y2, std::optional<int> borderColour) {
    // The corners may come in any order and are limited to the screen.
    const int left = std::clamp(std::min(x1, x2), 0, Picture::kWidth - 1);
    const int right = std::clamp(std::max(x1, x2), 0, Picture::kWidth - 1);
    const int top = std::clamp(std::min(y1, y2), 0, Picture::kHeight - 1);
    const int bottom = std::clamp(std::max(y1, y2), 0, Picture::kHeight - 1);
    if (borderColour) {
        // The border lies outside the new viewport, so it is drawn on the whole screen.
        viewport_ = {0, 0, Picture::kWidth - 1, Picture::kHeight - 1};
        // One pixel outside on each side: a viewport from 10 to 100 gets lines at 9 and 101. A
        // side at the screen edge falls outside the picture and is clipped away.
        fillClipped(left - 1, top - 1, right + 1, top - 1, *borderColour);
        fillClipped(left - 1, bottom + 1, right + 1, bottom + 1, *borderColour);
        fillClipped(left - 1, top - 1, left - 1, bottom + 1, *borderColour);
        fillClipped(right + 1, top - 1, right + 1, bottom + 1, *borderColour);
    }
    viewport_ = {left, top, right, bottom};
}

void GraphicsSurface::setWindow(double xMin, double yMin, double xMax, double yMax) {
    window_ = Window{xMin, yMin, xMax, yMax};
}

// Relative to the viewport's top-left corner, not yet rounded: pixels are counted from that corner,
// so a half pixel goes to the even pixel of the viewport.
GraphicsSurface::Point GraphicsSurface::toViewport(double x, double y) const {
    // Without a window the coordinates are already pixels counted from the viewport's corner.
    if (!window_) return {x, y};
    const Window& w = *window_;
    // Steps between the first and last pixel, not the number of pixels, so xMax falls exactly on
    // the right column. With the window 0 to 10 on a viewport from 0 to 100, x = 5 gives 50.
    const double width = viewport_.right - viewport_.left;
    const double height = viewport_.bottom - viewport_.top;
    // A window of no extent maps everything to its left or bottom edge.
    const double dx = w.xMax == w.xMin ? 0.0 : (x - w.xMin) * width / (w.xMax - w.xMin);
    // Window y grows upwards and pixel rows downwards: yMax maps to 0, yMin to the full height.
    const double dy = w.yMax == w.yMin ? height : (w.yMax - y) * height / (w.yMax - w.yMin);
    return {dx, dy};
}

GraphicsSurface::Pixel GraphicsSurface::toPixel(const Point& point) const {
    // Rounding comes before the corner is added: with the corner at 1, 2.5 gives 1 + 2 = 3, where
    // rounding 3.5 would give 4.
    return {viewport_.left + pixelCount(point.x), viewport_.top + pixelCount(point.y)};
}

bool GraphicsSurface::inViewport(long long x, long long y) const {
    return x >= viewport_.left && x <= viewport_.right && y >= viewport_.top && y <= viewport_.bottom;
}

void GraphicsSurface::plot(long long x, long long y, int colour) {
    // The mask keeps the colour within 0 to 15, so 17 draws as 1.
    if (inViewport(x, y)) picture_.at(static_cast<int>(x), static_cast<int>(y)) = colour & 15;
}

void GraphicsSurface::fillClipped(long long left, long long top, long long right, long long bottom,
                                  int colour) {
    // Both ends are inclusive and must be in order. Cutting to the viewport before looping bounds
    // the work for huge boxes, and a box wholly outside leaves an empty loop.
    const long long l = std::max<long long>(left, viewport_.left);
    const long long r = std::min<long long>(right, viewport_.right);
    const long long t = std::max<long long>(top, viewport_.top);
    const long long b = std::min<long long>(bottom, viewport_.bottom);
    for (long long y = t; y <= b; ++y) {
        for (long long x = l; x <= r; ++x)
            picture_.at(static_cast<int>(x), static_cast<int>(y)) = colour & 15;
    }
}

// Steps along the major axis through the visible part only; the minor coordinate is the one
// nearest the ideal line (halves away from the start point).
void GraphicsSurface::lineBetween(long long x0, long long y0, long long x1, long long y1, int colour) {
    const long long dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const long long sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    // A single point has no major axis; going on would divide by zero below.
    if (dx == 0 && dy == 0) {
        plot(x0, y0, colour);
        return;
    }
    const bool xMajor = dx >= dy;
    const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const long long start = xMajor ? x0 : y0, step = xMajor ? sx : sy;
    const long long low = xMajor ? viewport_.left : viewport_.top;
    const long long high = xMajor ? viewport_.right : viewport_.bottom;
    // The steps at which the major coordinate enters and leaves the viewport. Starting at -5 and
    // moving right into 0 to 99, they are 5 and 104; both are then limited to the line's own 0 to
    // major. The minor coordinate is left to plot.
    long long from = step > 0 ? low - start : start - high;
    long long to = step > 0 ? high - start : start - low;
    from = std::max<long long>(from, 0);
    to = std::min(to, major);
    for (long long t = from; t <= to; ++t) {
        // Integer rounding of t * minor / major. For 4 across and 2 down, t = 1 to 4 gives 1, 1,
        // 2, 2. Halves depend on the start, so swapping the ends can light other pixels. With
        // coordinates limited by kFar the product stays near 2^51, well inside long long.
        const long long across = (2 * t * minor + major) / (2 * major);
        if (xMajor) {
            plot(x0 + sx * t, y0 + sy * across, colour);
        } else {
            plot(x0 + sx * across, y0 + sy * t, colour);
        }
    }
}

void GraphicsSurface::drawLine(double x1, double y1, double x2, double y2, int colour) {
    Point a = toViewport(x1, y1), b = toViewport(x2, y2);
    // One infinite or NaN coordinate drops the whole line, as the clipping and rounding need
    // finite numbers.
    if (!finite(a.x, a.y) || !finite(b.x, b.y)) return;
    if (!clipFar(a.x, a.y, b.x, b.y)) return;
    const Pixel from = toPixel(a), to = toPixel(b);
    lineBetween(from.x, from.y, to.x, to.y, colour);
}

void GraphicsSurface::drawBox(double x1, double y1, double x2, double y2, int colour) {
    const Point a = toViewport(x1, y1), b = toViewport(x2, y2);
    if (!finite(a.x, a.y) || !finite(b.x, b.y)) return;
    // No clipFar is needed for a box: its sides are parallel to the axes, so limiting a far
    // coordinate moves an invisible side without tilting the others.
    const Pixel p = toPixel(a), q = toPixel(b);
    const long long left = std::min(p.x, q.x), right = std::max(p.x, q.x);
    const long long top = std::min(p.y, q.y), bottom = std::max(p.y, q.y);
    fillClipped(left, top, right, top, colour);
    fillClipped(left, bottom, right, bottom, colour);
    fillClipped(left, top, left, bottom, colour);
    fillClipped(right, top, right, bottom, colour);
}

void GraphicsSurface::fillBox(double x1, double y1, double x2, double y2, int colour) {
    const Point a = toViewport(x1, y1), b = toViewport(x2, y2);
    if (!finite(a.x, a.y) || !finite(b.x, b.y)) return;
    const Pixel p = toPixel(a), q = toPixel(b);
    fillClipped(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y), colour);
}

void GraphicsSurface::setPixel(double x, double y, int colour) {
    const Point point = toViewport(x, y);
    if (!finite(point.x, point.y)) return;
    const Pixel p = toPixel(point);
    plot(p.x, p.y, colour);
}

void GraphicsSurface::floodFill(double x, double y, int fillColour, int borderColour) {
    const Point point = toViewport(x, y);
    if (!finite(point.x, point.y)) return;
    const auto [startX, startY] = toPixel(point);
    const auto border = static_cast<std::uint8_t>(borderColour & 15);
    // A start outside the viewport or on the border colour fills nothing. The range test comes
    // first because the pixel is read next.
    if (!inViewport(startX, startY) ||
        picture_.at(static_cast<int>(startX), static_cast<int>(startY)) == border) {
        return;
    }
    // Every pixel reachable from the start through pixels not of the border colour, within the
    // viewport; pixels already of the fill colour are passed through, not taken as a border.
    std::vector<bool> seen(picture_.pixels.size(), false);
    std::vector<std::pair<int, int>> pending{{static_cast<int>(startX), static_cast<int>(startY)}};
    const auto index = [](int px, int py) { return static_cast<std::size_t>(py) * Picture::kWidth + px; };
    seen[index(pending.back().first, pending.back().second)] = true;
    while (!pending.empty()) {
        // A copy, since pop_back ends the life of the element.
        const auto [px, py] = pending.back();
        pending.pop_back();
        picture_.at(px, py) = static_cast<std::uint8_t>(fillColour & 15);
        // Only side neighbours count, so a diagonal border line one pixel thick holds the fill.
        const std::pair<int, int> next[4] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& [nx, ny] : next) {
            // The viewport test must come first, because a neighbour may lie at -1 and would index
            // outside the arrays.
            if (!inViewport(nx, ny) || seen[index(nx, ny)] || picture_.at(nx, ny) == border) continue;
            // Marked when queued rather than when painted, so a pixel enters the list only once.
            // It also keeps painted pixels apart from the border when both colours are equal.
            seen[index(nx, ny)] = true;
            pending.emplace_back(nx, ny);
        }
    }
}

void GraphicsSurface::moveTo(int row, int column) {
    row_ = std::clamp(row, 1, Picture::kTextRows);
    column_ = std::clamp(column, 1, Picture::kTextColumns);
}

// Row and column count from 1 and must lie on the screen, as nothing is checked here. Unlit pixels
// are painted too, so the character replaces whatever was in its cell.
void GraphicsSurface::drawCharacter(unsigned char character, int row, int column) {
    const GlyphRows& glyph = glyphOf(character);
    const int left = (column - 1) * kGlyphWidth, top = (row - 1) * kGlyphHeight;
    for (int r = 0; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) {
            // The highest bit is the leftmost pixel of the row.
            const bool lit = (glyph[static_cast<std::size_t>(r)] & (0x80 >> c)) != 0;
            picture_.at(left + c, top + r) = lit ? kTextColour : kTextBackground;
        }
    }
}

void GraphicsSurface::recordText(int row, int column, std::string text) {
    if (!text.empty()) picture_.texts.push_back(PictureText{row, column, std::move(text), kTextColour});
}

// Draws character by character and records one text per screen row, so a text that wraps leaves
// several records, the later ones starting at column 1.
void GraphicsSurface::write(std::string_view text) {
    std::string segment;
    int segmentColumn = column_;
    for (char c : text) {
        if (row_ > Picture::kTextRows) break;  // the graphics screen never scrolls
        drawCharacter(static_cast<unsigned char>(c), row_, column_);
        segment += c;
        // The wrap happens as soon as the last column is filled, not when the next character
        // arrives.
        if (++column_ > Picture::kTextColumns) {
            recordText(row_, segmentColumn, std::move(segment));
            segment.clear();
            column_ = 1;
            segmentColumn = 1;
            ++row_;
        }
    }
    // Once the last row has been left, its segment was already recorded at the wrap and nothing
    // remains.
    if (row_ <= Picture::kTextRows) recordText(row_, segmentColumn, std::move(segment));
}

void GraphicsSurface::lineEnd() {
    column_ = 1;
    // The cap parks the cursor one row below the screen, where write draws nothing until moveTo
    // brings it back.
    row_ = std::min(row_ + 1, Picture::kTextRows + 1);
}

void GraphicsSurface::writeLine(std::string_view text) {
    write(text);
    lineEnd();
}

void GraphicsSurface::writeNumber(float value, Separator separator) {
    write(numText(value) + " ");
    if (separator == Separator::LineEnd) {
        lineEnd();
    } else if (separator == Separator::Zone && column_ != 1) {
        const int zone = nextZoneStart(column_ - 1);
        // No further zone fits on this row, so the next output starts on a new one.
        if (zone > Picture::kTextColumns) {
            lineEnd();
        } else {
            column_ = zone;
        }
    }
}

void GraphicsSurface::show() {
    console_.showPicture(picture_);
}

// The picture with a cursor mark where the next typed character goes.
void GraphicsSurface::showWithCursor() {
    if (row_ > Picture::kTextRows) {
        show();
        return;
    }
    // The mark goes into a copy, so it never has to be erased and cannot reach the saved picture.
    Picture shown = picture_;
    const int left = (column_ - 1) * kGlyphWidth, top = (row_ - 1) * kGlyphHeight;
    for (int r = kGlyphHeight - 2; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) shown.at(left + c, top + r) = kTextColour;
    }
    shown.texts.push_back(PictureText{row_, column_, "_", kTextColour});
    console_.showPicture(shown);
}

std::string GraphicsSurface::lineInput(std::string_view prompt, InputForm form) {
    write(prompt);
    if (form == InputForm::Question) write("? ");
    // Typed characters join the text that ends at the cursor, so the line reads as one text.
    const auto echoText = [this]() -> PictureText* {
        if (picture_.texts.empty()) return nullptr;
        PictureText& last = picture_.texts.back();
        const bool endsHere = last.row == row_ && last.column + static_cast<int>(last.text.size()) == column_;
        return endsHere ? &last : nullptr;
    };
    std::string typed;
    for (;;) {
        showWithCursor();
        const std::string key = console_.nextKey();
        if (key == keys::kEnter) break;
        // Below the screen there is no cell to echo in; only Enter still has an effect.
        if (key.size() != 1 || row_ > Picture::kTextRows) continue;
        const auto c = static_cast<unsigned char>(key[0]);
        if (c == 8 || c == 127) {
            // An empty line stops Backspace from eating into the prompt.
            if (typed.empty() || column_ <= 1) continue;
            typed.pop_back();
            --column_;
            drawCharacter(' ', row_, column_);
            if (!picture_.texts.empty()) {
                PictureText& last = picture_.texts.back();
                // column_ has already moved back, hence the + 1. A record "ABC" from column 1
                // ended at the old cursor column 4, which is now 3 + 1.
                if (last.row == row_ && last.column + static_cast<int>(last.text.size()) == column_ + 1) {
                    last.text.pop_back();
                    // An emptied record is removed, keeping to the rule of recordText that no
                    // empty text is stored.
                    if (last.text.empty()) picture_.texts.pop_back();
                }
            }
        } else if (c >= 32 && column_ < Picture::kTextColumns) {
            typed += key;
            drawCharacter(c, row_, column_);
            if (PictureText* text = echoText()) {
                text->text += key;
            } else {
                recordText(row_, column_, key);
            }
            ++column_;
        }
    }
    lineEnd();
    // Blanks are cut at both ends only; those between words remain.
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return typed.substr(first, typed.find_last_not_of(' ') - first + 1);
}

void GraphicsSurface::waitKey() {
    show();
    console_.waitKey();
}

}  // namespace radon
