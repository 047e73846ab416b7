#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/case_file.h"
#include "batch/pressure_map.h"
#include "batch/run_summary.h"
#include "batch/test_file.h"

namespace radon {

// Calibrating the soil to a pressure field extension test. The test point is modelled as a pit
// of its radius and vacuum on the slab. The model's equations are linear in the permeability and
// its stop rule compares two flows that both scale with it, so the pressure field and the sweep
// count do not depend on it and the flow is proportional to it: one run at a trial permeability
// k0 with flow Q0 gives the permeability of the measured flow Q as k0 x Q / Q0, and a second run
// at that permeability confirms it. Q0 is the physical flow (ten times the model's figure), so the
// permeability fitted is the soil's own.

// One test hole against the model: the cell it lies in (by the rule that places the pits), the
// model's vacuum there and the measured one (Pa), their difference (model minus measured) and
// ratio (model over measured; none for a measured 0).
struct HoleComparison {
    std::string name;
    double xFt = 0, yFt = 0;
    int row = 0, column = 0;
    double modelPa = 0, measuredPa = 0, differencePa = 0;
    std::optional<double> ratio;
};

// The cell of a distance from the slab edge, held to the cells of the map (1 to count).
int testHoleCell(double feet, float cellSize, int count);

std::vector<HoleComparison> compareTestHoles(const FieldTest& test, const PressureMapData& map);
double rmsDifference(const std::vector<HoleComparison>& holes);

// Where the model reaches further (more vacuum than measured) or less far than the building, in
// plain words. A hole agrees within 25 % or 1 Pa. A match is said to be as for what was modelled: one
// uniform soil under a tight slab for the one-run fit, the case with its fitted inputs for --fit.
std::string calibrationVerdict(const std::vector<HoleComparison>& holes,
                               const std::string& modelledAs = "one uniform soil under a tight slab");

// The flows physical, in cm3/s.
double fittedPermeability(double trialPermeability, double trialFlowCm3s, double measuredFlowCm3s);

// The figures of `calibrate --fit` (batch/calibration_fit.h).
struct FittedInput {
    std::string place;
    std::string unit;  // of the place's name, or ""
    double start = 0, lower = 0, upper = 0, value = 0;
    std::optional<double> sigma;  // one standard deviation; none without more measurements than inputs
    std::optional<double> relativeSigma;
    bool atBound = false;
    bool unseen = false;  // the test does not change with it at all
};

struct CalibrationFit {
    std::vector<FittedInput> inputs;
    std::vector<std::vector<double>> correlation;  // of the inputs' logarithms
    std::vector<double> holeResiduals;             // as fitted: (model - measured) / max(measured, 1 Pa)
    std::optional<double> flowDrawnCm3s;           // the model's at the fit
    std::optional<double> flowResidual;            // (model - measured) / measured, with a measured flow
    double rmsResidual = 0;                        // of the residuals as fitted
    int iterations = 0, evaluations = 0;
    double seconds = 0;
    std::string stop;
    bool fineGrid = false;
    std::string tellApart;   // whether the test tells the inputs apart, in words
    std::string suggestion;  // the extra hole or measurement that would, or ""
};

struct Calibration {
    std::optional<CalibrationFit> fit;  // with --fit
    std::string building;  // where the test is modelled: "the design D.json", a case file, the options
    std::string testFile;
    FieldTest test;
    float trialPermeability = 0;
    RunSummary trialRun;
    std::optional<float> fittedPermeability;  // with a measured flow
    RunSummary confirmingRun;                 // at the fitted permeability (the trial run without a flow)
    double confirmingFlowDifferencePct = 0;   // (model - measured) / measured
    std::vector<HoleComparison> holes;
    double rmsDifferencePa = 0;
    std::string verdict;
    CaseJson calibratedCase;  // the test point as a pit on the slab, at the fitted permeability
    PressureMapData map;      // of the confirming run
};

std::string calibrationText(const Calibration& calibration);
std::string calibrationJson(const Calibration& calibration);

// What `radon-model calibrate` is given: the slab and soil (options, --from, or a case file), the
// test, and the outputs.
struct CalibrateRequest {
    BatchRequest slab;                    // pit model: --length, --width, --permeability, --from
    std::optional<std::string> caseFile;  // a case whose slab and soil are used (either model)
    std::string testFile;
    std::optional<std::string> design;
    std::optional<std::string> saveCase;
    std::optional<std::string> mapFile;
    std::optional<std::string> reportFile;
    std::optional<std::string> fit;  // --fit PLACE[,PLACE[,PLACE]]
    bool json = false;
};
CalibrateRequest calibrateRequestOf(const ParsedCommandLine& parsed);

// Returns the exit status; the calibration is printed on out, messages go to err.
int runCalibrate(const CalibrateRequest& request, std::ostream& out, std::ostream& err,
                 const BatchSession& session);

}  // namespace radon
