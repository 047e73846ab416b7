#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_options.h"
#include "batch/calibration.h"
#include "batch/case_file.h"
#include "batch/fan_curve.h"
#include "batch/installed_system.h"
#include "batch/pressure_map.h"
#include "batch/report_figures.h"
#include "batch/run_summary.h"

namespace radon {

// The design report: one self-contained HTML page (the map a PNG inside the page, the profiles
// SVG, no outside files or scripts), made to print on A4 and Letter. Figures carry their names
// (data-figure="efficiency_pct") for whoever reads the page back.

// The fan's operating point, when a fan curve was given.
struct FanReportFacts {
    std::string curveFile;
    FanOperatingPoint point;
    FlowSummary atPoint;           // the run at the operating suction
    FanCurve curve;                // drawn on the fan chart with the slab's line
    double slabFlowPerPaCm3s = 0;  // the slab's line: physical flow per Pa of suction
};

// What the report of one run shows.
struct RunReportFacts {
    std::string caseName;
    CaseJson inputs;  // the settled case (at the operating suction when a fan was given)
    RunSummary summary;
    PressureMapData map;
    std::optional<FanReportFacts> fan;
    std::optional<InstalledPoint> installed;  // the fan, the pipes and the slab solved together
    ReportProject project;                    // the title page
    std::vector<ProfileHole> holes;           // test holes, on the map and the profiles near them
};

// The sections of a run: inputs, results, fan, map, profiles (HTML). The ids of its elements start
// with `idPrefix` when a page holds more than one run.
std::string runReportSections(const RunReportFacts& run, const std::string& idPrefix = "");

// The report of a run. Each report is written into `file`; it is a PDF when the name it will have
// (`named`, else `file`) ends in .pdf, the HTML page otherwise.
bool writeRunReport(const std::filesystem::path& file, const RunReportFacts& run, std::string& problem,
                    const std::filesystem::path& named = {});

// The report of a calibration: the test, the fitted permeability, the run, the test holes on the
// map and the profile with their measured and modelled vacuums, and the comparison table; with a
// design, then the design's performance at the fitted permeability.
bool writeCalibrationReport(const std::filesystem::path& file, const Calibration& calibration,
                            std::string& problem, const std::optional<RunReportFacts>& design = std::nullopt,
                            const ReportProject& project = {}, const std::filesystem::path& named = {});

// The words of a study's input ("pits[*].suction_pa": "Suction of every pit (Pa)").
std::string studyInputHeading(const std::string& input);

// What a case is, from its inputs ("pits at 15 and 38 ft, 400 Pa").
std::string caseDescription(const CaseJson& inputs);

// The report of a study: the table of its cases (sortable), the best cases marked, and the maps of
// the best few.
struct StudyReportFacts {
    std::string studyFile;
    CaseJson table;
    std::optional<OptionNumber> target;
    std::vector<std::pair<long long, RunReportFacts>> shown;  // case number, its run, best first
    ReportProject project;
};
bool writeStudyReport(const std::filesystem::path& file, const StudyReportFacts& study, std::string& problem,
                      const std::filesystem::path& named = {});

// The cases whose maps a study report shows: the highest efficiencies (up to `count`), and the
// case of the target when there is one.
std::vector<long long> studyCasesToShow(const CaseJson& table, const std::optional<OptionNumber>& target,
                                        std::size_t count);

}  // namespace radon
