#include "batch/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "batch/case_run.h"
#include "batch/flow_units.h"
#include "batch/json_text.h"
#include "batch/report.h"
#include "batch/report_run.h"
#include "batch/run_output.h"
#include "batch/scratch_directory.h"
#include "batch/study_table.h"
#include "model/plain_number.h"
#include "model/units.h"
#include "picture/picture_png.h"

namespace radon {

namespace {

constexpr double kAgreeingRatio = 1.25;  // a hole agrees within 25 %...
constexpr double kAgreeingPa = 1.0;      // ...or within 1 Pa (a gauge's reading)

std::string digits(double value, int count = 4) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", count, value);
    return text;
}

std::string namesOf(const std::vector<const HoleComparison*>& holes) {
    std::string names;
    for (const HoleComparison* hole : holes) names += (names.empty() ? "" : ", ") + hole->name;
    return names;
}

// The ratio of model to measured that the holes share, as a geometric mean.
double typicalRatio(const std::vector<const HoleComparison*>& holes) {
    double logs = 0;
    int counted = 0;
    for (const HoleComparison* hole : holes) {
        if (!hole->ratio || !(*hole->ratio > 0)) continue;
        logs += std::log(*hole->ratio);
        ++counted;
    }
    return counted == 0 ? 0 : std::exp(logs / counted);
}

std::string ratioWords(const std::vector<const HoleComparison*>& holes) {
    const double ratio = typicalRatio(holes);
    if (!(ratio > 0)) return "";
    return ", about " + digits(ratio, 2) + " times the measured vacuum";
}

std::string countOf(std::size_t part, std::size_t whole) {
    return std::to_string(part) + " of " + std::to_string(whole) + " test hole" + (whole == 1 ? "" : "s");
}

const char* const kFurtherWhy =
    "The building loses its vacuum faster than one uniform soil under a tight slab would: cracks, "
    "gaps at the walls or openings let room air in, or there is no gravel layer to carry the vacuum "
    "under the slab.";
const char* const kLessFarWhy =
    "Something carries the vacuum further than the soil alone: a gravel layer, a drain or loose "
    "fill under the slab.";

struct Outputs {
    std::ostream& err;
    int fail(const std::string& problem) {
        err << "radon-model calibrate: " << problem << "\n";
        return kExitRefused;
    }
};

double jsonNumber(const CaseJson& json, const char* part, const char* field) {
    return json.contains(part) && json[part].contains(field) ? json[part][field].get<double>() : 0;
}

}  // namespace

int testHoleCell(double feet, float cellSize, int count) {
    // The pit model's rule: whole cells of the distance from the slab edge, in the single-precision
    // centimetres per foot.
    const double cells = std::trunc(std::fabs(feet) * kCmPerFoot / cellSize);
    return std::clamp(static_cast<int>(std::min(cells, 1e9)), 1, std::max(count, 1));
}

std::vector<HoleComparison> compareTestHoles(const FieldTest& test, const PressureMapData& map) {
    std::vector<HoleComparison> holes;
    for (const TestHole& hole : test.holes) {
        HoleComparison c;
        c.name = hole.name;
        c.xFt = hole.xFt;
        c.yFt = hole.yFt;
        c.row = testHoleCell(hole.yFt, map.cellSize, map.rows);
        c.column = testHoleCell(hole.xFt, map.cellSize, map.columns);
        c.modelPa = -static_cast<double>(map.at(c.row, c.column));
        c.measuredPa = hole.vacuumPa;
        c.differencePa = c.modelPa - c.measuredPa;
        if (c.measuredPa > 0) c.ratio = c.modelPa / c.measuredPa;
        holes.push_back(c);
    }
    return holes;
}

double rmsDifference(const std::vector<HoleComparison>& holes) {
    if (holes.empty()) return 0;
    double sum = 0;
    for (const HoleComparison& hole : holes) sum += hole.differencePa * hole.differencePa;
    return std::sqrt(sum / static_cast<double>(holes.size()));
}

std::string calibrationVerdict(const std::vector<HoleComparison>& holes) {
    std::vector<const HoleComparison*> further, lessFar, agree;
    for (const HoleComparison& hole : holes) {
        const bool withinPa = std::fabs(hole.differencePa) <= kAgreeingPa;
        const bool withinRatio =
            hole.ratio && *hole.ratio <= kAgreeingRatio && *hole.ratio >= 1 / kAgreeingRatio;
        if (withinPa || withinRatio) {
            agree.push_back(&hole);
        } else if (hole.differencePa > 0) {
            further.push_back(&hole);
        } else {
            lessFar.push_back(&hole);
        }
    }
    const std::size_t all = holes.size();
    std::string verdict;
    if (further.empty() && lessFar.empty())
        return "The model matches the building: at every test hole its vacuum is within 25 % or 1 Pa of the "
               "measured one, as for one uniform soil under a tight slab.";
    if (!further.empty() && !lessFar.empty()) {
        verdict = "The model does not fit the building in one way: it reaches further than the building at " +
                  namesOf(further) + ratioWords(further) + ", and less far at " + namesOf(lessFar) +
                  ratioWords(lessFar) +
                  ". The slab or the fill under it is not the same throughout: look for cracks or openings "
                  "near " +
                  namesOf(further) + " and for gravel or a drain towards " + namesOf(lessFar) + ".";
    } else if (!further.empty()) {
        verdict = "The model reaches further than the building: at " + countOf(further.size(), all) + " (" +
                  namesOf(further) + ") it gives more vacuum than was measured" + ratioWords(further) + ". " +
                  kFurtherWhy;
    } else {
        verdict = "The model reaches less far than the building: at " + countOf(lessFar.size(), all) + " (" +
                  namesOf(lessFar) + ") it gives less vacuum than was measured" + ratioWords(lessFar) + ". " +
                  kLessFarWhy;
    }
    if (!agree.empty()) verdict += " It agrees within 25 % or 1 Pa at " + namesOf(agree) + ".";
    return verdict;
}

double fittedPermeability(double trialPermeability, double trialFlowCm3s, double measuredFlowCm3s) {
    return trialPermeability * measuredFlowCm3s / std::fabs(trialFlowCm3s);
}

std::string calibrationText(const Calibration& c) {
    const FieldTest& t = c.test;
    std::ostringstream text;
    text << "test         " << c.testFile << ": point " << t.pointName << " at (" << plainNumber(float(t.xFt))
         << ", " << plainNumber(float(t.yFt)) << ") ft, radius " << plainNumber(float(t.radiusCm))
         << " cm, vacuum " << digits(t.vacuumPa) << " Pa (" << digits(pascalsToInchesOfWater(t.vacuumPa))
         << " in. w.c.), " << t.holes.size() << " test hole" << (t.holes.size() == 1 ? "" : "s") << "\n";
    const double trialDrawn = -physicalFlowsOf(c.trialRun.flows).flowOutCm3s;
    if (t.flowCm3s) {
        text << "measured     flow " << digits(cubicCmPerSecondToCfm(*t.flowCm3s)) << " cfm ("
             << digits(cubicCmPerSecondToLitresPerSecond(*t.flowCm3s)) << " L/s, " << digits(*t.flowCm3s, 7)
             << " cm3/s)\n";
        text << "trial        permeability " << floatJson(c.trialPermeability).dump() << " cm2: flow drawn "
             << digits(cubicCmPerSecondToCfm(trialDrawn)) << " cfm (" << plainNumber(float(trialDrawn))
             << " cm3/s; " << plainNumber(c.trialRun.flows.flowOut) << " as PITSIM shows it)\n";
        text << "permeability " << floatJson(*c.fittedPermeability).dump()
             << " cm2, fitted to the measured flow\n";
        const double drawn = -physicalFlowsOf(c.confirmingRun.flows).flowOutCm3s;
        text << "confirming   flow drawn " << digits(cubicCmPerSecondToCfm(drawn)) << " cfm ("
             << plainNumber(float(drawn)) << " cm3/s), " << digits(c.confirmingFlowDifferencePct, 2)
             << " % from the measured flow\n";
    } else {
        text << "measured     no flow: the permeability is not fitted, the test holes are compared at "
             << floatJson(c.trialPermeability).dump() << " cm2 (the field does not depend on it)\n";
    }
    text << "cells        " << c.confirmingRun.cells << "\n"
         << (c.confirmingRun.converged ? "iterations   " : "sweeps       ")
         << static_cast<long long>(c.confirmingRun.flows.counter) << "\n"
         << "efficiency   " << plainNumber(c.confirmingRun.flows.efficiency) << " %\n";
    text << "hole         cell (row, column)   model Pa   measured Pa   difference Pa   ratio\n";
    for (const HoleComparison& h : c.holes) {
        char line[160];
        std::snprintf(line, sizeof line, "%-12s %-20s %-10s %-13s %-15s %s\n", h.name.c_str(),
                      (std::to_string(h.row) + ", " + std::to_string(h.column)).c_str(),
                      digits(h.modelPa).c_str(), digits(h.measuredPa).c_str(),
                      digits(h.differencePa, 3).c_str(), h.ratio ? digits(*h.ratio, 3).c_str() : "-");
        text << line;
    }
    text << "rms          " << digits(c.rmsDifferencePa, 3) << " Pa (model minus measured, over the holes)\n";
    text << "verdict      " << c.verdict << "\n";
    return text.str();
}

std::string calibrationJson(const Calibration& c) {
    CaseJson json = CaseJson::object();
    const FieldTest& t = c.test;
    json["test"] = {{"file", c.testFile},
                    {"point",
                     {{"name", t.pointName},
                      {"x_ft", derivedJson(t.xFt)},
                      {"y_ft", derivedJson(t.yFt)},
                      {"radius_cm", derivedJson(t.radiusCm)},
                      {"vacuum_pa", derivedJson(t.vacuumPa)}}},
                    {"measured_flow_cm3s", t.flowCm3s ? derivedJson(*t.flowCm3s) : CaseJson(nullptr)}};
    json["trial_permeability_cm2"] = floatJson(c.trialPermeability);
    json["trial_flow_out_cm3s"] = exactJson(physicalFlowsOf(c.trialRun.flows).flowOutCm3s);
    json["trial_model_flow_out"] = floatJson(c.trialRun.flows.flowOut);
    // The converged solver counts iterations where the models count sweeps.
    json[c.trialRun.converged ? "trial_iterations" : "trial_sweeps"] =
        static_cast<long long>(c.trialRun.flows.counter);
    json["fitted_permeability_cm2"] =
        c.fittedPermeability ? floatJson(*c.fittedPermeability) : CaseJson(nullptr);
    const FlowSummary& run = c.confirmingRun.flows;
    const double flowOut = physicalFlowsOf(run).flowOutCm3s;
    json["run"] = {{"cells", c.confirmingRun.cells},
                   {c.confirmingRun.converged ? "iterations" : "sweeps", static_cast<long long>(run.counter)},
                   {"flow_out_cm3s", exactJson(flowOut)},
                   {"flow_out_cfm", derivedJson(cubicCmPerSecondToCfm(flowOut))},
                   {"model_flow_out", floatJson(run.flowOut)},
                   {"efficiency_pct", floatJson(run.efficiency)}};
    if (c.fittedPermeability)
        json["confirming_flow_difference_pct"] = derivedJson(c.confirmingFlowDifferencePct);
    CaseJson holes = CaseJson::array();
    for (const HoleComparison& h : c.holes)
        holes.push_back({{"name", h.name},
                         {"row", h.row},
                         {"column", h.column},
                         {"model_pa", derivedJson(h.modelPa)},
                         {"measured_pa", derivedJson(h.measuredPa)},
                         {"difference_pa", derivedJson(h.differencePa)},
                         {"ratio", h.ratio ? derivedJson(*h.ratio) : CaseJson(nullptr)}});
    json["holes"] = holes;
    json["rms_difference_pa"] = derivedJson(c.rmsDifferencePa);
    json["verdict"] = c.verdict;
    return jsonOutput(json) + "\n";
}

CalibrateRequest calibrateRequestOf(const ParsedCommandLine& parsed) {
    CalibrateRequest request;
    request.slab = parsed.request;
    request.slab.model = BatchModel::Pit;
    if (!parsed.files.empty()) request.caseFile = parsed.files[0];
    request.testFile = parsed.calibrate.testFile.value_or("");
    request.design = parsed.calibrate.design;
    request.saveCase = parsed.request.saveCase;
    request.mapFile = parsed.request.mapFile;
    request.reportFile = parsed.report;
    request.json = parsed.request.json;
    return request;
}

int runCalibrate(const CalibrateRequest& request, std::ostream& out, std::ostream& err,
                 const BatchSession& session) {
    Outputs outputs{err};
    Calibration c;
    c.testFile = request.testFile;
    std::string problem;
    if (!readFieldTest(request.testFile, c.test, problem)) return outputs.fail(problem);
    const FieldTest& test = c.test;
    if (request.design && !request.saveCase)
        return outputs.fail(
            "--design names the case to write with the calibrated soil: give --save-case too");
    if (request.saveCase && !test.flowCm3s)
        return outputs.fail("--save-case: the test gives no measured flow, so no permeability is fitted");
    std::optional<CaseJson> design;
    if (request.design) {
        design = readJsonFile(*request.design, problem);
        BatchRequest check;
        if (!design) return outputs.fail("--design " + problem);
        if (!caseToRequest(*design, check, problem))
            return outputs.fail("--design " + *request.design + ": " + problem);
    }

    // The slab and the soil: of the case file, changed by the options, or of the options alone.
    BatchRequest slab = request.slab;
    if (request.caseFile) {
        const std::optional<CaseJson> json = readJsonFile(*request.caseFile, problem);
        if (!json) return outputs.fail(problem);
        BatchRequest fromCase;
        if (!caseToRequest(*json, fromCase, problem)) return outputs.fail(*request.caseFile + ": " + problem);
        if (request.slab.from) return outputs.fail("--from and a case file: give one of them");
        for (auto member : {&BatchRequest::slabLength, &BatchRequest::slabWidth, &BatchRequest::permeability})
            if (request.slab.*member) fromCase.*member = request.slab.*member;
        slab = fromCase;
    }
    CaseJson settled;
    if (!settledCaseJson(slab, settled, problem)) return outputs.fail(problem);
    const double length = jsonNumber(settled, "slab", "length_ft"),
                 width = jsonNumber(settled, "slab", "width_ft");
    if (!fieldTestOnSlab(test, length, width, problem))
        return outputs.fail(request.testFile + ": " + problem);
    c.trialPermeability = static_cast<float>(jsonNumber(settled, "soil", "permeability_cm2"));

    // The test point as a pit of its radius and vacuum.
    CaseJson pitCase = {
        {"model", "pit"},
        {"slab", settled["slab"]},
        {"soil", settled["soil"]},
        {"pit_radius_cm", floatJson(static_cast<float>(test.radiusCm))},
        {"pits", CaseJson::array({{{"x_ft", floatJson(static_cast<float>(test.xFt))},
                                   {"y_ft", floatJson(static_cast<float>(test.yFt))},
                                   {"suction_pa", floatJson(static_cast<float>(test.vacuumPa))}}})}};
    const ScratchDirectory scratch;
    if (scratch.path().empty()) return outputs.fail("no directory for the runs can be made");
    const auto runAt = [&](const CaseJson& json, bool final, RunSummary& summary) -> CaseResult {
        BatchRequest run;
        std::string why;
        CaseResult result;
        if (!caseToRequest(json, run, why)) {
            result.message = why;
            return result;
        }
        run.outDir = scratch.path().string();
        run.caseName = "test point " + test.pointName;
        // The flow scales with the permeability in either solver, so the fit holds for both.
        run.solver = request.slab.solver;
        BatchSession quiet = session;
        quiet.keepDataFiles = false;
        // The map of the last run is the calibration's (drawn below, with the other outputs).
        if (final) quiet.map = &c.map;
        result = runCaseQuietly(run, quiet);
        summary = result.summary;
        return result;
    };
    const CaseResult trial = runAt(pitCase, !test.flowCm3s, c.trialRun);
    if (trial.status != kExitDone) {
        err << "radon-model calibrate: the test point as a pit: " << trial.message << "\n";
        return trial.status;
    }
    c.confirmingRun = c.trialRun;
    if (test.flowCm3s) {
        const double fitted = fittedPermeability(
            c.trialPermeability, physicalFlowsOf(c.trialRun.flows).flowOutCm3s, *test.flowCm3s);
        c.fittedPermeability = static_cast<float>(fitted);
        pitCase["soil"]["permeability_cm2"] = floatJson(*c.fittedPermeability);
        const CaseResult confirming = runAt(pitCase, true, c.confirmingRun);
        if (confirming.status != kExitDone) {
            err << "radon-model calibrate: the fitted permeability "
                << shownValue(floatJson(*c.fittedPermeability)) << " cm2: " << confirming.message << "\n";
            return confirming.status;
        }
        c.confirmingFlowDifferencePct =
            (std::fabs(physicalFlowsOf(c.confirmingRun.flows).flowOutCm3s) - *test.flowCm3s) /
            *test.flowCm3s * 100;
    }
    c.calibratedCase = pitCase;
    c.holes = compareTestHoles(test, c.map);
    c.rmsDifferencePa = rmsDifference(c.holes);
    c.verdict = calibrationVerdict(c.holes);

    // What is printed is made first, then every file is written to a temporary and put in place
    // with the others, or none is.
    const std::string printed = request.json ? calibrationJson(c) : calibrationText(c);
    RunOutput files;
    if (request.mapFile) {
        const std::filesystem::path temporary = files.temporaryFor(*request.mapFile);
        if (temporary.empty() || !writeRgbPng(renderPressureMap(c.map), temporary).written())
            return outputs.fail("--map " + *request.mapFile +
                                ": the map could not be written; no files written");
    }
    if (request.saveCase) {
        CaseJson saved = design ? *design : pitCase;
        if (design) saved["soil"]["permeability_cm2"] = floatJson(*c.fittedPermeability);
        BatchRequest check;
        if (!caseToRequest(saved, check, problem)) return outputs.fail("--save-case " + problem);
        if (!files.stageText(*request.saveCase, jsonOutput(saved, 2) + "\n", problem))
            return outputs.fail("--save-case " + problem + "; no files written");
    }
    if (request.reportFile) {
        // With a design, the report goes on to the design's performance at the fitted soil.
        std::optional<RunReportFacts> designRun;
        ReportProject project = projectWith(request.slab.project, slab.project);
        if (design) {
            CaseJson calibrated = *design;
            calibrated["soil"]["permeability_cm2"] = floatJson(*c.fittedPermeability);
            designRun.emplace();
            const std::string name = std::filesystem::path(*request.design).filename().string();
            if (!runCaseForReport(calibrated, name, request.slab.solver, session, *designRun, problem))
                return outputs.fail("--report the design " + *request.design + ": " + problem);
            ReportProject ofDesign;
            if (readReportProject(*design, ofDesign, problem)) project = projectWith(project, ofDesign);
        }
        const std::filesystem::path temporary = files.temporaryFor(*request.reportFile);
        if (temporary.empty())
            return outputs.fail("--report " + *request.reportFile + ": cannot be written; no files written");
        if (!writeCalibrationReport(temporary, c, problem, designRun, project, *request.reportFile))
            return outputs.fail("--report " + *request.reportFile + ": " + problem + "; no files written");
    }
    if (!files.commit({})) return outputs.fail(files.problem() + "; no files written");
    out << printed;
    return kExitDone;
}

}  // namespace radon
