#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/pressure_map.h"

namespace radon {

// The figures of the design report: the map of the layer under the slab (the --map picture, with
// marks drawn over it) and the pressure profiles, as SVG written into the page.

// A point marked on the map: a test hole, with its label.
struct MapMarker {
    double xFt = 0;
    double yFt = 0;
    std::string label;
};

// The map as an SVG holding the map picture, the markers over it at their places.
std::string mapFigureSvg(const PressureMapData& map, const std::vector<MapMarker>& markers);

// A test hole to draw on the profiles it lies near: its measured and modelled vacuum (Pa).
struct ProfileHole {
    double xFt = 0;
    double yFt = 0;
    std::string name;
    double measuredPa = 0;
    double modelPa = 0;
};

// The pressure along one line across the slab: distance (ft) from the slab edge, as on the map,
// and pressure (Pa) of the cells the line crosses, in order; the places to mark on it (pits, a
// mat's ends, where it crosses a wall or a footing) and the test holes near it, at their distances.
struct ProfileLine {
    std::string title;
    std::string axisTitle;   // what the distance is measured along
    double axisStartFt = 0;  // where the cells start: before the slab's edge with a margin of ground
    double axisEndFt = 0;    // the slab's length (or width) along the axis, and the far margin
    std::string pressureTitle = "pressure (Pa)";
    std::vector<std::pair<double, float>> points;
    std::vector<std::pair<double, std::string>> marks;
    struct Hole {
        double atFt;
        std::string name;
        double measuredPa, modelPa;
    };
    std::vector<Hole> holes;
};

// The lines through the pits, so that every pit is on one: along the slab length through a single
// pit; through pits 1 and 2; then, for a pit on neither, the line through it and the nearest pit
// already profiled. A line runs along the axis it leans to (x for the length, y for the width) and
// its distances are that axis's, from the slab edge. For mats, the line of each mat across the
// whole slab. Test holes within one cell size of a line are drawn on it.
std::vector<ProfileLine> pressureProfiles(const PressureMapData& map, bool pits,
                                          const std::vector<ProfileHole>& holes = {});

// A chart of the profile: the distance in ft, the pressure in Pa on the map's scale (the logarithm
// of 1 + |p|) from 0 Pa to the lowest pressure of the line, and the -4 Pa line.
std::string profileChartSvg(const ProfileLine& line);

// The fan chart: the fan's curve (suction against flow), the slab's line (flow = k x suction) and
// the operating point where they meet. Flows in cfm, suctions in Pa.
struct FanChart {
    std::vector<std::pair<double, double>> curve;    // (flow cfm, suction Pa), as the curve file gives
    double cfmPerPa = 0;                             // the slab's line; 0 when unknown
    std::optional<std::pair<double, double>> point;  // (flow cfm, suction Pa)
};
std::string fanChartSvg(const FanChart& chart);

}  // namespace radon
