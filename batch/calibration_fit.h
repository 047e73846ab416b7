#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/calibration.h"
#include "batch/case_file.h"
#include "batch/case_run.h"
#include "batch/least_squares.h"
#include "batch/pressure_map.h"
#include "batch/test_file.h"

namespace radon {

// `calibrate --fit`: one to three inputs of the test's case, named by their place as a study names
// them ("soil.permeability_cm2", "pit_radius_cm", "soil.layers[0].permeability_cm2"), fitted at
// once to the measured flow and the hole vacuums by bounded least squares in their logarithms
// (batch/least_squares.h), each evaluation one converged run of the case.
//
// The residuals: each hole's model minus measured vacuum over the measured one, but over no less
// than a gauge's 1 Pa (a hole reading 0.3 Pa is known to about 1 Pa, not to 30 %); the flow's model
// minus measured over the measured. So a hole and the flow weigh alike, as relative errors.

struct FitPlace {
    std::string place;
    std::optional<double> lower, upper;  // given as PLACE=LOW..HIGH
};

// "soil.permeability_cm2,pit_radius_cm=20..60": one to three places, each once. False, with the
// reason.
bool parseFitPlaces(const std::string& text, std::vector<FitPlace>& places, std::string& problem);

// The number at a place of a case ("pits[*].x_ft" reads the first pit's), if there is one.
std::optional<double> caseNumberAt(const CaseJson& json, const std::string& place);

// The unit a place's name carries (soil.permeability_cm2: cm2), or "".
std::string placeUnit(const std::string& place);

// The test's vacuum at each hole from a run's map: the cell the hole lies in, by the models' rule
// on their own grid (cell i covers i to i + 1 cell sizes) or, on the fine grid, whose cells fill
// the slab from its edge, after the cells of the ground beyond it (a building's margin) on the map.
std::vector<HoleComparison> compareTestHolesOn(const FieldTest& test, const PressureMapData& map,
                                               bool fineGrid, double lengthFt, double widthFt,
                                               int marginColumns = 0, int marginRows = 0);

// The cells of ground beyond the slab on each side of a fine run's map (0 on the models' grid):
// along the length, then across the width.
std::pair<int, int> marginCellsOf(const RunSummary& summary);

// One run of the case for the fit: its status and summary, the map under the slab, and whether it
// ran on the fine grid.
struct FitRun {
    CaseResult result;
    PressureMapData map;
    bool fineGrid = false;
};
using FitRunner = std::function<FitRun(const CaseJson& json, bool final)>;

struct FitOutcome {
    bool done = false;
    bool stopped = false;               // by Ctrl+C
    std::string problem;                // why the fit could not run (a place, a refused start)
    CalibrationFit fit;                 // the figures for the text, the JSON and the report
    CaseJson fittedCase;                // the test's case at the fitted values
    FitRun start, final;                // the runs at the start and at the fit (the map of the final one)
    std::vector<HoleComparison> holes;  // at the fit
};

FitOutcome fitCalibration(const CaseJson& testCase, const std::vector<FitPlace>& places,
                          const FieldTest& test, double lengthFt, double widthFt, const FitRunner& run,
                          const FitSettings& settings = {});

}  // namespace radon
