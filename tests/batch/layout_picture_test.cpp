// The plan of a case, drawn to scale.
#include "batch/layout_picture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace radon {
namespace {

bool same(Rgb a, Rgb b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A 64 ft x 40 ft house with two pits of 46 cm on the middle line and a test hole.
LayoutPlan house() {
    LayoutPlan plan;
    plan.title = "two pits";
    plan.lengthFt = 64;
    plan.widthFt = 40;
    plan.pits.push_back({16, 20, 46, "pit 1, 400 Pa", {15.1, 19.1, 16.8, 20.8}});
    plan.pits.push_back({48, 20, 46, "pit 2, 400 Pa", {47.4, 19.1, 49.1, 20.8}});
    plan.holes.push_back({32, 10, "H1"});
    return plan;
}

TEST(LayoutPicture, DrawsTheSlabToScaleWithThePitsAndHolesWhereTheyAre) {
    const LayoutPlan plan = house();
    const LayoutScale s = layoutScale(plan.lengthFt, plan.widthFt);
    // 680 / 64 = 10.625 px a foot along, 440 / 40 = 11 across: the length sets the scale.
    EXPECT_DOUBLE_EQ(s.pixelsPerFoot, 10.625);
    EXPECT_EQ(s.xPixel(16) - s.xPixel(0), 170);
    EXPECT_EQ(s.yPixel(0) - s.yPixel(40), 425);
    const RgbImage image = renderLayout(plan);
    EXPECT_EQ(image.width(), s.width);
    EXPECT_EQ(image.height(), s.height);
    // The slab's corners are outlined; inside it is the slab's colour away from everything drawn.
    EXPECT_TRUE(same(image.at(s.xPixel(0), s.yPixel(0)), kPlanInk));
    EXPECT_TRUE(same(image.at(s.xPixel(64), s.yPixel(40)), kPlanInk));
    EXPECT_TRUE(same(image.at(s.xPixel(3), s.yPixel(33)), kPlanSlab));
    // Each pit at its place, as large as its radius (46 cm = 1.51 ft = 16 px): red 14 px from its
    // centre, not 18 px.
    for (const double x : {16.0, 48.0}) {
        EXPECT_TRUE(same(image.at(s.xPixel(x) + 3, s.yPixel(20)), kPlanPit)) << x;
        EXPECT_TRUE(same(image.at(s.xPixel(x), s.yPixel(20) - 14), kPlanPit)) << x;
        EXPECT_FALSE(same(image.at(s.xPixel(x), s.yPixel(20) - 18), kPlanPit)) << x;
    }
    // The model's cell of pit 1 is outlined over the disc.
    EXPECT_TRUE(same(image.at(s.xPixel(16.8), s.yPixel(19.1)), kPlanCell));
    EXPECT_TRUE(same(image.at(s.xPixel(32), s.yPixel(10)), kPlanHole));
    // Nothing red where no pit is.
    EXPECT_FALSE(same(image.at(s.xPixel(32), s.yPixel(20)), kPlanPit));
}

TEST(LayoutPicture, APitMovedIsDrawnMoved) {
    LayoutPlan plan = house();
    plan.pits.resize(1);
    plan.pits[0].xFt = 30;
    plan.pits[0].label.clear();
    const LayoutScale s = layoutScale(plan.lengthFt, plan.widthFt);
    const RgbImage image = renderLayout(plan);
    EXPECT_TRUE(same(image.at(s.xPixel(30), s.yPixel(20)), kPlanPit));
    EXPECT_FALSE(same(image.at(s.xPixel(16), s.yPixel(20)), kPlanPit));
}

TEST(LayoutPicture, AMatIsDrawnOverItsCells) {
    LayoutPlan plan;
    plan.lengthFt = 50;
    plan.widthFt = 50;
    plan.mats.push_back({{6, 19.7, 31, 21.3}, "mat 1"});
    const LayoutScale s = layoutScale(plan.lengthFt, plan.widthFt);
    const RgbImage image = renderLayout(plan);
    EXPECT_TRUE(same(image.at(s.xPixel(20), s.yPixel(20.5)), kPlanMat));
    EXPECT_FALSE(same(image.at(s.xPixel(40), s.yPixel(20.5)), kPlanMat));
    EXPECT_FALSE(same(image.at(s.xPixel(20), s.yPixel(25)), kPlanMat));
}

// Labels go where they cover no other mark: an axial mat crossed near its end by a transversal
// one, a short one across it and a pit between them, keep every mat's and every pit's pixels their own colour
// (a label's white halo over another mark would show).
TEST(LayoutPicture, LabelsCoverNoOtherMatOrPit) {
    LayoutPlan plan;
    plan.lengthFt = 50;
    plan.widthFt = 50;
    plan.mats.push_back({{5, 19.7, 44, 21.3}, "mat 1, 400 Pa"});
    plan.mats.push_back({{6.5, 8, 8.1, 42}, "mat 2"});
    plan.mats.push_back({{26, 21.4, 27.6, 30}, "mat 3"});
    plan.pits.push_back({12, 24, 46, "pit 1, 400 Pa", {11.2, 23.2, 12.9, 24.9}});
    const LayoutScale s = layoutScale(plan.lengthFt, plan.widthFt);
    const RgbImage image = renderLayout(plan);
    for (const PlanMat& mat : plan.mats) {
        int wrong = 0;
        for (int y = s.yPixel(mat.cells.yLastFt); y <= s.yPixel(mat.cells.yFirstFt); ++y)
            for (int x = s.xPixel(mat.cells.xFirstFt); x <= s.xPixel(mat.cells.xLastFt); ++x) {
                const bool underPit = std::hypot(x - s.xPixel(12), y - s.yPixel(24)) < 12 ||
                                      (x >= s.xPixel(11.2) && x <= s.xPixel(12.9) && y >= s.yPixel(24.9) &&
                                       y <= s.yPixel(23.2));
                if (!underPit && !same(image.at(x, y), kPlanMat)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << mat.label;
    }
    // Each label whole: its white halo has as many pixels as the same label drawn alone on the slab,
    // so that no mark was drawn over any part of it.
    const auto haloPixels = [](const LayoutPlan& p) {
        const LayoutScale at = layoutScale(p.lengthFt, p.widthFt);
        const RgbImage picture = renderLayout(p);
        int count = 0;
        for (int y = at.yPixel(p.widthFt) + 1; y < at.slabBottom; ++y)
            for (int x = at.slabLeft + 1; x < at.xPixel(p.lengthFt); ++x)
                count += same(picture.at(x, y), Rgb{255, 255, 255});
        return count;
    };
    int alone = 0;
    for (const PlanMat& mat : plan.mats) {
        LayoutPlan one;
        one.lengthFt = one.widthFt = 50;
        one.mats.push_back({{20, 24, 30, 25.6}, mat.label});
        alone += haloPixels(one);
    }
    LayoutPlan pitAlone;
    pitAlone.lengthFt = pitAlone.widthFt = 50;
    pitAlone.pits.push_back({25, 25, 46, plan.pits[0].label, {24.2, 24.2, 25.9, 25.9}});
    alone += haloPixels(pitAlone);
    EXPECT_EQ(haloPixels(plan), alone);
    // The pit's disc keeps its colour away from its cell's outline.
    EXPECT_TRUE(same(image.at(s.xPixel(12) - 6, s.yPixel(24)), kPlanPit));
    EXPECT_TRUE(same(image.at(s.xPixel(12) + 6, s.yPixel(24) + 6), kPlanPit));
}

}  // namespace
}  // namespace radon
