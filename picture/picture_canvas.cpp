#include "picture/picture_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace radon {

namespace {

// Mapped coordinates further out than this are clipped before they are rounded to pixels, so the
// integer line stepping never overflows; nothing that far out is visible anyway.
constexpr double kFar = 16777216.0;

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
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + kFar, kFar - x0, y0 + kFar, kFar - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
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
    x0 = ax, y0 = ay, x1 = bx, y1 = by;
    return true;
}

}  // namespace

PictureCanvas::PictureCanvas(std::string pictureName) {
    picture_.name = std::move(pictureName);
}

void PictureCanvas::clearScreen() {
    std::fill(picture_.pixels.begin(), picture_.pixels.end(), std::uint8_t{0});
    picture_.texts.clear();
    row_ = 1;
    column_ = 1;
}

void PictureCanvas::setViewport(int x1, int y1, int x2, int y2, std::optional<int> borderColour) {
    const int left = std::clamp(std::min(x1, x2), 0, Picture::kWidth - 1);
    const int right = std::clamp(std::max(x1, x2), 0, Picture::kWidth - 1);
    const int top = std::clamp(std::min(y1, y2), 0, Picture::kHeight - 1);
    const int bottom = std::clamp(std::max(y1, y2), 0, Picture::kHeight - 1);
    if (borderColour) {
        // The border lies outside the new viewport, so it is drawn on the whole screen.
        viewport_ = {0, 0, Picture::kWidth - 1, Picture::kHeight - 1};
        fillClipped(left - 1, top - 1, right + 1, top - 1, *borderColour);
        fillClipped(left - 1, bottom + 1, right + 1, bottom + 1, *borderColour);
        fillClipped(left - 1, top - 1, left - 1, bottom + 1, *borderColour);
        fillClipped(right + 1, top - 1, right + 1, bottom + 1, *borderColour);
    }
    viewport_ = {left, top, right, bottom};
}

void PictureCanvas::setWindow(double xMin, double yMin, double xMax, double yMax) {
    window_ = Window{xMin, yMin, xMax, yMax};
}

// Relative to the viewport's top-left corner, not yet rounded: pixels are counted from that corner,
// so a half pixel goes to the even pixel of the viewport.
PictureCanvas::Point PictureCanvas::toViewport(double x, double y) const {
    if (!window_) return {x, y};
    const Window& w = *window_;
    const double width = viewport_.right - viewport_.left;
    const double height = viewport_.bottom - viewport_.top;
    // A window of no extent maps everything to its left or bottom edge.
    const double dx = w.xMax == w.xMin ? 0.0 : (x - w.xMin) * width / (w.xMax - w.xMin);
    const double dy = w.yMax == w.yMin ? height : (w.yMax - y) * height / (w.yMax - w.yMin);
    return {dx, dy};
}

PictureCanvas::Pixel PictureCanvas::toPixel(const Point& point) const {
    return {viewport_.left + pixelCount(point.x), viewport_.top + pixelCount(point.y)};
}

bool PictureCanvas::inViewport(long long x, long long y) const {
    return x >= viewport_.left && x <= viewport_.right && y >= viewport_.top && y <= viewport_.bottom;
}

void PictureCanvas::plot(long long x, long long y, int colour) {
    if (inViewport(x, y)) picture_.at(static_cast<int>(x), static_cast<int>(y)) = colour & 15;
}

void PictureCanvas::fillClipped(long long left, long long top, long long right, long long bottom,
                                int colour) {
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
void PictureCanvas::lineBetween(long long x0, long long y0, long long x1, long long y1, int colour) {
    const long long dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const long long sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    if (dx == 0 && dy == 0) {
        plot(x0, y0, colour);
        return;
    }
    const bool xMajor = dx >= dy;
    const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const long long start = xMajor ? x0 : y0, step = xMajor ? sx : sy;
    const long long low = xMajor ? viewport_.left : viewport_.top;
    const long long high = xMajor ? viewport_.right : viewport_.bottom;
    long long from = step > 0 ? low - start : start - high;
    long long to = step > 0 ? high - start : start - low;
    from = std::max<long long>(from, 0);
    to = std::min(to, major);
    for (long long t = from; t <= to; ++t) {
        const long long across = (2 * t * minor + major) / (2 * major);
        if (xMajor) {
            plot(x0 + sx * t, y0 + sy * across, colour);
        } else {
            plot(x0 + sx * across, y0 + sy * t, colour);
        }
    }
}

void PictureCanvas::drawLine(double x1, double y1, double x2, double y2, int colour) {
    Point a = toViewport(x1, y1), b = toViewport(x2, y2);
    if (!finite(a.x, a.y) || !finite(b.x, b.y)) return;
    if (!clipFar(a.x, a.y, b.x, b.y)) return;
    const Pixel from = toPixel(a), to = toPixel(b);
    lineBetween(from.x, from.y, to.x, to.y, colour);
}

void PictureCanvas::drawBox(double x1, double y1, double x2, double y2, int colour) {
    const Point a = toViewport(x1, y1), b = toViewport(x2, y2);
    if (!finite(a.x, a.y) || !finite(b.x, b.y)) return;
    const Pixel p = toPixel(a), q = toPixel(b);
    const long long left = std::min(p.x, q.x), right = std::max(p.x, q.x);
    const long long top = std::min(p.y, q.y), bottom = std::max(p.y, q.y);
    fillClipped(left, top, right, top, colour);
    fillClipped(left, bottom, right, bottom, colour);
    fillClipped(left, top, left, bottom, colour);
    fillClipped(right, top, right, bottom, colour);
}

void PictureCanvas::fillBox(double x1, double y1, double x2, double y2, int colour) {
    const Point a = toViewport(x1, y1), b = toViewport(x2, y2);
    if (!finite(a.x, a.y) || !finite(b.x, b.y)) return;
    const Pixel p = toPixel(a), q = toPixel(b);
    fillClipped(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y), colour);
}

void PictureCanvas::setPixel(double x, double y, int colour) {
    const Point point = toViewport(x, y);
    if (!finite(point.x, point.y)) return;
    const Pixel p = toPixel(point);
    plot(p.x, p.y, colour);
}

void PictureCanvas::floodFill(double x, double y, int fillColour, int borderColour) {
    const Point point = toViewport(x, y);
    if (!finite(point.x, point.y)) return;
    const auto [startX, startY] = toPixel(point);
    const auto border = static_cast<std::uint8_t>(borderColour & 15);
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
        const auto [px, py] = pending.back();
        pending.pop_back();
        picture_.at(px, py) = static_cast<std::uint8_t>(fillColour & 15);
        const std::pair<int, int> next[4] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& [nx, ny] : next) {
            if (!inViewport(nx, ny) || seen[index(nx, ny)] || picture_.at(nx, ny) == border) continue;
            seen[index(nx, ny)] = true;
            pending.emplace_back(nx, ny);
        }
    }
}

}  // namespace radon
