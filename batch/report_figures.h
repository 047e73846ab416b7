#pragma once

#include <string>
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

// The pressure along one line across the slab: distance (ft) and pressure (Pa) of the cells the
// line crosses, in order, and the places to mark on it (a pit, a mat's ends).
struct ProfileLine {
    std::string title;
    std::string axisTitle;  // what the distance is measured along
    std::vector<std::pair<double, float>> points;
    std::vector<std::pair<double, std::string>> marks;
};

// Along the line through the pits (along the slab length through a single pit; through pits 1
// and 2 for more), or along the line of each mat across the whole slab.
std::vector<ProfileLine> pressureProfiles(const PressureMapData& map, bool pits);

// A chart of the profile: the distance in ft, the pressure in Pa on the map's scale (the logarithm
// of 1 + |p|) from 0 Pa to the lowest pressure of the line, and the -4 Pa line.
std::string profileChartSvg(const ProfileLine& line);

}  // namespace radon
