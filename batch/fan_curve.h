#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/running_cost.h"

namespace radon {

// A fan's published curve: static pressure against flow, in the model's units (Pa, cm3/s),
// by rising flow.
struct FanPoint {
    double pressurePa = 0;
    double flowCm3s = 0;
};
struct FanCurve {
    std::vector<FanPoint> points;
    std::string sha256 = "";  // of the file read, which tells the curves of two runs apart
    // The fan's power at the same flows, when the curve gives it (for its running cost).
    std::vector<FanPowerPoint> power = {};
};

// Reads a curve from CSV: a header row that names the two columns with their units, then a row
// per point. The pressure is in inches of water column ("in. w.c.", "inwc", "inH2O") or in Pa,
// the flow in cfm, L/s or m3/h, in either order:
//
//   static pressure (in. w.c.),flow (cfm)
//   0,160
//   1.0,110
//
// Read as batch/csv_rows.h reads a table (a byte-order mark, comments, semicolons and decimal
// commas). A third column may give the fan's power in W at each point ("power (W)"), for its
// running cost. False, with the reason (naming the row).
bool readFanCurve(const std::filesystem::path& file, FanCurve& curve, std::string& problem);
bool parseFanCurve(const std::string& text, FanCurve& curve, std::string& problem);

// Where the fan's curve meets the slab's line, on which the flow is proportional to the suction
// (the model's flows scale with the pressure): flow = flowPerPa x suction.
struct FanOperatingPoint {
    bool meets = false;
    double suctionPa = 0;
    double flowCm3s = 0;
    std::string why;  // when the curves do not meet inside the fan's range
};
FanOperatingPoint fanOperatingPoint(const FanCurve& curve, double flowPerPa);

}  // namespace radon
