#pragma once

#include <string>
#include <vector>

#include "picture/rgb_image.h"

namespace radon {

// The plan of a case drawn to scale before anything runs: the slab with its dimensions, the pits
// (their true radius, and the model's cell each falls in), the mats, the test holes. A slab of the
// wrong size or a pit in the wrong place shows at once.

// A rectangle on the slab in ft from the slab edge (x along the length, y across the width).
struct PlanRectangle {
    double xFirstFt = 0, yFirstFt = 0, xLastFt = 0, yLastFt = 0;
};

struct PlanPit {
    double xFt = 0, yFt = 0;
    double radiusCm = 0;
    std::string label;   // "pit 1, 400 Pa"
    PlanRectangle cell;  // the model's suction cell
};

struct PlanMat {
    PlanRectangle cells;  // the model's cells of the mat
    std::string label;
};

struct PlanHole {
    double xFt = 0, yFt = 0;
    std::string name;
};

struct LayoutPlan {
    std::string title;
    double lengthFt = 0, widthFt = 0;
    std::vector<PlanPit> pits;
    std::vector<PlanMat> mats;
    std::vector<PlanHole> holes;
    std::vector<std::string> key;  // lines under the plan: the pipes, what the marks are
};

// Where the slab goes on the picture: x and y in ft to pixels (y upwards on the slab, downwards in
// the picture).
struct LayoutScale {
    double pixelsPerFoot = 0;
    int slabLeft = 0, slabBottom = 0;  // the slab's corner at the origin
    int width = 0, height = 0;         // of the picture
    int xPixel(double feet) const;
    int yPixel(double feet) const;
};
// `keyLines` under the plan make the picture taller.
LayoutScale layoutScale(double lengthFt, double widthFt, int keyLines = 0);

inline constexpr Rgb kPlanSlab{232, 232, 226};
inline constexpr Rgb kPlanInk{0, 0, 0};
inline constexpr Rgb kPlanPit{176, 32, 32};
inline constexpr Rgb kPlanCell{96, 96, 96};
inline constexpr Rgb kPlanMat{32, 80, 176};
inline constexpr Rgb kPlanHole{0, 160, 200};

RgbImage renderLayout(const LayoutPlan& plan);

}  // namespace radon
