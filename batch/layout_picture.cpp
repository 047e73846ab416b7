#include "batch/layout_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/units.h"
#include "picture/bitmap_font.h"

namespace radon {

namespace {

constexpr int kPlotWidth = 680, kPlotHeight = 440;
constexpr int kMarginLeft = 64, kMarginTop = 48, kMarginRight = 40, kMarginBottom = 64;
constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kGrid{200, 200, 196};
constexpr int kKeyLinePixels = kGlyphHeight + 6;

int textWidth(const std::string& text) {
    return static_cast<int>(text.size()) * kGlyphWidth;
}

std::string feetText(double feet) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", feet);
    return text;
}

// A round step (1, 2 or 5 times a power of ten) that cuts the span into about `parts`.
double roundStep(double span, int parts) {
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * power >= raw) return factor * power;
    return 10 * power;
}

void outline(RgbImage& image, int left, int top, int right, int bottom, Rgb colour) {
    image.fill(left, top, right - left + 1, 1, colour);
    image.fill(left, bottom, right - left + 1, 1, colour);
    image.fill(left, top, 1, bottom - top + 1, colour);
    image.fill(right, top, 1, bottom - top + 1, colour);
}

void disc(RgbImage& image, int cx, int cy, double radius, Rgb colour) {
    const int reach = static_cast<int>(std::ceil(radius));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= radius * radius) image.set(cx + dx, cy + dy, colour);
}

// A label beside a point, with a white halo so that it reads over the slab and its grid.
void label(RgbImage& image, int left, int top, const std::string& text, Rgb colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) image.text(left + dx, top + dy, text, kPaper);
    image.text(left, top, text, colour);
}

}  // namespace

int LayoutScale::xPixel(double feet) const {
    return slabLeft + static_cast<int>(std::lround(feet * pixelsPerFoot));
}

int LayoutScale::yPixel(double feet) const {
    return slabBottom - static_cast<int>(std::lround(feet * pixelsPerFoot));
}

LayoutScale layoutScale(double lengthFt, double widthFt, int keyLines) {
    LayoutScale scale;
    const double length = std::max(lengthFt, 1e-9), width = std::max(widthFt, 1e-9);
    scale.pixelsPerFoot = std::min(kPlotWidth / length, kPlotHeight / width);
    const int slabWidthPixels = static_cast<int>(std::lround(length * scale.pixelsPerFoot));
    const int slabHeightPixels = static_cast<int>(std::lround(width * scale.pixelsPerFoot));
    scale.width = kMarginLeft + std::max(slabWidthPixels, 360) + kMarginRight;
    scale.height = kMarginTop + slabHeightPixels + kMarginBottom + keyLines * kKeyLinePixels;
    scale.slabLeft = kMarginLeft;
    scale.slabBottom = kMarginTop + slabHeightPixels;
    return scale;
}

RgbImage renderLayout(const LayoutPlan& plan) {
    const LayoutScale s = layoutScale(plan.lengthFt, plan.widthFt, static_cast<int>(plan.key.size()));
    RgbImage image(s.width, s.height, kPaper);
    const int right = s.xPixel(plan.lengthFt), top = s.yPixel(plan.widthFt);
    image.fill(s.slabLeft, top, right - s.slabLeft + 1, s.slabBottom - top + 1, kPlanSlab);
    // A light grid of round feet, labelled along the two edges at the origin.
    const double step = roundStep(std::max(plan.lengthFt, plan.widthFt), 8);
    for (double x = 0; x <= plan.lengthFt + 1e-9; x += step) {
        image.fill(s.xPixel(x), top, 1, s.slabBottom - top, kGrid);
        const std::string text = feetText(x);
        image.text(s.xPixel(x) - textWidth(text) / 2, s.slabBottom + 6, text, kPlanInk);
    }
    for (double y = 0; y <= plan.widthFt + 1e-9; y += step) {
        image.fill(s.slabLeft, s.yPixel(y), right - s.slabLeft, 1, kGrid);
        const std::string text = feetText(y);
        image.text(s.slabLeft - 6 - textWidth(text), s.yPixel(y) - kGlyphHeight / 2, text, kPlanInk);
    }
    outline(image, s.slabLeft, top, right, s.slabBottom, kPlanInk);
    const std::string along = "slab length " + feetText(plan.lengthFt) + " ft (x, from the slab edge)";
    image.text(s.slabLeft + (right - s.slabLeft - textWidth(along)) / 2, s.slabBottom + 28, along, kPlanInk);
    image.text(8, top - 22, "width " + feetText(plan.widthFt) + " ft (y)", kPlanInk);
    image.text(8, 8, plan.title, kPlanInk);

    for (const PlanMat& mat : plan.mats) {
        const PlanRectangle& c = mat.cells;
        image.fill(s.xPixel(c.xFirstFt), s.yPixel(c.yLastFt), s.xPixel(c.xLastFt) - s.xPixel(c.xFirstFt) + 1,
                   s.yPixel(c.yFirstFt) - s.yPixel(c.yLastFt) + 1, kPlanMat);
        label(image, s.xPixel(c.xFirstFt) + 4, s.yPixel(c.yLastFt) - kGlyphHeight - 3, mat.label, kPlanMat);
    }
    for (const PlanPit& pit : plan.pits) {
        const double radius = std::max(3.0, pit.radiusCm / kCmPerFootExact * s.pixelsPerFoot);
        disc(image, s.xPixel(pit.xFt), s.yPixel(pit.yFt), radius, kPlanPit);
        // Over the pit, the cell the model holds at its suction.
        const PlanRectangle& c = pit.cell;
        outline(image, s.xPixel(c.xFirstFt), s.yPixel(c.yLastFt), s.xPixel(c.xLastFt), s.yPixel(c.yFirstFt),
                kPlanCell);
        label(image, s.xPixel(pit.xFt) + static_cast<int>(radius) + 4, s.yPixel(pit.yFt) - kGlyphHeight / 2,
              pit.label, kPlanPit);
    }
    for (const PlanHole& hole : plan.holes) {
        disc(image, s.xPixel(hole.xFt), s.yPixel(hole.yFt), 3.5, kPlanHole);
        label(image, s.xPixel(hole.xFt) + 6, s.yPixel(hole.yFt) - kGlyphHeight, hole.name, kPlanInk);
    }
    for (std::size_t i = 0; i < plan.key.size(); ++i)
        image.text(8, s.slabBottom + kMarginBottom - 8 + static_cast<int>(i) * kKeyLinePixels, plan.key[i],
                   kPlanInk);
    return image;
}

}  // namespace radon
