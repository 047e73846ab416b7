#pragma once

#include <optional>
#include <string>
#include <vector>

namespace radon {

// The building as a case describes it, beyond the models' uniform soil under a sealed rectangle:
// the layers under the slab, the ground beyond it, the footprint, the footings and the leaks from
// the room. Plan places are in ft from the slab's corner, as the pits' are; depths in cm.

struct BuildingLayer {
    double thickness_cm = 0;
    double permeability_cm2 = 0;  // horizontal; the vertical one is this over the ratio
    double horizontalToVertical = 1;
    int cells = 0;  // cells across its thickness; 0: as many as the grid's cell asks, at least one
};

struct BuildingPoint {
    double x_ft = 0, y_ft = 0;
};

// A footing inside the slab (a barrier to `size` = its depth in cm) or a crack (`size` = its width
// in mm), from one end to the other.
struct BuildingLine {
    double x0_ft = 0, y0_ft = 0, x1_ft = 0, y1_ft = 0;
    double size = 0;
};

// A floor drain, a sump, a pipe chase: an effective leakage area at 4 Pa or a conductance.
struct BuildingOpening {
    double x_ft = 0, y_ft = 0;
    bool byArea = true;
    double leakageArea_cm2 = 0;
    double conductance_lps_per_pa = 0;
};

struct BuildingInputs {
    // The fields the case gave, as it names them, in the order read: the first is the one a run
    // that cannot hold the building names.
    std::vector<std::string> fields;

    double slabThickness_cm = 10;  // the leaks' path through the slab
    std::vector<BuildingLayer> layers;

    double margin_ft = 0;            // ground beyond the slab's rectangle on every side, surface open
    double footingDepth_cm = 0;      // the perimeter footing or wall below the slab; 0: a floating slab
    std::optional<double> depth_ft;  // the soil modelled; none: the models' half the slab's width
    bool bottomOpen = true;
    bool sidesOpen = true;
    bool beyondIsGround = true;  // the rectangle's cells outside the footprint: ground, or no model

    std::vector<BuildingPoint> footprint;  // none: the slab's rectangle
    std::vector<BuildingLine> footings;

    double perimeterGap_mm = 0;
    std::vector<int> walls;  // the footprint's sides (side i from corner i to i + 1); none: all
    std::vector<BuildingLine> cracks;
    std::vector<BuildingOpening> openings;

    double roomPressure_pa = 0;  // the room relative to outdoors
};

}  // namespace radon
