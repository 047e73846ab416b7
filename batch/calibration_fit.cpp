/*
 * Fits chosen numeric inputs of a case to the vacuums, and the flow if one was measured, of a
 * single field test. parseFitPlaces turns the --fit text into places with optional bounds, and
 * fitCalibration looks up each start value in the case. It then gives fitLeastSquares a function
 * that writes trial values into a copy of the case, runs the model and returns relative residuals.
 * One more run at the fitted values supplies the holes, flow and map that are reported. For inputs
 * the test cannot see or tell apart, tellingPlace runs the fitted case again with each input
 * slightly moved and suggests a further measurement.
 */
#include "batch/calibration_fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "batch/fine_summary.h"
#include "batch/flow_units.h"
#include "batch/study_file.h"
#include "model/pit_input_ranges.h"
#include "model/units.h"

namespace radon {

namespace {

constexpr double kGaugePa = 1.0;          // a hole's vacuum is known to a gauge's 1 Pa at best
constexpr double kDefaultRange = 1000.0;  // without bounds given: a factor 1000 either way of the start
constexpr double kMapStep = 1e-3;         // the step in ln(value) of the sensitivity maps, as the Jacobian's
constexpr std::size_t kMostPlaces = 3;

// The count is of significant digits, not decimals, so small permeabilities stay readable:
// 0.0000123456 gives 1.235e-05.
std::string digits(double value, int count = 4) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", count, value);
    return text;
}

// Strips spaces and tabs only. Blank text returns early, because substr from npos would throw.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// None for anything but a finite number above 0. std::stod throws on text without a number and on
// one out of range, and both end as none.
std::optional<double> positiveNumber(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        // The whole text must be used up, or "5cm" would be read as 5. Writing !(value > 0) also
        // refuses a NaN.
        if (used != text.size() || !std::isfinite(value) || !(value > 0)) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// The divisor of the relative residuals, never below 1 Pa, so a hole that reads nearly nothing
// cannot dominate the fit. With 3 Pa modelled and 0.5 Pa measured the residual is 2.5 / 1 = 2.5,
// not 5.
double vacuumOver(double pa) {
    return std::max(std::fabs(pa), kGaugePa);
}

// One residual for each hole, in the order of the holes. Being relative, 2 Pa off at 10 Pa counts
// as much as 20 Pa off at 100 Pa: both give 0.2.
std::vector<double> holeResidualsOf(const std::vector<HoleComparison>& holes) {
    std::vector<double> r;
    for (const HoleComparison& h : holes) r.push_back(h.differencePa / vacuumOver(h.measuredPa));
    return r;
}

// The physical flow, as the measured one is, and its magnitude, so that the sign the model gives
// an outflow does not enter the residual.
double drawnCm3s(const FitRun& run) {
    return std::fabs(physicalFlowsOf(run.result.summary.flows).flowOutCm3s);
}

// The case with the places at the values given.
bool caseAt(const CaseJson& base, const std::vector<FitPlace>& places, const std::vector<double>& values,
            CaseJson& json, std::string& problem) {
    // Each call starts again from the base case, so nothing of an earlier trial remains. When a
    // place is refused, json is left partly changed and must not be used.
    json = base;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (!setCaseInput(json, places[i].place, CaseJson(values[i]), problem)) return false;
    return true;
}

// The centre of a map cell, cm from the slab edge, by the grid's rule.
double cellCentreCm(int index, bool fineGrid, double size) {
    // Cells count from 1. With cells of 10 cm, column 1 is centred at 5 cm on the fine grid and at
    // 15 cm on the other.
    return fineGrid ? (index - 0.5) * size : (index + 0.5) * size;
}

// Three names read "a, b and c", two read "a and b", and one stands alone.
std::string joinedNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Rounds to the nearest half foot, close enough for placing a hole: 100 cm is 3.28 ft, doubled
// 6.56, rounded 7, so 3.5.
std::string halfFeet(double cm) {
    return digits(std::round(cm / kCmPerFootExact * 2) / 2, 4);
}

// Where a reading would tell `a` from `b` (b < 0: where `a` shows at all), from the maps of the
// fit moved by a small step of each.
std::string tellingPlace(const FitOutcome& outcome, const FitResult& fit, int a, int b, const FieldTest& test,
                         const std::vector<FitPlace>& places, const FitRunner& run, double lengthFt,
                         double widthFt) {
    // moved[0] belongs to `a` and moved[1], if there is one, to `b`. A failed run ends the search
    // with "", so the fit itself still stands, only without a suggestion.
    std::vector<FitRun> moved;
    std::vector<double> steps;  // inwards from an upper bound
    for (int which : {a, b}) {
        if (which < 0) continue;
        std::vector<double> values = fit.values;
        const auto w = static_cast<std::size_t>(which);
        // At an upper bound the step turns downwards: a value of 50 held to 50 would go to 50.05,
        // so it goes to 49.95 instead. The signed step is kept, and dividing by it gives the slope
        // its right sign either way.
        steps.push_back(values[w] * std::exp(kMapStep) > outcome.fit.inputs[w].upper ? -kMapStep : kMapStep);
        values[w] *= std::exp(steps.back());
        CaseJson json;
        std::string problem;
        if (!caseAt(outcome.fittedCase, places, values, json, problem)) return "";
        FitRun r = run(json, false);
        // The maps are compared cell by cell at the same index, so a moved input that changes the
        // number of cells leaves nothing to compare.
        if (r.result.status != kExitDone || r.map.pressure.size() != outcome.final.map.pressure.size())
            return "";
        moved.push_back(std::move(r));
    }
    const PressureMapData& map = outcome.final.map;
    const bool fine = outcome.final.fineGrid;
    const double dx = fine ? lengthFt * kCmPerFootExact / map.columns : map.cellSize;
    const double dy = fine ? widthFt * kCmPerFootExact / map.rows : map.cellSize;
    const double keepOff = test.radiusCm + kCmPerFootExact;  // no hole in the test point's own cavity
    std::vector<double> candidateA, candidateB;
    std::vector<std::pair<double, double>> where;
    for (int row = 1; row <= map.rows; ++row)
        for (int column = 1; column <= map.columns; ++column) {
            const double x = cellCentreCm(column, fine, dx), y = cellCentreCm(row, fine, dy);
            if (x > lengthFt * kCmPerFootExact || y > widthFt * kCmPerFootExact) continue;
            if (std::hypot(x - test.xFt * kCmPerFootExact, y - test.yFt * kCmPerFootExact) < keepOff)
                continue;
            // The map is stored row by row and counted from 0, while rows and columns count from
            // 1: row 2, column 3 of a map 10 columns wide is at 10 + 2 = 12.
            const std::size_t at = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(map.columns) +
                                   static_cast<std::size_t>(column - 1);
            // The map holds pressures, in which a vacuum is negative.
            const double vacuum = -static_cast<double>(map.pressure[at]);
            // The relative change of the vacuum for a unit change in ln(input), on the same 1 Pa
            // floor as the residuals. A vacuum going from 10 to 10.02 Pa over a step of 0.001
            // gives 0.02 / 0.001 / 10 = 2, that is 2 % for each 1 % of the input.
            const auto sensitivity = [&](std::size_t k) {
                return (-static_cast<double>(moved[k].map.pressure[at]) - vacuum) / steps[k] /
                       vacuumOver(vacuum);
            };
            candidateA.push_back(sensitivity(0));
            // Without a second input its column is all zeros here and in columnB below, so the
            // same search serves both questions.
            candidateB.push_back(moved.size() > 1 ? sensitivity(1) : 0.0);
            where.emplace_back(x, y);
        }
    // The flow is a candidate only if the test did not measure it. It goes in after the cells
    // without an entry in `where`, so its index equals where.size().
    const bool flowCandidate = !test.flowCm3s;
    if (flowCandidate) {
        const double q = drawnCm3s(outcome.final);
        // Relative to the flow at the fit, which puts it on the same footing as the relative
        // vacuum changes of the cells.
        candidateA.push_back((drawnCm3s(moved[0]) - q) / steps[0] / q);
        candidateB.push_back(moved.size() > 1 ? (drawnCm3s(moved[1]) - q) / steps[1] / q : 0.0);
    }
    // The sensitivities of the measurements the test already has, one row of the Jacobian for each
    // residual, against which the candidates are weighed.
    std::vector<double> columnA, columnB;
    for (const std::vector<double>& row : fit.jacobian) {
        columnA.push_back(row[static_cast<std::size_t>(a)]);
        columnB.push_back(b >= 0 ? row[static_cast<std::size_t>(b)] : 0.0);
    }
    const ExtraMeasurement best = mostTellingMeasurement(columnA, columnB, candidateA, candidateB);
    // A negative index means that no candidate was chosen.
    if (best.index < 0) return "";
    const std::string what = b >= 0 ? "would tell them apart" : "would show it";
    // This must come before `where` is read, since the flow's index lies one past its end.
    if (flowCandidate && best.index == static_cast<int>(where.size()))
        return "Measuring the flow drawn at the test point " + what + ".";
    const auto [x, y] = where[static_cast<std::size_t>(best.index)];
    // The candidate lists and `where` were filled together, so one index serves them all. The
    // sensitivities are between logarithms and can be printed as percentages: 0.5 means that 1 %
    // on the input moves the reading by about 0.5 %.
    const std::size_t at = static_cast<std::size_t>(best.index);
    const std::string& nameA = places[static_cast<std::size_t>(a)].place;
    if (b < 0)
        return "A test hole at about (" + halfFeet(x) + ", " + halfFeet(y) + ") ft " + what +
               " (where it changes the vacuum most; " + nameA +
               " moved by 1 % changes the reading there by " + digits(candidateA[at], 2) + " %).";
    return "A test hole at about (" + halfFeet(x) + ", " + halfFeet(y) + ") ft " + what +
           " (where their effects on the vacuum differ most; " + nameA + " and " +
           places[static_cast<std::size_t>(b)].place + " moved by 1 % there change the reading by " +
           digits(candidateA[at], 2) + " % and " + digits(candidateB[at], 2) + " %).";
}

// The bounds of an input the case reader holds to a range (the pit's radius to the entry screen's
// 30 to 50 cm, a permeability to at most 3 cm2), within a factor 1000 either way of the start;
// any other input within that factor alone, a refused value shortening the step.
std::pair<double, double> boundsOf(const std::string& place, double start) {
    // A start of 1e-7 may move between 1e-10 and 1e-4.
    double lower = start / kDefaultRange, upper = start * kDefaultRange;
    if (place == "pit_radius_cm") {
        // A radius starting at 40 cm would get 0.04 to 40000 cm from the factor alone, so both
        // ends are cut to the entry range.
        lower = std::max(lower, kPitRadiusInput.range.low);
        upper = std::min(upper, kPitRadiusInput.range.high);
    } else if (place == "soil.permeability_cm2") {
        // Only the upper end is cut: a start of 0.01 cm2 would reach 10 and is held to 3, while
        // its lower end stays at 1e-5.
        upper = std::min(upper, kPermeabilityInput.range.high);
    }
    return {lower, upper};
}

}  // namespace

// Reads PLACE or PLACE=LOW..HIGH, separated by commas. On false, `places` may already hold the
// items before the bad one, so it is of use only when the result is true. Whether a place exists
// in the case is not checked here but in fitCalibration.
bool parseFitPlaces(const std::string& text, std::vector<FitPlace>& places, std::string& problem) {
    places.clear();
    std::size_t from = 0;
    // The comparison is <= so that empty text, or the nothing after a last comma, still counts as
    // an item and is refused: in "a," the second pass starts at 2, the size of the text. Setting
    // `from` to size + 1 ends the loop.
    while (from <= text.size()) {
        const std::size_t comma = text.find(',', from);
        const std::string item =
            trimmed(text.substr(from, comma == std::string::npos ? comma : comma - from));
        from = comma == std::string::npos ? text.size() + 1 : comma + 1;
        FitPlace place;
        const std::size_t equals = item.find('=');
        // Without an equals sign the count is npos and the whole item is the place.
        place.place = trimmed(item.substr(0, equals));
        if (place.place.empty()) {
            problem =
                "--fit: give one to three inputs by their place in the case, e.g. "
                "soil.permeability_cm2,pit_radius_cm";
            return false;
        }
        if (equals != std::string::npos) {
            const std::string range = item.substr(equals + 1);
            // Splits at the first "..", so a single decimal point stays with its number: "0.5..2"
            // gives 0.5 and 2.
            const std::size_t dots = range.find("..");
            const std::optional<double> low =
                dots == std::string::npos ? std::nullopt : positiveNumber(trimmed(range.substr(0, dots)));
            const std::optional<double> high =
                dots == std::string::npos ? std::nullopt : positiveNumber(trimmed(range.substr(dots + 2)));
            // Without ".." both ends are none and land here too. The ends must differ, so 5..5 is
            // refused.
            if (!low || !high || !(*low < *high)) {
                problem = "--fit " + place.place + ": '" + range +
                          "' is not a range of positive numbers LOW..HIGH (e.g. 1e-9..1e-5)";
                return false;
            }
            place.lower = low;
            place.upper = high;
        }
        // Named twice, a place would be written twice into each trial case, and only the later
        // value would count.
        for (const FitPlace& earlier : places)
            if (earlier.place == place.place) {
                problem = "--fit: " + place.place + " is named twice";
                return false;
            }
        places.push_back(place);
    }
    // Checked after the loop so that the message can give the full count.
    if (places.size() > kMostPlaces) {
        problem = "--fit: at most three inputs at once (" + std::to_string(places.size()) + " given)";
        return false;
    }
    return true;
}

// Follows a place such as a.b[0].c down the case, one key or index at a time, and returns none as
// soon as a step does not exist or if the end is not a number. The case is only read, so a
// mistyped place adds nothing to it.
std::optional<double> caseNumberAt(const CaseJson& json, const std::string& place) {
    const CaseJson* at = &json;
    std::size_t from = 0;
    while (from < place.size()) {
        const std::size_t end = place.find_first_of(".[", from);
        const std::string key = place.substr(from, end == std::string::npos ? end : end - from);
        // The key is empty when one index follows another, as in a[0][1]. There is then nothing to
        // step into before the bracket is read.
        if (!key.empty()) {
            if (!at->is_object() || !at->contains(key)) return std::nullopt;
            at = &(*at)[key];
        }
        if (end == std::string::npos) break;
        if (place[end] == '[') {
            const std::size_t close = place.find(']', end);
            if (close == std::string::npos) return std::nullopt;
            const std::string index = place.substr(end + 1, close - end - 1);
            std::size_t n = 0;
            // For [*] the index stays 0, so the first element gives the value.
            if (index != "*") {
                // Only digits pass, because std::stoul would also take a sign or leading spaces.
                if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos)
                    return std::nullopt;
                n = std::stoul(index);
            }
            // Also covers an empty array, where even index 0 is too large.
            if (!at->is_array() || n >= at->size()) return std::nullopt;
            at = &(*at)[n];
            from = close + 1;
            if (from < place.size() && place[from] == '.') ++from;
        } else {
            from = end + 1;
        }
    }
    if (!at->is_number()) return std::nullopt;
    return at->get<double>();
}

// Takes the unit from the end of the name: soil.permeability_cm2 gives cm2. No suffix is the
// ending of another, so their order does not matter. A place ending in an index has no unit here.
std::string placeUnit(const std::string& place) {
    const std::pair<const char*, const char*> units[] = {{"_cm2", "cm2"}, {"_cm", "cm"}, {"_mm", "mm"},
                                                         {"_ft", "ft"},   {"_pa", "Pa"}, {"_m", "m"}};
    for (const auto& [suffix, unit] : units) {
        const std::string s = suffix;
        if (place.size() > s.size() && place.compare(place.size() - s.size(), s.size(), s) == 0) return unit;
    }
    return "";
}

// Off the fine grid compareTestHoles has the whole answer. On it, the names, positions and
// measured vacuums are kept from there, and whatever depends on the cell is worked out again from
// the slab's sides and the margins.
std::vector<HoleComparison> compareTestHolesOn(const FieldTest& test, const PressureMapData& map,
                                               bool fineGrid, double lengthFt, double widthFt,
                                               int marginColumns, int marginRows) {
    if (!fineGrid) return compareTestHoles(test, map);
    std::vector<HoleComparison> holes = compareTestHoles(test, map);
    // The slab's own cells fill it from its edge; the margin's come before them on the map.
    const auto cellOf = [](double ft, double sideFt, int count, int margin) {
        // Takes the margin off both sides. With 50 columns, a margin of 5 and a 20 ft side there
        // are 40 slab cells: a hole at 5 ft falls in the 11th, column 16 of the map. One at 20 ft
        // would be the 41st and is held to the 40th, column 45.
        const int slabCells = std::max(count - 2 * margin, 1);
        const int cell = static_cast<int>(std::floor(ft / sideFt * slabCells)) + 1;
        return margin + std::clamp(cell, 1, slabCells);
    };
    for (HoleComparison& c : holes) {
        c.row = cellOf(c.yFt, widthFt, map.rows, marginRows);
        c.column = cellOf(c.xFt, lengthFt, map.columns, marginColumns);
        c.modelPa = -static_cast<double>(map.at(c.row, c.column));
        c.differencePa = c.modelPa - c.measuredPa;
        // The ratio from compareTestHoles belongs to another cell, so it is cleared first. A
        // measured 0 then leaves none.
        c.ratio.reset();
        if (c.measuredPa > 0) c.ratio = c.modelPa / c.measuredPa;
    }
    return holes;
}

// Columns first, then rows, from the first of the fine grids. Without a fine result both are 0.
std::pair<int, int> marginCellsOf(const RunSummary& summary) {
    if (!summary.fine || summary.fine->grids.empty()) return {0, 0};
    const FineCells& cells = summary.fine->grids.front().cells;
    return {cells.marginX, cells.marginY};
}

// On failure the outcome comes back with `problem` filled and `done` not set. The lengthFt and
// widthFt given are used where the case itself has no slab.length_ft or slab.width_ft.
FitOutcome fitCalibration(const CaseJson& testCase, const std::vector<FitPlace>& places,
                          const FieldTest& test, double lengthFt, double widthFt, const FitRunner& run,
                          const FitSettings& settings) {
    FitOutcome outcome;
    const auto started = std::chrono::steady_clock::now();
    std::vector<FitParameter> parameters;
    for (const FitPlace& p : places) {
        // Anything that begins with "pits" is refused, such as an element of that list, while
        // pit_radius_cm passes because its fourth letter differs.
        if (p.place.rfind("pits", 0) == 0 || p.place == "model") {
            outcome.problem = "--fit " + p.place +
                              ": the test point's place and vacuum are the test's own, not "
                              "inputs to fit";
            return outcome;
        }
        const std::optional<double> start = caseNumberAt(testCase, p.place);
        if (!start) {
            // The case reader says best why a place is none of the case's.
            CaseJson probe = testCase;
            // Puts a trial 1.0 at the place and lets the case reader judge it, only to obtain its
            // message. The probe is then dropped.
            std::string why;
            BatchRequest check;
            // The empty branch is the case where the reader refuses the probe and `why` holds its
            // reason. If setCaseInput refuses, `why` is normally filled as well. If both accept,
            // the place is valid but has no number in this case, and the text below says so.
            if (setCaseInput(probe, p.place, CaseJson(1.0), why) && !caseToRequest(probe, check, why)) {
            } else if (why.empty()) {
                why = "the test's case gives it no value to start from";
            }
            outcome.problem = "--fit " + p.place + ": " + why;
            return outcome;
        }
        // ln of 0 or of a negative number does not exist, and the default bounds, a factor either
        // way of the start, would make no sense either.
        if (!(*start > 0)) {
            outcome.problem = "--fit " + p.place + ": its value " + digits(*start) +
                              " is not positive (the fit runs in logarithms)";
            return outcome;
        }
        const auto [lower, upper] = boundsOf(p.place, *start);
        // Bounds from the --fit text replace the default ones altogether and do not merely narrow
        // them.
        FitParameter parameter{p.place, *start, p.lower.value_or(lower), p.upper.value_or(upper)};
        // A start exactly on a bound is accepted.
        if (*start < parameter.lower || *start > parameter.upper) {
            outcome.problem = "--fit " + p.place + ": the case's " + digits(*start) + " lies outside " +
                              digits(parameter.lower) + ".." + digits(parameter.upper);
            return outcome;
        }
        parameters.push_back(parameter);
    }
    // Lets the first run that succeeds be kept as outcome.start, without running the model again
    // for it.
    bool first = true;
    // One evaluation for the solver: values in, residuals out. It returns false with a reason when
    // a value is refused or the run fails. The number and order of the residuals stay the same
    // from call to call: the holes, then the flow if measured.
    const FitResiduals residuals = [&](const std::vector<double>& values, std::vector<double>& r,
                                       std::string& problem) {
        CaseJson json;
        if (!caseAt(testCase, places, values, json, problem)) return false;
        FitRun fitRun = run(json, false);
        if (fitRun.result.status != kExitDone) {
            problem = fitRun.result.message;
            return false;
        }
        // The holes from the slab edge of the case as run (its size may be one of the inputs).
        const auto [marginColumns, marginRows] = marginCellsOf(fitRun.result.summary);
        r = holeResidualsOf(compareTestHolesOn(
            test, fitRun.map, fitRun.fineGrid, caseNumberAt(json, "slab.length_ft").value_or(lengthFt),
            caseNumberAt(json, "slab.width_ft").value_or(widthFt), marginColumns, marginRows));
        // Relative like the hole residuals, so flow and vacuums can be added up in one sum: 11
        // against a measured 10 gives 0.1.
        if (test.flowCm3s) r.push_back((drawnCm3s(fitRun) - *test.flowCm3s) / *test.flowCm3s);
        // The run is moved from here, so this must stay after its last use above.
        if (first) outcome.start = std::move(fitRun);
        first = false;
        return true;
    };
    const FitResult fit = fitLeastSquares(parameters, residuals, settings);
    if (!fit.done) {
        // Passed on separately from the message, so the caller can tell a stopped fit from a
        // failed one.
        outcome.stopped = fit.stopped;
        outcome.problem = "--fit: " + fit.problem;
        return outcome;
    }
    std::string problem;
    if (!caseAt(testCase, places, fit.values, outcome.fittedCase, problem)) {
        outcome.problem = "--fit: " + problem;
        return outcome;
    }
    // The search keeps only its first run, so the fitted case is run once more. The holes, the
    // flow and the map for the suggestions all come from this run.
    outcome.final = run(outcome.fittedCase, true);
    if (outcome.final.result.status != kExitDone) {
        outcome.problem = "--fit: the run at the fitted values: " + outcome.final.result.message;
        return outcome;
    }
    // If the slab's size was itself fitted, the holes and the suggestions must be measured on the
    // fitted slab, not on the one passed in.
    lengthFt = caseNumberAt(outcome.fittedCase, "slab.length_ft").value_or(lengthFt);
    widthFt = caseNumberAt(outcome.fittedCase, "slab.width_ft").value_or(widthFt);
    const auto [marginColumns, marginRows] = marginCellsOf(outcome.final.result.summary);
    outcome.holes = compareTestHolesOn(test, outcome.final.map, outcome.final.fineGrid, lengthFt, widthFt,
                                       marginColumns, marginRows);

    CalibrationFit& f = outcome.fit;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        FittedInput input;
        input.place = parameters[i].name;
        input.unit = placeUnit(input.place);
        input.start = parameters[i].start;
        input.lower = parameters[i].lower;
        input.upper = parameters[i].upper;
        input.value = fit.values[i];
        input.atBound = fit.atBound[i];
        input.unseen = fit.unseen[i];
        // An input the test does not change with gets no uncertainty, even when the others have
        // one.
        if (fit.uncertaintyKnown && !input.unseen) {
            input.sigma = fit.sigma[i];
            input.relativeSigma = fit.logSigma[i];
        }
        f.inputs.push_back(input);
        names.push_back(input.place);
    }
    f.correlation = fit.correlation;
    f.holeResiduals = holeResidualsOf(outcome.holes);
    f.flowDrawnCm3s = drawnCm3s(outcome.final);
    if (test.flowCm3s) f.flowResidual = (*f.flowDrawnCm3s - *test.flowCm3s) / *test.flowCm3s;
    // Over the solver's residuals, so a measured flow counts beside the holes. A cost of 0.08 over
    // 2 residuals gives the root of 0.04, 0.2.
    f.rmsResidual =
        fit.residuals.empty() ? 0 : std::sqrt(fit.cost / static_cast<double>(fit.residuals.size()));
    f.iterations = fit.iterations;
    // The one added is the run at the fitted values. The runs made below for the suggestions are
    // not counted.
    f.evaluations = fit.evaluations + 1;
    f.stop = fit.stop;
    f.fineGrid = outcome.final.fineGrid;

    // Whether the test tells the inputs apart, and what would.
    std::vector<std::string> said, suggestions;
    // The -1 asks where the input would show at all, since there is no second one to tell it from.
    // It costs one more model run.
    for (std::size_t i = 0; i < f.inputs.size(); ++i)
        if (f.inputs[i].unseen) {
            said.push_back("The test does not change with " + f.inputs[i].place +
                           " at all: it cannot be fitted from these readings.");
            const std::string where =
                tellingPlace(outcome, fit, static_cast<int>(i), -1, test, places, run, lengthFt, widthFt);
            if (!where.empty()) suggestions.push_back(where);
        }
    for (const FitPair& pair : fit.confounded) {
        // An unseen input already has its own sentence, and a correlation with it would say
        // nothing.
        if (f.inputs[static_cast<std::size_t>(pair.first)].unseen ||
            f.inputs[static_cast<std::size_t>(pair.second)].unseen)
            continue;
        said.push_back("The test cannot tell " + f.inputs[static_cast<std::size_t>(pair.first)].place +
                       " and " + f.inputs[static_cast<std::size_t>(pair.second)].place +
                       " apart (correlation " + digits(pair.correlation, 3) +
                       "): the readings change alike with either, so only a mix of the two is fitted.");
        // Costs two more model runs, one for each input of the pair. An empty answer leaves the
        // finding without a suggestion.
        const std::string where =
            tellingPlace(outcome, fit, pair.first, pair.second, test, places, run, lengthFt, widthFt);
        if (!where.empty()) suggestions.push_back(where);
    }
    // Reached with no unseen input and no confounded pair. names[0] needs at least one place,
    // which parseFitPlaces ensures.
    if (said.empty())
        said.push_back(f.inputs.size() > 1 ? "The test tells " + joinedNames(names) +
                                                 " apart (no correlation beyond 0.95 either way)."
                                           : "The test fixes " + names[0] + ".");
    for (const std::string& s : said) f.tellApart += (f.tellApart.empty() ? "" : " ") + s;
    for (const std::string& s : suggestions) f.suggestion += (f.suggestion.empty() ? "" : " ") + s;
    // Taken last, so the time includes the runs made for the suggestions.
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Set only here, so each earlier return leaves the outcome marked as not done.
    outcome.done = true;
    return outcome;
}

}  // namespace radon
