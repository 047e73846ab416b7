/*
 * Draws a plan of a slab to scale as an RGB image. layoutScale fits the slab into a fixed plot
 * area and settles the picture's size; its xPixel and yPixel then turn feet into pixels for what
 * is drawn on the slab. renderLayout paints in layers, later ones over earlier: slab, grid and
 * outline, mats, pits with their cells, labels, then holes and key. LabelPlaces keeps the boxes
 * already taken, so the marks have to be registered before the first label is placed, in the order
 * their indices are later used.
 */
#include "batch/layout_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "model/units.h"
#include "picture/bitmap_font.h"

namespace radon {

namespace {

constexpr int kPlotWidth = 680, kPlotHeight = 440;
// The bottom margin holds the grid's numbers (6 pixels below the slab) and the length line (28
// below); the key starts 56 below.
constexpr int kMarginLeft = 64, kMarginTop = 48, kMarginRight = 40, kMarginBottom = 64;
constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kGrid{200, 200, 196};
constexpr int kKeyLinePixels = kGlyphHeight + 6;

int textWidth(const std::string& text) {
    // Counts bytes, not characters, at one fixed glyph width each.
    return static_cast<int>(text.size()) * kGlyphWidth;
}

std::string feetText(double feet) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", feet);
    return text;
}

// A round step (1, 2 or 5 times a power of ten) that cuts the span into about `parts`.
double roundStep(double span, int parts) {
    // For a span of 46 in 8 parts, raw is 5.75 and power 1; 1, 2 and 5 fall short, so the step is
    // 10. A span of 30 gives 3.75 and a step of 5. The span has to be above zero, since its
    // logarithm is taken.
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
    // Rounded up so that a fractional radius loses nothing; the test on squares trims the rest:
    // 3.5 scans offsets of -4 to 4 and keeps up to 3 along an axis.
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
    // Drawn last, as the halo copies would otherwise cover its strokes.
    image.text(left, top, text, colour);
}

// A box of pixels, edges included.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool meets(const Box& other) const {
        // Edges are included, so boxes that share one row or column of pixels meet.
        return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
    }
};

// Where labels go: the first of a mark's places whose text (with its halo) covers no other mark,
// no label placed before it and stays on the picture; the first place when none is clear.
class LabelPlaces {
  public:
    LabelPlaces(int width, int height) : width_(width), height_(height) {}
    // The order of calls gives each mark the index that place() takes as `own`.
    void mark(const Box& box) { taken_.push_back(box); }

    // `own` is the index of the mark the label is for (its own mark may be covered).
    std::pair<int, int> place(const std::vector<std::pair<int, int>>& places, const std::string& text,
                              std::size_t own) {
        for (const auto& [left, top] : places) {
            // The text covers left to left + width - 1; one pixel of halo on each side gives these
            // inclusive edges.
            const Box box{left - 1, top - 1, left + textWidth(text), top + kGlyphHeight};
            if (box.left < 0 || box.top < 0 || box.right >= width_ || box.bottom >= height_) continue;
            bool clear = true;
            for (std::size_t i = 0; i < taken_.size() && clear; ++i)
                clear = i == own || !box.meets(taken_[i]);
            if (clear) {
                taken_.push_back(box);
                return {left, top};
            }
        }
        // Needs at least one place. The box is recorded even here, so that later labels still try
        // to keep clear of it.
        const auto [left, top] = places.front();
        taken_.push_back({left - 1, top - 1, left + textWidth(text), top + kGlyphHeight});
        return {left, top};
    }

  private:
    int width_, height_;
    std::vector<Box> taken_;
};

// A mark's places for a label of `w` pixels: beside its corners, then along its long sides.
std::vector<std::pair<int, int>> placesAround(const Box& b, int w) {
    const int h = kGlyphHeight;
    // The order is the preference: above, below, then right and left of the mark.
    std::vector<std::pair<int, int>> places = {{b.left + 4, b.top - h - 3}, {b.right - w - 4, b.top - h - 3},
                                               {b.left + 4, b.bottom + 4},  {b.right - w - 4, b.bottom + 4},
                                               {b.right + 5, b.top},        {b.left - w - 5, b.top},
                                               {b.right + 5, b.bottom - h}, {b.left - w - 5, b.bottom - h}};
    for (int step = 1; step < 8; ++step) {
        // Steps of an eighth of the room left: for a box from 100 to 260 and w of 80, x goes from
        // 110 to 170. A label wider than the box makes the room negative and starts left of it.
        const int x = b.left + (b.right - b.left - w) * step / 8,
                  y = b.top + (b.bottom - b.top - h) * step / 8;
        places.push_back({x, b.top - h - 3});
        places.push_back({x, b.bottom + 4});
        places.push_back({b.right + 5, y});
        places.push_back({b.left - w - 5, y});
    }
    // Then farther off, above and below its middle.
    for (int away = 1; away <= 3; ++away) {
        const int x = (b.left + b.right - w) / 2;
        places.push_back({x, b.top - h - 3 - away * (h + 4)});
        places.push_back({x, b.bottom + 4 + away * (h + 4)});
    }
    return places;
}

}  // namespace

int LayoutScale::xPixel(double feet) const {
    return slabLeft + static_cast<int>(std::lround(feet * pixelsPerFoot));
}

int LayoutScale::yPixel(double feet) const {
    // Subtracted because pixel rows count downwards while feet count up from the edge at the
    // origin.
    return slabBottom - static_cast<int>(std::lround(feet * pixelsPerFoot));
}

LayoutScale layoutScale(double lengthFt, double widthFt, int keyLines) {
    LayoutScale scale;
    // Keeps a size of zero from dividing by zero below.
    const double length = std::max(lengthFt, 1e-9), width = std::max(widthFt, 1e-9);
    // The smaller ratio, so that both sides fit: a slab of 46 by 30 ft gives min(14.78, 14.67),
    // which makes it 675 by 440 pixels.
    scale.pixelsPerFoot = std::min(kPlotWidth / length, kPlotHeight / width);
    const int slabWidthPixels = static_cast<int>(std::lround(length * scale.pixelsPerFoot));
    const int slabHeightPixels = static_cast<int>(std::lround(width * scale.pixelsPerFoot));
    // A narrow slab still gets 360 pixels, which leaves room for the lines of text.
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
    // The small allowance keeps the last line when added-up steps land a hair beyond the length.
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

    // Every mat and pit is marked first, so that no label is put over one drawn after it.
    LabelPlaces labels(s.width, s.height);
    const auto boxOf = [&s](const PlanRectangle& c) {
        // yLastFt, the far side, becomes the top since pixel rows count downwards.
        return Box{s.xPixel(c.xFirstFt), s.yPixel(c.yLastFt), s.xPixel(c.xLastFt), s.yPixel(c.yFirstFt)};
    };
    const auto radiusOf = [&s](const PlanPit& pit) {
        // Small pits are drawn with a radius of at least 3 pixels, so they stay visible but are
        // then larger than scale.
        return std::max(3.0, pit.radiusCm / kCmPerFootExact * s.pixelsPerFoot);
    };
    const auto pitBox = [&](const PlanPit& pit) {
        // The box covers both disc and cell, since the cell's middle need not be the pit's.
        const int r = static_cast<int>(std::ceil(radiusOf(pit)));
        const int cx = s.xPixel(pit.xFt), cy = s.yPixel(pit.yFt);
        const Box cell = boxOf(pit.cell);
        return Box{std::min(cx - r, cell.left), std::min(cy - r, cell.top), std::max(cx + r, cell.right),
                   std::max(cy + r, cell.bottom)};
    };
    // Mats first, then pits: the label loops below pass m and plan.mats.size() + p as the index of
    // a label's own mark.
    for (const PlanMat& mat : plan.mats) labels.mark(boxOf(mat.cells));
    for (const PlanPit& pit : plan.pits) labels.mark(pitBox(pit));
    for (const PlanMat& mat : plan.mats) {
        const Box b = boxOf(mat.cells);
        image.fill(b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1, kPlanMat);
    }
    for (const PlanPit& pit : plan.pits) {
        disc(image, s.xPixel(pit.xFt), s.yPixel(pit.yFt), radiusOf(pit), kPlanPit);
        // Over the pit, the cell the model holds at its suction.
        const Box c = boxOf(pit.cell);
        outline(image, c.left, c.top, c.right, c.bottom, kPlanCell);
    }
    for (std::size_t m = 0; m < plan.mats.size(); ++m) {
        const PlanMat& mat = plan.mats[m];
        const auto [left, top] =
            labels.place(placesAround(boxOf(mat.cells), textWidth(mat.label)), mat.label, m);
        label(image, left, top, mat.label, kPlanMat);
    }
    for (std::size_t p = 0; p < plan.pits.size(); ++p) {
        const PlanPit& pit = plan.pits[p];
        const int r = static_cast<int>(radiusOf(pit)), w = textWidth(pit.label);
        const int cx = s.xPixel(pit.xFt), cy = s.yPixel(pit.yFt);
        // Tried first: just right of the disc, level with its centre.
        std::vector<std::pair<int, int>> places = {{cx + r + 4, cy - kGlyphHeight / 2}};
        const std::vector<std::pair<int, int>> around = placesAround(pitBox(pit), w);
        places.insert(places.end(), around.begin(), around.end());
        const auto [left, top] = labels.place(places, pit.label, plan.mats.size() + p);
        label(image, left, top, pit.label, kPlanPit);
    }
    // Holes are not registered as marks; each name has a fixed place up and to the right of its
    // dot.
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
