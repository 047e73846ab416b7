// The plan of a case, drawn to scale.
#include "batch/layout_picture.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace radon
