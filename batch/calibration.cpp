/*
 * Compares a field test of a suction point with a model run of that point on a building, and fits
 * the soil's permeability or chosen inputs to the readings. runCalibrate settles the building,
 * turns the test point into a one-pit case and takes one of two paths: a trial run scaled once to
 * the measured flow, or the iterative fit of runFit. Both fill one Calibration, which the text,
 * JSON and report writers read afterwards, so its runs, holes and verdict must be set before
 * anything is printed.
 */
#include "batch/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "batch/calibration_fit.h"
#include "batch/case_run.h"
#include "batch/flow_units.h"
#include "batch/json_text.h"
#include "batch/report.h"
#include "batch/report_run.h"
#include "batch/run_output.h"
#include "batch/scratch_directory.h"
#include "batch/study_file.h"
#include "batch/study_table.h"
#include "model/plain_number.h"
#include "model/units.h"
#include "picture/picture_png.h"

namespace radon {

namespace {

constexpr double kAgreeingRatio = 1.25;  // a hole agrees within 25 %...
constexpr double kAgreeingPa = 1.0;      // ...or within 1 Pa (a gauge's reading)

// Rounds to `count` significant digits, not decimals, and goes over to an exponent for large or
// very small values: with the default of 4, 0.0123456 gives "0.01235" and 123456 gives
// "1.235e+05".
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
    // Summing logarithms makes twice too much and half too much cancel: ratios 2 and 0.5 give
    // exp(0) = 1, where a plain mean would give 1.25.
    double logs = 0;
    int counted = 0;
    for (const HoleComparison* hole : holes) {
        // A hole with no ratio, or one that is zero or negative, has no logarithm and is left out
        // of the count too. Written as a negated comparison, the test also drops a NaN.
        if (!hole->ratio || !(*hole->ratio > 0)) continue;
        logs += std::log(*hole->ratio);
        ++counted;
    }
    // 0 stands for "no usable ratio"; a geometric mean of positive ratios is itself positive, so
    // ratioWords can tell the two apart.
    return counted == 0 ? 0 : std::exp(logs / counted);
}

// The result starts with its own comma, so callers append it straight after a clause, and it is
// empty when there is no ratio to quote. A ratio of 1.37 reads "about 1.4 times".
std::string ratioWords(const std::vector<const HoleComparison*>& holes) {
    const double ratio = typicalRatio(holes);
    if (!(ratio > 0)) return "";
    return ", about " + digits(ratio, 2) + " times the measured vacuum";
}

// The plural follows the whole, not the part: "1 of 3 test holes", but "1 of 1 test hole".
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
    // Returns the refusal status so that a caller can report and leave in one statement, `return
    // outputs.fail(...)`.
    int fail(const std::string& problem) {
        err << "radon-model calibrate: " << problem << "\n";
        return kExitRefused;
    }
};

// Declared ahead because calibrationJson calls it before its definition, which stands in the
// second unnamed namespace below; both are the same namespace within this source.
CaseJson fitJson(const CalibrationFit& f);

// A missing part or field reads as 0. The contains checks must come before the indexing, since a
// constant JSON object cannot add a key that is not there.
double jsonNumber(const CaseJson& json, const char* part, const char* field) {
    return json.contains(part) && json[part].contains(field) ? json[part][field].get<double>() : 0;
}

}  // namespace

int testHoleCell(double feet, float cellSize, int count) {
    // The pit model's rule: whole cells of the distance from the slab edge, in the single-precision
    // centimetres per foot.
    const double cells = std::trunc(std::fabs(feet) * kCmPerFoot / cellSize);
    // The cap of 1e9 comes before the cast because a double beyond the range of int has no defined
    // conversion. The clamp then keeps the cell within 1 to count, with the upper limit held at 1
    // or more as std::clamp requires. On 100 cm cells a hole at 10 ft gives 304.8 / 100, so cell
    // 3; one at 2 ft gives 0 and is moved to cell 1.
    return std::clamp(static_cast<int>(std::min(cells, 1e9)), 1, std::max(count, 1));
}

std::vector<HoleComparison> compareTestHoles(const FieldTest& test, const PressureMapData& map) {
    std::vector<HoleComparison> holes;
    for (const TestHole& hole : test.holes) {
        HoleComparison c;
        c.name = hole.name;
        c.xFt = hole.xFt;
        c.yFt = hole.yFt;
        // y picks the row and x the column, each limited by its own count; swapping them would go
        // unnoticed on a square slab with holes on the diagonal.
        c.row = testHoleCell(hole.yFt, map.cellSize, map.rows);
        c.column = testHoleCell(hole.xFt, map.cellSize, map.columns);
        // The map holds pressures, in which suction is negative, while a test hole's reading is a
        // positive vacuum. Negating here turns -12 Pa into 12 Pa, so that a positive difference
        // means the model gives more vacuum than was measured.
        c.modelPa = -static_cast<double>(map.at(c.row, c.column));
        c.measuredPa = hole.vacuumPa;
        c.differencePa = c.modelPa - c.measuredPa;
        // A reading of zero leaves the ratio empty instead of dividing by it. Such a hole can
        // still agree through the 1 Pa limit, and the writers show "-" or null for its ratio.
        if (c.measuredPa > 0) c.ratio = c.modelPa / c.measuredPa;
        holes.push_back(c);
    }
    return holes;
}

// Squaring keeps differences of opposite sign from cancelling: 3 Pa and -4 Pa give sqrt(25 / 2),
// about 3.5 Pa. No holes give 0.
double rmsDifference(const std::vector<HoleComparison>& holes) {
    if (holes.empty()) return 0;
    double sum = 0;
    for (const HoleComparison& hole : holes) sum += hole.differencePa * hole.differencePa;
    return std::sqrt(sum / static_cast<double>(holes.size()));
}

std::string calibrationVerdict(const std::vector<HoleComparison>& holes, const std::string& modelledAs) {
    // Each hole goes into exactly one of the three lists. They hold pointers into `holes`, which
    // must stay unchanged while the sentences are built.
    std::vector<const HoleComparison*> further, lessFar, agree;
    for (const HoleComparison& hole : holes) {
        const bool withinPa = std::fabs(hole.differencePa) <= kAgreeingPa;
        // The ratio's limits mirror each other, 1 / 1.25 = 0.8 to 1.25, so too much and too little
        // are judged alike. A hole without a ratio fails here and depends on withinPa.
        const bool withinRatio =
            hole.ratio && *hole.ratio <= kAgreeingRatio && *hole.ratio >= 1 / kAgreeingRatio;
        // Either limit is enough. Model 12 Pa against 10 Pa is 2 Pa off but agrees by its ratio of
        // 1.2; 1.5 Pa against 0.8 Pa has a ratio near 1.9 but agrees by its 0.7 Pa.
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
               "measured one, as for " +
               modelledAs + ".";
    // Deviations in both directions cannot come from one uniform soil value being wrong, so this
    // case must be tested before the one-sided ones below, which would otherwise report half of
    // the picture.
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
    // Reached only when some hole disagrees, since full agreement has returned above; the agreeing
    // holes are named so that each hole appears in the verdict.
    if (!agree.empty()) verdict += " It agrees within 25 % or 1 Pa at " + namesOf(agree) + ".";
    return verdict;
}

// At a given vacuum the flow is proportional to the permeability, so one scaling is enough: a
// trial at 1e-7 cm2 that flows -200 cm3/s, against a measured 500, gives 2.5e-7. The absolute
// value removes the sign that drawn air has in the model, leaving a positive permeability.
double fittedPermeability(double trialPermeability, double trialFlowCm3s, double measuredFlowCm3s) {
    return trialPermeability * measuredFlowCm3s / std::fabs(trialFlowCm3s);
}

// Expects a finished calibration from the path without --fit: when the test has a flow,
// fittedPermeability is dereferenced and must be set.
std::string calibrationText(const Calibration& c) {
    const FieldTest& t = c.test;
    std::ostringstream text;
    text << "test         " << c.testFile << ": point " << t.pointName << " at (" << plainNumber(float(t.xFt))
         << ", " << plainNumber(float(t.yFt)) << ") ft, radius " << plainNumber(float(t.radiusCm))
         << " cm, vacuum " << digits(t.vacuumPa) << " Pa (" << digits(pascalsToInchesOfWater(t.vacuumPa))
         << " in. w.c.), " << t.holes.size() << " test hole" << (t.holes.size() == 1 ? "" : "s") << "\n";
    // Air drawn out of the soil has a negative flowOut, so the sign is turned to print a drawn
    // flow as a positive number, like the measured one.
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
    // confirmingRun is read whether or not there was a second run; runCalibrate copies the trial
    // into it first, so without a measured flow these lines describe the trial.
    text << "cells        " << c.confirmingRun.cells << "\n"
         << (c.confirmingRun.converged ? "iterations   " : "sweeps       ")
         << static_cast<long long>(c.confirmingRun.flows.counter) << "\n"
         << "efficiency   " << plainNumber(c.confirmingRun.flows.efficiency) << " %\n"
         << criterionLine(c.confirmingRun);
    text << "hole         cell (row, column)   model Pa   measured Pa   difference Pa   ratio\n";
    for (const HoleComparison& h : c.holes) {
        char line[160];
        // The widths match the heading printed above the loop, so both must change together. The
        // strings behind the c_str() calls are temporaries that last until the end of this
        // statement, which is why they are formatted right here and not kept as pointers.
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
    // The JSON keeps the model's sign, so a drawn flow is negative here, whereas calibrationText
    // turns it positive. A reader that compares it with measured_flow_cm3s has to allow for that.
    json["trial_flow_out_cm3s"] = exactJson(physicalFlowsOf(c.trialRun.flows).flowOutCm3s);
    json["trial_model_flow_out"] = floatJson(c.trialRun.flows.flowOut);
    // The converged solver counts iterations where the models count sweeps.
    json[c.trialRun.converged ? "trial_iterations" : "trial_sweeps"] =
        static_cast<long long>(c.trialRun.flows.counter);
    // An unfitted permeability is written as null, not left out, so the key is present either way.
    // With --fit it is null unless the soil's permeability is among the fitted inputs.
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
    if (c.confirmingRun.criterionPa) {
        json["run"]["criterion_pa"] = floatJson(*c.confirmingRun.criterionPa);
        json["run"]["efficiency_at_criterion"] = floatJson(c.confirmingRun.criterionEfficiency);
    }
    // Tied to the fitted permeability because without one the difference was never computed for a
    // scaled run; here the key is left out altogether instead of being null.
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
    if (!c.building.empty()) json["building"] = c.building;
    if (c.fit) json["fit"] = fitJson(*c.fit);
    return jsonOutput(json) + "\n";
}

CalibrateRequest calibrateRequestOf(const ParsedCommandLine& parsed) {
    CalibrateRequest request;
    request.slab = parsed.request;
    // The test point is run as a pit, so the options are settled under the pit model whatever
    // model the command line carried. A case file or design replaces this request later, and may
    // bring another model.
    request.slab.model = BatchModel::Pit;
    if (!parsed.files.empty()) request.caseFile = parsed.files[0];
    request.testFile = parsed.calibrate.testFile.value_or("");
    request.design = parsed.calibrate.design;
    request.saveCase = parsed.request.saveCase;
    request.mapFile = parsed.request.mapFile;
    request.reportFile = parsed.report;
    request.fit = parsed.calibrate.fit;
    request.json = parsed.request.json;
    return request;
}

namespace {

std::string valueText(double value, const std::string& unit) {
    return digits(value, 5) + (unit.empty() ? "" : " " + unit);
}

// One standard deviation of the logarithm: as a share while small, as a factor once it is not.
std::string spreadText(double logSigma) {
    // The input is a logarithm's deviation, so 0.2 reads as "+- 20 %". From 0.5 upwards a
    // symmetric percentage no longer describes it: 0.7 gives exp(0.7), "a factor 2 either way".
    if (logSigma < 0.5) return "+- " + digits(logSigma * 100, 2) + " %";
    return "a factor " + digits(std::exp(logSigma), 2) + " either way";
}

std::string uncertaintyText(const FittedInput& input) {
    // The order of the tests matters: an input the test does not see is reported as such before
    // its sigma is looked at, and an absent sigma must be caught before the dereference below.
    if (input.unseen) return "not fixed by the test";
    if (!input.relativeSigma) return "+- unknown (no more readings than inputs)";
    // The absolute sigma follows in brackets only below the same 0.5 that spreadText uses, as a
    // plus or minus in the input's unit makes no sense beside a factor. It relies on sigma being
    // set whenever relativeSigma is.
    return spreadText(*input.relativeSigma) +
           (*input.relativeSigma < 0.5
                ? " (" + digits(*input.sigma, 2) + (input.unit.empty() ? "" : " " + input.unit) + ")"
                : "");
}

std::string fittedNames(const CalibrationFit& fit) {
    std::string names;
    // Joins as a sentence would: two names give "a and b", three give "a, b and c". The last-item
    // test comes after the first-item test, so a single name gets no joining word.
    for (std::size_t i = 0; i < fit.inputs.size(); ++i)
        names += (i == 0 ? "" : i + 1 == fit.inputs.size() ? " and " : ", ") + fit.inputs[i].place;
    return names;
}

// What was fitted to what, how well, what the holes then say, and whether the test tells the
// inputs apart.
std::string fitVerdict(const CalibrationFit& fit, const FieldTest& test,
                       const std::vector<HoleComparison>& holes) {
    std::string verdict = "Fitted ";
    for (std::size_t i = 0; i < fit.inputs.size(); ++i) {
        const FittedInput& in = fit.inputs[i];
        verdict += (i == 0                       ? ""
                    : i + 1 == fit.inputs.size() ? " and "
                                                 : ", ") +
                   in.place + " (" + valueText(in.value, in.unit) +
                   (in.relativeSigma && !in.unseen ? " " + spreadText(*in.relativeSigma) : "") +
                   (in.atBound ? ", held at a bound" : "") + ")";
    }
    // The residuals are fractions, so an rmsResidual of 0.08 is printed as 8 %. The holes' own
    // verdict follows, worded for the fitted case through the second argument of
    // calibrationVerdict, and then the remarks on whether the inputs can be told apart.
    verdict += std::string(" to ") + (test.flowCm3s ? "the measured flow and " : "") +
               std::to_string(test.holes.size()) + " test hole" + (test.holes.size() == 1 ? "" : "s") +
               ": the residuals' root-mean-square is " + digits(fit.rmsResidual * 100, 2) +
               " % (holes over their vacuum, at least 1 Pa; the flow over its own). " +
               calibrationVerdict(holes, "the case with the fitted inputs") + " " + fit.tellApart;
    if (!fit.suggestion.empty()) verdict += " " + fit.suggestion;
    return verdict;
}

// The counterpart of calibrationText for --fit; c.fit must be set. It leaves out the trial and
// ends the table with the residual that the fit worked on instead of the ratio.
std::string fitText(const Calibration& c) {
    const FieldTest& t = c.test;
    const CalibrationFit& f = *c.fit;
    std::ostringstream text;
    text << "test         " << c.testFile << ": point " << t.pointName << " at (" << plainNumber(float(t.xFt))
         << ", " << plainNumber(float(t.yFt)) << ") ft, radius " << plainNumber(float(t.radiusCm))
         << " cm, vacuum " << digits(t.vacuumPa) << " Pa (" << digits(pascalsToInchesOfWater(t.vacuumPa))
         << " in. w.c.), " << t.holes.size() << " test hole" << (t.holes.size() == 1 ? "" : "s") << "\n";
    if (t.flowCm3s)
        text << "measured     flow " << digits(cubicCmPerSecondToCfm(*t.flowCm3s)) << " cfm ("
             << digits(cubicCmPerSecondToLitresPerSecond(*t.flowCm3s)) << " L/s, " << digits(*t.flowCm3s, 7)
             << " cm3/s)\n";
    else
        text << "measured     no flow: only the test holes are fitted\n";
    text << "building     " << c.building << ", the test point as a pit of its radius and vacuum\n";
    text << "fit          " << fittedNames(f) << ", converged solver"
         << (f.fineGrid ? " on the fine grid" : "") << ": " << f.iterations << " iteration"
         << (f.iterations == 1 ? "" : "s") << ", " << f.evaluations << " runs, " << digits(f.seconds, 3)
         << " s (" << f.stop << ")\n";
    for (const FittedInput& in : f.inputs)
        text << "fitted       " << in.place << " = " << valueText(in.value, in.unit) << " "
             << uncertaintyText(in) << " (start " << digits(in.start, 5) << ", bounds " << digits(in.lower, 4)
             << " to " << digits(in.upper, 4) << (in.atBound ? "; held at a bound" : "") << ")\n";
    // Starting j after i prints each pair once and skips the diagonal, so three inputs give three
    // lines. The matrix must have a row and a column for each input, in the order of f.inputs.
    for (std::size_t i = 0; i < f.inputs.size(); ++i)
        for (std::size_t j = i + 1; j < f.inputs.size(); ++j)
            text << "correlation  " << f.inputs[i].place << ", " << f.inputs[j].place << ": "
                 << digits(f.correlation[i][j], 3) << "\n";
    if (f.flowDrawnCm3s)
        text << "flow         " << digits(*f.flowDrawnCm3s, 7) << " cm3/s drawn ("
             << digits(cubicCmPerSecondToCfm(*f.flowDrawnCm3s)) << " cfm)"
             << (f.flowResidual ? ", " + digits(*f.flowResidual * 100, 3) + " % from the measured flow" : "")
             << "\n";
    text << "cells        " << c.confirmingRun.cells << "\n"
         << "efficiency   " << plainNumber(c.confirmingRun.flows.efficiency) << " %\n"
         << criterionLine(c.confirmingRun);
    text << "hole         cell (row, column)   model Pa   measured Pa   difference Pa   residual %\n";
    // Indexed because holeResiduals runs in step with c.holes: entry i of both must belong to the
    // same hole, so neither may be sorted or filtered alone.
    for (std::size_t i = 0; i < c.holes.size(); ++i) {
        const HoleComparison& h = c.holes[i];
        char line[160];
        std::snprintf(line, sizeof line, "%-12s %-20s %-10s %-13s %-15s %s\n", h.name.c_str(),
                      (std::to_string(h.row) + ", " + std::to_string(h.column)).c_str(),
                      digits(h.modelPa).c_str(), digits(h.measuredPa).c_str(),
                      digits(h.differencePa, 3).c_str(), digits(f.holeResiduals[i] * 100, 3).c_str());
        text << line;
    }
    text << "rms          " << digits(c.rmsDifferencePa, 3) << " Pa (model minus measured, over the holes)\n";
    text << "verdict      " << c.verdict << "\n";
    return text.str();
}

// Residuals and relative sigmas are written as fractions, not as the percentages that fitText
// prints, and the correlation matrix goes out whole, diagonal included. Values the fit could not
// give become null.
CaseJson fitJson(const CalibrationFit& f) {
    CaseJson inputs = CaseJson::array();
    for (const FittedInput& in : f.inputs)
        inputs.push_back(
            {{"place", in.place},
             {"unit", in.unit},
             {"value", derivedJson(in.value)},
             {"sigma", in.sigma ? derivedJson(*in.sigma) : CaseJson(nullptr)},
             {"relative_sigma", in.relativeSigma ? derivedJson(*in.relativeSigma) : CaseJson(nullptr)},
             {"start", derivedJson(in.start)},
             {"lower", derivedJson(in.lower)},
             {"upper", derivedJson(in.upper)},
             {"at_bound", in.atBound},
             {"unseen", in.unseen}});
    CaseJson correlation = CaseJson::array();
    for (const std::vector<double>& row : f.correlation) {
        CaseJson line = CaseJson::array();
        for (double value : row) line.push_back(derivedJson(value));
        correlation.push_back(line);
    }
    CaseJson residuals = CaseJson::array();
    for (double r : f.holeResiduals) residuals.push_back(derivedJson(r));
    return {{"inputs", inputs},
            {"correlation", correlation},
            {"hole_residuals", residuals},
            {"flow_drawn_cm3s", f.flowDrawnCm3s ? derivedJson(*f.flowDrawnCm3s) : CaseJson(nullptr)},
            {"flow_residual", f.flowResidual ? derivedJson(*f.flowResidual) : CaseJson(nullptr)},
            {"rms_residual", derivedJson(f.rmsResidual)},
            {"iterations", f.iterations},
            {"runs", f.evaluations},
            {"seconds", derivedJson(f.seconds)},
            {"stop", f.stop},
            {"fine_grid", f.fineGrid},
            {"tell_apart", f.tellApart},
            {"suggestion", f.suggestion}};
}

// Hands fitCalibration a runner that solves one case, then moves the outcome into `c` and writes
// the outputs. The caller has already built pitCase on the settled building; `design` is the
// design as read, and serves only as the base of the saved case.
int runFit(const CalibrateRequest& request, Calibration& c, const CaseJson& pitCase,
           const std::optional<CaseJson>& design, const std::vector<FitPlace>& places, double length,
           double width, const ScratchDirectory& scratch, std::ostream& out, std::ostream& err,
           const BatchSession& session) {
    Outputs outputs{err};
    const FieldTest& test = c.test;
    // Each evaluation is one converged solve: a refinement's three grids are left to the runs after.
    CaseJson fitCase = pitCase;
    if (fitCase.contains("grid") && fitCase["grid"].is_object()) fitCase["grid"].erase("refine");
    // Captures by reference, so the runner must not outlive this call. A case that cannot be
    // turned into a request comes back early with the reason in the result's message and no map.
    const FitRunner runner = [&](const CaseJson& json, bool final) {
        FitRun r;
        BatchRequest run;
        if (!caseToRequest(json, run, r.result.message)) return r;
        run.outDir = scratch.path().string();
        run.caseName = "test point " + test.pointName;
        // Set after the case is read, so a solver named in the case file is overridden; an
        // explicit --solver exact was refused in runCalibrate.
        run.solver = BatchSolver::Converged;
        run.large = request.slab.large;
        // --criterion-pa over the case's own, as on a run.
        if (request.slab.criterionPa) run.criterionPa = request.slab.criterionPa;
        // Only the final run gets the map file, so the many evaluations before it draw nothing,
        // and the picture shows the fitted inputs.
        if (final && request.mapFile) run.mapFile = request.mapFile;
        BatchSession quiet = session;
        quiet.keepDataFiles = false;
        // The run fills the map inside the FitRun that is returned, so each evaluation carries its
        // own pressures. Working on a copy of the session leaves the caller's map pointer and
        // settings as they were.
        quiet.map = &r.map;
        r.result = runCaseQuietly(run, quiet);
        r.fineGrid = run.cellCm.has_value();
        return r;
    };
    FitSettings settings;
    // A session without a cancel flag can never be stopped. Otherwise the flag is read anew at
    // each call, which lets another thread end the fit between runs.
    settings.stopRequested = [&] { return session.cancel != nullptr && session.cancel->load(); };
    FitOutcome outcome = fitCalibration(fitCase, places, test, length, width, runner, settings);
    // The flag is looked at once more after the fit returns, to catch a request that came too late
    // for the fit itself but still before the case and the report are written.
    if (outcome.stopped || (session.cancel != nullptr && session.cancel->load())) {
        err << "radon-model calibrate: stopped; nothing written\n";
        return kExitInterrupted;
    }
    if (!outcome.done) return outputs.fail(outcome.problem);
    c.fit = outcome.fit;
    // The run at the starting values takes the place of the trial and the run at the fitted values
    // that of the confirming run, so calibrationJson can serve both paths.
    c.trialRun = outcome.start.result.summary;
    c.confirmingRun = outcome.final.result.summary;
    c.map = outcome.final.map;
    c.calibratedCase = outcome.fittedCase;
    c.holes = outcome.holes;
    // Looked up by name because the soil's permeability may not be among the fitted inputs;
    // fittedPermeability then stays empty.
    for (const FittedInput& in : c.fit->inputs)
        if (in.place == "soil.permeability_cm2") c.fittedPermeability = static_cast<float>(in.value);
    // The residual is a fraction and this field a percentage: 0.02 becomes 2.
    if (c.fit->flowResidual) c.confirmingFlowDifferencePct = *c.fit->flowResidual * 100;
    c.rmsDifferencePa = rmsDifference(c.holes);
    c.verdict = fitVerdict(*c.fit, test, c.holes);

    std::string problem;
    if (request.saveCase) {
        // The design takes the fitted inputs of the building; the test point's own radius is the test's.
        CaseJson saved = design ? *design : outcome.fittedCase;
        if (design)
            for (const FittedInput& in : c.fit->inputs) {
                if (in.place == "pit_radius_cm") continue;
                // A part the design leaves to the defaults (its soil, say) comes written out.
                const std::string part = in.place.substr(0, in.place.find_first_of(".["));
                // For "soil.permeability_cm2" the part is "soil". A part the design already has is
                // not replaced, so its other fields keep the design's values and just the fitted
                // one is set below.
                if (!saved.contains(part) && outcome.fittedCase.contains(part))
                    saved[part] = outcome.fittedCase[part];
                if (!setCaseInput(saved, in.place, floatJson(static_cast<float>(in.value)), problem))
                    return outputs.fail("--save-case " + *request.saveCase + ": " + problem);
            }
        // The saved case is read back as a request before it is written, so a combination that the
        // program would itself refuse never reaches the file. The request is then discarded.
        BatchRequest check;
        if (!caseToRequest(saved, check, problem)) return outputs.fail("--save-case " + problem);
        if (!writeJsonFile(*request.saveCase, saved, problem)) return outputs.fail("--save-case " + problem);
    }
    if (request.reportFile && !writeCalibrationReport(*request.reportFile, c, problem))
        return outputs.fail("--report " + problem);
    // Printed last, so a failed save or report leaves no result on the output stream, only the
    // message on the other.
    out << (request.json ? calibrationJson(c) : fitText(c));
    return kExitDone;
}

}  // namespace

// Returns kExitRefused for input it turns down, and the run's own status when a solve fails.
// Options, test and slab are checked before the first solve, so a refusal there costs no run.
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
    // Something must be fitted before a case can be saved. Because --design in turn requires
    // --save-case, a design on the path without --fit implies a measured flow, and the
    // dereferences of fittedPermeability further down depend on that.
    if (request.saveCase && !test.flowCm3s && !request.fit)
        return outputs.fail("--save-case: the test gives no measured flow, so no permeability is fitted");
    std::optional<std::vector<FitPlace>> fitPlaces;
    if (request.fit) {
        fitPlaces.emplace();
        if (!parseFitPlaces(*request.fit, *fitPlaces, problem)) return outputs.fail(problem);
        // Refuses only an exact solver given as an option; one that merely stands in the case file
        // is replaced by the converged solver in runFit.
        if (request.slab.solverGiven && request.slab.solver == BatchSolver::Exact)
            return outputs.fail(
                "--fit runs the converged solver (the exact one's stop rule is no smooth function of the "
                "inputs): leave out --solver exact");
    }
    // From here on at most one of the two is set, so `source` has a single origin and the choice
    // of file below is unambiguous.
    if (request.design && request.caseFile)
        return outputs.fail(
            "--design and a case file: the design's building is the test's; give one of them");

    // The building the test was made on: the design's (its slab, soil and everything of the building,
    // the test point in place of its pits or mats), or that of the case file, changed by the options.
    std::optional<CaseJson> source;
    BatchRequest slab = request.slab;
    std::string sourceName = "the options";
    if (request.design || request.caseFile) {
        const std::string& file = request.design ? *request.design : *request.caseFile;
        const std::string option = request.design ? "--design " : "";
        source = readJsonFile(file, problem);
        if (!source) return outputs.fail(option + problem);
        BatchRequest fromCase;
        // These options go in before the case is read, so that caseToRequest already sees them
        // when it checks the case.
        fromCase.cellCm = request.slab.cellCm;
        fromCase.solver = request.slab.solver;
        fromCase.solverGiven = request.slab.solverGiven;
        fromCase.large = request.slab.large;
        if (!caseToRequest(*source, fromCase, problem)) return outputs.fail(option + file + ": " + problem);
        if (request.slab.from) return outputs.fail("--from and a case file: give one of them");
        if (request.design) {
            // The slab of the design is the test's: an option that says otherwise is a mismatch.
            CaseJson designSettled;
            if (!settledCaseJson(fromCase, designSettled, problem))
                return outputs.fail("--design " + file + ": " + problem);
            // Each row ties an option's member to its name and its JSON field, so length and width
            // share one check. An option that was not given is skipped.
            for (const auto& [member, name, field] :
                 {std::tuple{&BatchRequest::slabLength, "--length", "length_ft"},
                  std::tuple{&BatchRequest::slabWidth, "--width", "width_ft"}}) {
                const auto& given = request.slab.*member;
                const double designs = jsonNumber(designSettled, "slab", field);
                // Both sides are rounded to single precision before comparing, as the settled
                // value may have passed through a float: 30.1 as typed and 30.1 stored as a float
                // differ as doubles, but match here.
                if (given && static_cast<float>(given->exact) != static_cast<float>(designs))
                    return outputs.fail(
                        std::string(name) + " " + plainNumber(static_cast<float>(given->exact)) +
                        " ft is not the slab of the design " + file + " (" +
                        plainNumber(static_cast<float>(jsonNumber(designSettled, "slab", "length_ft"))) +
                        " x " +
                        plainNumber(static_cast<float>(jsonNumber(designSettled, "slab", "width_ft"))) +
                        " ft), on which the test is modelled");
            }
        }
        // Options given on the command line win over the case. With a design the slab sizes have
        // just been shown to match, so there it is the permeability that can really change, as the
        // starting value for the trial.
        for (auto member : {&BatchRequest::slabLength, &BatchRequest::slabWidth, &BatchRequest::permeability})
            if (request.slab.*member) fromCase.*member = request.slab.*member;
        slab = fromCase;
        sourceName = request.design ? "the design " + file : file;
    }
    // A copy of the design as it was read, with its own pits or mats. pitCase loses those below,
    // while the saved case and the report's design run start from this one.
    std::optional<CaseJson> design;
    if (request.design) design = source;
    // Only the slab and the soil are settled here: the test point takes the place of the pits (and
    // is checked against the slab below, by its row), so the pits of the case or of the defaults,
    // perhaps beyond a small slab, stand aside for a point at the slab's corner.
    if (slab.model == BatchModel::Pit)
        slab.pits = {{optionNumberOf(0), optionNumberOf(0), optionNumberOf(test.vacuumPa)}};
    CaseJson settled;
    if (!settledCaseJson(slab, settled, problem)) return outputs.fail(problem);
    const double length = jsonNumber(settled, "slab", "length_ft"),
                 width = jsonNumber(settled, "slab", "width_ft");
    // Done on the settled slab, after defaults and options have been applied, because the test
    // point and holes must lie on the slab that is really modelled.
    if (!fieldTestOnSlab(test, length, width, problem))
        return outputs.fail(request.testFile + ": " + problem +
                            (request.design ? " of the design " + *request.design : ""));
    c.trialPermeability = static_cast<float>(jsonNumber(settled, "soil", "permeability_cm2"));
    c.building = sourceName;

    // The test point as a pit of its radius and vacuum, on that building.
    CaseJson pitCase = source ? *source : CaseJson::object();
    // The suction of the case goes whatever model it was written for. Otherwise its pits or mats,
    // or their common radius and suction, would stay in the case beside the test point's.
    for (const char* suctionSystem : {"pits", "pit_radius_cm", "suction_pa", "mat_width_cm", "mats"})
        pitCase.erase(suctionSystem);
    // Settled values overwrite the fields they name, while other fields of the part and other
    // parts of the case stay. So the defaults are written out, and what else the case says of the
    // building still reaches the run.
    for (const char* part : {"slab", "soil", "grid"}) {
        if (!settled.contains(part)) continue;
        if (pitCase.contains(part) && pitCase[part].is_object())
            pitCase[part].update(settled[part]);
        else
            pitCase[part] = settled[part];
    }
    pitCase["model"] = "pit";
    pitCase["pit_radius_cm"] = floatJson(static_cast<float>(test.radiusCm));
    pitCase["pits"] = CaseJson::array({{{"x_ft", floatJson(static_cast<float>(test.xFt))},
                                        {"y_ft", floatJson(static_cast<float>(test.yFt))},
                                        {"suction_pa", floatJson(static_cast<float>(test.vacuumPa))}}});
    const ScratchDirectory scratch;
    if (scratch.path().empty()) return outputs.fail("no directory for the runs can be made");
    // Set by runAt at each run, so after the runs it tells the grid of the last one, which is what
    // the comparison of the holes needs.
    bool fineGrid = false;
    // Runs one case and puts its summary where the caller asks. `final` marks the run whose map is
    // kept in c.map; passing true for an earlier run would be overwritten by the later one.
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
        // The flow scales with the permeability in either solver, so the fit holds for both. The
        // case's solver (of the design or the case file) unless --solver says otherwise.
        if (request.slab.solverGiven) run.solver = request.slab.solver;
        run.large = request.slab.large;
        // --criterion-pa over the case's own, as on a run.
        if (request.slab.criterionPa) run.criterionPa = request.slab.criterionPa;
        BatchSession quiet = session;
        quiet.keepDataFiles = false;
        // The map of the last run is the calibration's (drawn below, with the other outputs).
        if (final) quiet.map = &c.map;
        result = runCaseQuietly(run, quiet);
        fineGrid = run.cellCm.has_value();
        summary = result.summary;
        return result;
    };
    // The fit branches off once the pit case and scratch directory are ready. The trial, the
    // scaling and the staged output below belong to the other path alone.
    if (fitPlaces)
        return runFit(request, c, pitCase, design, *fitPlaces, length, width, scratch, out, err, session);
    // Without a measured flow no second run follows, so the trial is already the final run and
    // must deliver the map.
    const CaseResult trial = runAt(pitCase, !test.flowCm3s, c.trialRun);
    if (trial.status != kExitDone) {
        err << "radon-model calibrate: the test point as a pit: " << trial.message << "\n";
        return trial.status;
    }
    // A copy to start with, so the writers can read confirmingRun in either case; a second run
    // replaces it below.
    c.confirmingRun = c.trialRun;
    if (test.flowCm3s) {
        const double fitted = fittedPermeability(
            c.trialPermeability, physicalFlowsOf(c.trialRun.flows).flowOutCm3s, *test.flowCm3s);
        // Rounded to float first, and that same float is put into the case, so the permeability
        // printed is exactly the one the confirming run used.
        c.fittedPermeability = static_cast<float>(fitted);
        pitCase["soil"]["permeability_cm2"] = floatJson(*c.fittedPermeability);
        const CaseResult confirming = runAt(pitCase, true, c.confirmingRun);
        if (confirming.status != kExitDone) {
            err << "radon-model calibrate: the fitted permeability "
                << shownValue(floatJson(*c.fittedPermeability)) << " cm2: " << confirming.message << "\n";
            return confirming.status;
        }
        // Positive when the model draws more than was measured: 505 against 500 cm3/s gives 1 %.
        // The absolute value is needed as the model's drawn flow is negative.
        c.confirmingFlowDifferencePct =
            (std::fabs(physicalFlowsOf(c.confirmingRun.flows).flowOutCm3s) - *test.flowCm3s) /
            *test.flowCm3s * 100;
    }
    c.calibratedCase = pitCase;
    // The map is the last run's: the confirming one with a flow, else the trial.
    const auto [marginColumns, marginRows] = marginCellsOf(test.flowCm3s ? c.confirmingRun : c.trialRun);
    // The map, fineGrid and the margins must all come from the same run, as together they decide
    // which cell a hole falls in.
    c.holes = compareTestHolesOn(test, c.map, fineGrid, length, width, marginColumns, marginRows);
    c.rmsDifferencePa = rmsDifference(c.holes);
    c.verdict = calibrationVerdict(c.holes);

    // What is printed is made first, then every file is written to a temporary and put in place
    // with the others, or none is.
    const std::string printed = request.json ? calibrationJson(c) : calibrationText(c);
    RunOutput files;
    if (request.mapFile) {
        // The picture is drawn from the pressures kept in c.map, into a temporary that takes the
        // requested name only at the commit.
        const std::filesystem::path temporary = files.temporaryFor(*request.mapFile);
        if (temporary.empty() || !writeRgbPng(renderPressureMap(c.map), temporary).written())
            return outputs.fail("--map " + *request.mapFile +
                                ": the map could not be written; no files written");
    }
    if (request.saveCase) {
        // A design is saved with its own suction system and just the soil changed. Without one,
        // the pit case itself is saved, already holding the fitted permeability.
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
            // Works on another copy, since the criterion set below is for the report's run and
            // should not alter the design.
            CaseJson calibrated = *design;
            calibrated["soil"]["permeability_cm2"] = floatJson(*c.fittedPermeability);
            if (request.slab.criterionPa) calibrated["criterion_pa"] = request.slab.criterionPa->exact;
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
        // Written to the temporary, with the requested name passed beside it because the
        // temporary's name is not the one the user gave.
        if (!writeCalibrationReport(temporary, c, problem, designRun, project, *request.reportFile))
            return outputs.fail("--report " + *request.reportFile + ": " + problem + "; no files written");
    }
    // The single point at which the staged map, case and report take their names. The result is
    // printed after it, so a failed commit prints none.
    if (!files.commit({})) return outputs.fail(files.problem() + "; no files written");
    out << printed;
    return kExitDone;
}

}  // namespace radon
