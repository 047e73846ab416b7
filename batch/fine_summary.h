#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/fine_grid.h"
#include "model/grid_refinement.h"

namespace radon {

struct RunSummary;

// One grid of a fine run: its cells and its physical flows.
struct FineGridFigures {
    double cell_cm = 0;  // as asked
    FineCells cells;
    int iterations = 0;
    double relativeResidual = 0;
    bool converged = false;
    double flowIn_cm3s = 0;   // through the open sides and the bottom
    double flowOut_cm3s = 0;  // into the pits or mats, every link
    double efficiency = 0;    // %
    // Where the air drawn comes from (negative: in), cm3/s; with a building only.
    bool building = false;
    double surface_cm3s = 0, bottom_cm3s = 0, sides_cm3s = 0;
    double gap_cm3s = 0, cracks_cm3s = 0, openings_cm3s = 0;
};

// A run of the converged solver on the fine grid: its grids coarsest first (the asked cell first),
// and with --refine the flow and the efficiency extrapolated to a zero cell.
struct FineSummary {
    std::vector<FineGridFigures> grids;
    std::optional<Refined> flow, efficiency;
};

// Where the air the pits or mats draw comes from, as the summary and the report list it: its name
// in JSON, its words, and its flow (cm3/s, negative: in).
struct AirSource {
    const char* name;
    const char* text;
    double flow_cm3s;
};
std::vector<AirSource> airSourcesOf(const FineGridFigures& g);
// A source's share of the air drawn, %, from the flow it brings in (never -0).
double shareOfDrawnPercent(double in_cm3s, const FineGridFigures& g);

// The summary of a fine run (summary.fine is set): its cells, iterations and residual, its
// physical flows, its efficiency, and the refinement with the grid's share of each result.
std::string fineSummaryText(const RunSummary& summary);
std::string fineSummaryJson(const RunSummary& summary);

}  // namespace radon
