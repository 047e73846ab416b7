#include "batch/report.h"

#include <algorithm>
#include <cstdio>

#include "batch/flow_units.h"
#include "batch/report_figures.h"
#include "batch/report_page.h"
#include "batch/study_table.h"
#include "model/plain_number.h"

namespace radon {

namespace {

const char kSuperscript2[] = "\u00b2";
const char kSuperscript3[] = "\u00b3";

std::string text(const std::string& plain) {
    return htmlEscape(plain);
}

// A table's cells are text: the table writer escapes them and their attributes.
ReportCell cellOf(const std::string& plain) {
    return {plain, "", ""};
}

ReportCell figureCell(const std::string& value, const std::string& figure) {
    return {value, figure, value};
}

std::string jsonText(const CaseJson& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

double numberAt(const CaseJson& json, const std::string& field) {
    return json.contains(field) && json[field].is_number() ? json[field].get<double>() : 0;
}

// Quantity, value, unit.
struct Row {
    std::string quantity;
    std::string value;
    std::string unit;
    std::string figure;
};

std::string rowsTable(const std::string& id, const std::vector<Row>& rows) {
    ReportTable table;
    table.id = id;
    table.header = {"", "value", "unit"};
    for (const Row& row : rows)
        table.rows.push_back({cellOf(row.quantity), figureCell(row.value, row.figure), {row.unit, "", ""}});
    return reportTableHtml(table);
}

std::string squareUnit(const char* base) {
    return std::string(base) + kSuperscript2;
}

std::vector<Row> inputRows(const CaseJson& c) {
    std::vector<Row> rows;
    const bool pit = c.value("model", "pit") == "pit";
    rows.push_back({"model", pit ? "suction pits" : "drainage mats", "", "model"});
    const CaseJson slab = c.value("slab", CaseJson::object());
    const CaseJson soil = c.value("soil", CaseJson::object());
    rows.push_back({"slab length", jsonText(slab.value("length_ft", CaseJson())), "ft", "slab_length_ft"});
    rows.push_back({"slab width", jsonText(slab.value("width_ft", CaseJson())), "ft", "slab_width_ft"});
    rows.push_back({"soil permeability", jsonText(soil.value("permeability_cm2", CaseJson())),
                    squareUnit("cm"), "permeability_cm2"});
    if (pit) {
        rows.push_back({"pit radius", jsonText(c.value("pit_radius_cm", CaseJson())), "cm", "pit_radius_cm"});
        int n = 0;
        for (const CaseJson& p : c.value("pits", CaseJson::array())) {
            ++n;
            const std::string pitName = "pit " + std::to_string(n);
            const std::string tag = "pit" + std::to_string(n) + "_";
            rows.push_back({pitName + " x (along the length)", jsonText(p.value("x_ft", CaseJson())), "ft",
                            tag + "x_ft"});
            rows.push_back({pitName + " y (across the width)", jsonText(p.value("y_ft", CaseJson())), "ft",
                            tag + "y_ft"});
            const double suction = numberAt(p, "suction_pa");
            rows.push_back({pitName + " suction", jsonText(p.value("suction_pa", CaseJson())), "Pa",
                            tag + "suction_pa"});
            rows.push_back(
                {"", figureText(pascalsToInchesOfWater(suction)), "in. w.c.", tag + "suction_inwc"});
        }
    } else {
        const double suction = numberAt(c, "suction_pa");
        rows.push_back(
            {"suction at the mats", jsonText(c.value("suction_pa", CaseJson())), "Pa", "suction_pa"});
        rows.push_back({"", figureText(pascalsToInchesOfWater(suction)), "in. w.c.", "suction_inwc"});
        rows.push_back({"mat width", jsonText(c.value("mat_width_cm", CaseJson())), "cm", "mat_width_cm"});
        int n = 0;
        for (const CaseJson& m : c.value("mats", CaseJson::array())) {
            ++n;
            const std::string matName = "mat " + std::to_string(n);
            const std::string tag = "mat" + std::to_string(n) + "_";
            rows.push_back({matName + " orientation", jsonText(m.value("orientation", CaseJson())), "",
                            tag + "orientation"});
            rows.push_back(
                {matName + " length", jsonText(m.value("length_ft", CaseJson())), "ft", tag + "length_ft"});
            rows.push_back({matName + " distance from the slab edge",
                            jsonText(m.value("distance_ft", CaseJson())), "ft", tag + "distance_ft"});
        }
    }
    return rows;
}

// The highest suction of the case: what the fan has to draw.
double caseSuction(const CaseJson& c) {
    if (c.value("model", "pit") != "pit") return numberAt(c, "suction_pa");
    double highest = 0;
    for (const CaseJson& p : c.value("pits", CaseJson::array()))
        highest = std::max(highest, numberAt(p, "suction_pa"));
    return highest;
}

std::vector<Row> resultRows(const RunReportFacts& run) {
    const FlowSummary& f = run.summary.flows;
    const double drawn = -physicalFlowsOf(f).flowOutCm3s;
    const double inflow = -physicalFlowsOf(f).flowInCm3s;
    const CaseJson slab = run.inputs.value("slab", CaseJson::object());
    const double area = static_cast<double>(static_cast<float>(numberAt(slab, "length_ft"))) *
                        static_cast<float>(numberAt(slab, "width_ft"));
    const double areaBelow = f.efficiency / 100.0 * area;
    const double suction = caseSuction(run.inputs);
    const std::string cm3s = std::string("cm") + kSuperscript3 + "/s";
    const std::optional<ConvergedRun>& converged = run.summary.converged;
    std::vector<Row> rows;
    if (converged) {
        char residual[32];
        std::snprintf(residual, sizeof residual, "%.1e", converged->relativeResidual);
        rows.push_back(
            {"solver: converged (flows through every face)", residual, "relative residual", "solver"});
    }
    const std::vector<Row> figures = {
        {"cells of the model", std::to_string(run.summary.cells), "", "cells"},
        {converged ? "iterations" : "sweeps", std::to_string(static_cast<long long>(f.counter)), "",
         "sweeps"},
        {"flow drawn at the " + std::string(run.map.suctionName), figureText(cubicCmPerSecondToCfm(drawn)),
         "cfm", "flow_out_cfm"},
        {"", figureText(cubicCmPerSecondToLitresPerSecond(drawn)), "L/s", "flow_out_Ls"},
        {"", plainNumber(static_cast<float>(drawn)), cm3s, "flow_out_cm3s"},
        {converged ? "flow in through the soil (open faces)" : "flow in through the soil (x 1.005)",
         figureText(cubicCmPerSecondToCfm(inflow)), "cfm", "flow_in_cfm"},
        {"", figureText(cubicCmPerSecondToLitresPerSecond(inflow)), "L/s", "flow_in_Ls"},
        {"", plainNumber(static_cast<float>(inflow)), cm3s, "flow_in_cm3s"},
        {"suction (the highest applied)", plainNumber(static_cast<float>(suction)), "Pa", "suction_pa"},
        {"", figureText(pascalsToInchesOfWater(suction)), "in. w.c.", "suction_inwc"},
        {"efficiency: share of the slab at or below -4 Pa", plainNumber(f.efficiency), "%", "efficiency_pct"},
        {"area at or below -4 Pa", figureText(areaBelow, 5), squareUnit("ft"), "area_ft2"},
        {"", figureText(squareFeetToSquareMetres(areaBelow), 4), squareUnit("m"), "area_m2"},
        {"slab area", figureText(area, 5), squareUnit("ft"), "slab_area_ft2"},
    };
    rows.insert(rows.end(), figures.begin(), figures.end());
    return rows;
}

std::string fanSection(const FanReportFacts& fan) {
    std::string html = "<section id=\"fan\"><h2>The fan's operating point</h2>";
    html += "<p>Fan curve: " + text(fan.curveFile) +
            ". One fan draws on every pit or mat, so all take the suction where the fan's curve meets the "
            "slab's line (the model's flow is proportional to the suction).</p>";
    if (!fan.point.meets)
        return html +
               "<p class=\"verdict\">The fan's curve does not meet the slab's inside the fan's range: " +
               text(fan.point.why) + "</p></section>\n";
    const double flow = -physicalFlowsOf(fan.atPoint).flowOutCm3s;
    const float suction = static_cast<float>(fan.point.suctionPa);
    html += rowsTable("fan-table",
                      {{"operating suction", plainNumber(suction), "Pa", "fan_suction_pa"},
                       {"", figureText(pascalsToInchesOfWater(suction)), "in. w.c.", "fan_suction_inwc"},
                       {"flow", figureText(cubicCmPerSecondToCfm(flow)), "cfm", "fan_flow_cfm"},
                       {"", figureText(cubicCmPerSecondToLitresPerSecond(flow)), "L/s", "fan_flow_Ls"},
                       {"efficiency there", plainNumber(fan.atPoint.efficiency), "%", "fan_efficiency_pct"}});
    return html + "</section>\n";
}

std::string mapSection(const RunReportFacts& run, const std::vector<MapMarker>& markers,
                       const std::string& id) {
    std::string html = "<figure class=\"map-figure\" id=\"" + id + "\">" + mapFigureSvg(run.map, markers);
    html +=
        "<figcaption>Pressure in the layer of cells under the slab, the slab length across and the width "
        "upwards, from the slab edge. The colour runs from pale yellow at 0 Pa to deep purple at the most "
        "negative pressure; the black line outlines the area at or below -4 Pa that the efficiency counts; "
        "the " +
        text(run.map.suctionName) + " are outlined in white";
    if (!markers.empty()) html += "; the blue dots are the test holes (model / measured vacuum, Pa)";
    return html + ".</figcaption></figure>\n";
}

std::string profileSection(const RunReportFacts& run, const std::string& id) {
    const bool pits = run.summary.model == BatchModel::Pit;
    std::string html;
    int n = 0;
    for (const ProfileLine& line : pressureProfiles(run.map, pits)) {
        ++n;
        html +=
            "<figure class=\"profile-figure\" id=\"" + id + (n > 1 ? "-" + std::to_string(n) : "") +
            "\"><h3>" + text(line.title) + "</h3>" + profileChartSvg(line) +
            "<figcaption>Pressure of the cells under the slab along the line (Pa); the dashed red line is "
            "-4 Pa.</figcaption></figure>\n";
    }
    return html;
}

std::string calibrationInputs(const Calibration& c) {
    const FieldTest& t = c.test;
    std::vector<Row> rows{
        {"test file", c.testFile, "", "test_file"},
        {"test point", t.pointName, "", "test_point"},
        {"x (along the length)", plainNumber(static_cast<float>(t.xFt)), "ft", "test_x_ft"},
        {"y (across the width)", plainNumber(static_cast<float>(t.yFt)), "ft", "test_y_ft"},
        {"radius", plainNumber(static_cast<float>(t.radiusCm)), "cm", "test_radius_cm"},
        {"applied vacuum", figureText(t.vacuumPa, 6), "Pa", "test_vacuum_pa"},
        {"", figureText(pascalsToInchesOfWater(t.vacuumPa)), "in. w.c.", "test_vacuum_inwc"},
    };
    if (t.flowCm3s) {
        rows.push_back(
            {"measured flow", figureText(cubicCmPerSecondToCfm(*t.flowCm3s)), "cfm", "measured_flow_cfm"});
        rows.push_back(
            {"", figureText(cubicCmPerSecondToLitresPerSecond(*t.flowCm3s)), "L/s", "measured_flow_Ls"});
    } else {
        rows.push_back({"measured flow", "not measured", "", "measured_flow_cfm"});
    }
    rows.push_back({"trial permeability", floatJson(c.trialPermeability).dump(), squareUnit("cm"),
                    "trial_permeability_cm2"});
    rows.push_back({"flow drawn at the trial permeability",
                    figureText(cubicCmPerSecondToCfm(-physicalFlowsOf(c.trialRun.flows).flowOutCm3s)), "cfm",
                    "trial_flow_cfm"});
    if (c.fittedPermeability) {
        rows.push_back({"fitted permeability", floatJson(*c.fittedPermeability).dump(), squareUnit("cm"),
                        "fitted_permeability_cm2"});
        rows.push_back(
            {"flow of the confirming run",
             figureText(cubicCmPerSecondToCfm(-physicalFlowsOf(c.confirmingRun.flows).flowOutCm3s)), "cfm",
             "confirming_flow_cfm"});
        rows.push_back({"confirming flow against the measured", figureText(c.confirmingFlowDifferencePct, 2),
                        "%", "confirming_flow_difference_pct"});
    }
    if (c.fit) {
        // Each input fitted with its uncertainty (one standard deviation), then how the pairs correlate.
        const std::vector<FittedInput>& inputs = c.fit->inputs;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string tag = "fit_" + std::to_string(i) + "_";
            rows.push_back(
                {"fitted " + inputs[i].place, figureText(inputs[i].value, 5), inputs[i].unit, tag + "value"});
            rows.push_back(
                {"",
                 inputs[i].relativeSigma ? "+- " + figureText(*inputs[i].relativeSigma * 100, 2) : "unknown",
                 inputs[i].relativeSigma ? "%" : "", tag + "relative_sigma"});
        }
        for (std::size_t i = 0; i < inputs.size(); ++i)
            for (std::size_t j = i + 1; j < inputs.size(); ++j)
                rows.push_back({"correlation of " + inputs[i].place + " and " + inputs[j].place,
                                figureText(c.fit->correlation[i][j], 3), "",
                                "fit_correlation_" + std::to_string(i) + "_" + std::to_string(j)});
        rows.push_back({"runs of the converged solver", std::to_string(c.fit->evaluations), "", "fit_runs"});
    }
    return rowsTable("calibration-table", rows);
}

std::string holesTable(const Calibration& c) {
    ReportTable table;
    table.id = "holes-table";
    table.sortable = true;
    table.header = {"hole",
                    "x (ft)",
                    "y (ft)",
                    "cell (row, column)",
                    "model vacuum (Pa)",
                    "measured vacuum (Pa)",
                    "difference (Pa)",
                    "ratio"};
    for (const HoleComparison& h : c.holes) {
        const std::string tag = "hole_" + h.name + "_";
        table.rows.push_back({cellOf(h.name), figureCell(plainNumber(static_cast<float>(h.xFt)), ""),
                              figureCell(plainNumber(static_cast<float>(h.yFt)), ""),
                              cellOf(std::to_string(h.row) + ", " + std::to_string(h.column)),
                              figureCell(figureText(h.modelPa, 5), tag + "model_pa"),
                              figureCell(figureText(h.measuredPa, 5), tag + "measured_pa"),
                              figureCell(figureText(h.differencePa, 4), tag + "difference_pa"),
                              figureCell(h.ratio ? figureText(*h.ratio, 3) : "-", tag + "ratio")});
    }
    return reportTableHtml(table);
}

bool writePage(const std::filesystem::path& file, const std::string& title, const std::string& body,
               bool sortable, std::string& problem) {
    return writeTextFile(file, reportPageHtml(title, body, sortable), problem);
}

}  // namespace

std::string runReportSections(const RunReportFacts& run, const std::vector<MapMarker>& markers) {
    std::string html = "<section id=\"inputs\"><h2>Inputs</h2>" +
                       rowsTable("inputs-table", inputRows(run.inputs)) + "</section>\n";
    html += "<section id=\"results\"><h2>Results</h2>" + rowsTable("results-table", resultRows(run)) +
            "</section>\n";
    if (run.fan) html += fanSection(*run.fan);
    html +=
        "<section id=\"map\"><h2>Pressure map</h2>" + mapSection(run, markers, "map-figure") + "</section>\n";
    html += "<section id=\"profiles\"><h2>Pressure profile</h2>" + profileSection(run, "profile-figure") +
            "</section>\n";
    return html;
}

bool writeRunReport(const std::filesystem::path& file, const RunReportFacts& run, std::string& problem) {
    const std::string title = "Design report: " + run.caseName;
    std::string body =
        "<h1>" + text(title) + "</h1>\n<p class=\"lead\">Sub-slab depressurization, " +
        std::string(run.summary.model == BatchModel::Pit ? "suction-pit" : "drainage-mat") +
        " model: " + text(mapSubtitle(run.summary.flows.flowOut, run.summary.flows.efficiency)) + ".</p>\n";
    body += runReportSections(run);
    return writePage(file, title, body, false, problem);
}

bool writeCalibrationReport(const std::filesystem::path& file, const Calibration& c, std::string& problem) {
    const std::string title = "Calibration report: " + c.testFile;
    std::string body = "<h1>" + text(title) +
                       "</h1>\n<p class=\"lead\">Pressure field extension test, the test point "
                       "modelled as a pit on the slab";
    body += c.fit ? "; the inputs below fitted at once to the flow and the holes.</p>\n"
            : c.fittedPermeability
                ? "; the soil permeability fitted to the measured flow.</p>\n"
                : "; no flow was measured, so the permeability is not fitted: only the test holes "
                  "are compared.</p>\n";
    body +=
        "<section id=\"calibration\"><h2>The test and the fit</h2>" + calibrationInputs(c) + "</section>\n";
    body += "<section id=\"comparison\"><h2>Test holes: model against the building</h2>" + holesTable(c);
    body += rowsTable("rms-table", {{"root-mean-square difference", figureText(c.rmsDifferencePa, 3), "Pa",
                                     "rms_difference_pa"}});
    body += "<p class=\"verdict\" id=\"verdict\">" + text(c.verdict) + "</p></section>\n";
    RunReportFacts run;
    run.caseName = "test point " + c.test.pointName;
    run.inputs = c.calibratedCase;
    run.summary = c.confirmingRun;
    run.map = c.map;
    std::vector<MapMarker> markers;
    for (const HoleComparison& h : c.holes)
        markers.push_back(
            {h.xFt, h.yFt, h.name + ": " + figureText(h.modelPa, 3) + " / " + figureText(h.measuredPa, 3)});
    body += "<h2>The calibrated run</h2>" + runReportSections(run, markers);
    return writePage(file, title, body, true, problem);
}

std::vector<long long> studyCasesToShow(const CaseJson& table, const std::optional<OptionNumber>& target,
                                        std::size_t count) {
    std::vector<std::pair<double, long long>> done;
    for (const CaseJson& row : table.value("rows", CaseJson::array()))
        if (row.value("status", "") == "done")
            done.push_back({numberAt(row, "efficiency_pct"), row["case"].get<long long>()});
    std::stable_sort(done.begin(), done.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<long long> cases;
    for (std::size_t i = 0; i < done.size() && i < count; ++i) cases.push_back(done[i].second);
    const CaseJson summary = CaseJson::parse(studySummaryJson(table, target));
    if (target && summary.contains("targetCase") && summary["targetCase"].is_number()) {
        const long long least = summary["targetCase"].get<long long>();
        if (std::find(cases.begin(), cases.end(), least) == cases.end()) cases.push_back(least);
    }
    return cases;
}

bool writeStudyReport(const std::filesystem::path& file, const StudyReportFacts& study,
                      std::string& problem) {
    const CaseJson& t = study.table;
    const std::string title = "Study report: " + study.studyFile;
    const CaseJson summary = CaseJson::parse(studySummaryJson(t, study.target));
    const long long best = summary.value("bestEfficiencyCase", CaseJson()).is_number()
                               ? summary["bestEfficiencyCase"].get<long long>()
                               : -1;
    const long long least =
        summary.value("targetCase", CaseJson()).is_number() ? summary["targetCase"].get<long long>() : -1;
    std::string body = "<h1>" + text(title) + "</h1>\n<p class=\"lead\">" +
                       std::to_string(t.value("rows", CaseJson::array()).size()) + " cases" +
                       (isComplete(t) ? "" : " (incomplete: some cases did not run)") + ".";
    if (best > 0) body += " Highest efficiency: case " + std::to_string(best) + ".";
    if (study.target) {
        body += " Target " + text(study.target->text) + " %: ";
        body += least > 0 ? "reached with the least suction by case " + std::to_string(least) + "."
                          : "reached by no case.";
    }
    body += " The best cases are marked; click a column's heading to sort the table by it.</p>\n";

    ReportTable table;
    table.id = "study-table";
    table.sortable = true;
    std::vector<std::string> inputs;
    for (const CaseJson& input : t.value("inputs", CaseJson::array()))
        inputs.push_back(input.get<std::string>());
    table.header = {"case"};
    for (const std::string& input : inputs) table.header.push_back(input);
    const std::vector<std::pair<std::string, std::string>> columns{
        {"efficiency_pct", "efficiency (%)"},
        {"area_ft2", "area at or below -4 Pa (" + squareUnit("ft") + ")"},
        {"flow_out_cfm", "flow (cfm)"},
        {"flow_out_Ls", "flow (L/s)"},
        {"suction_applied_pa", "suction (Pa)"},
        {"suction_applied_inwc", "suction (in. w.c.)"},
        {"fan_suction_pa", "fan suction (Pa)"},
        {"fan_flow_cfm", "fan flow (cfm)"},
        {"fan_efficiency_pct", "fan efficiency (%)"},
        {"sweeps", "sweeps"}};
    std::vector<std::pair<std::string, std::string>> shown;
    const CaseJson rows = t.value("rows", CaseJson::array());
    for (const auto& column : columns) {
        const bool any = std::any_of(rows.begin(), rows.end(), [&](const CaseJson& row) {
            return row.contains(column.first) && !row[column.first].is_null();
        });
        if (any) shown.push_back(column);
    }
    for (const auto& column : shown) table.header.push_back(column.second);
    table.header.push_back("status");
    for (const CaseJson& row : rows) {
        const long long number = row["case"].get<long long>();
        std::vector<ReportCell> cells{{std::to_string(number) + (number == best ? " (best)" : "") +
                                           (number == least ? " (target)" : ""),
                                       "", std::to_string(number)}};
        for (const std::string& input : inputs) {
            const CaseJson value = row["inputs"].value(input, CaseJson());
            cells.push_back(value.is_number() ? figureCell(value.dump(), "") : cellOf(jsonText(value)));
        }
        for (const auto& column : shown) {
            const CaseJson value = row.value(column.first, CaseJson());
            if (value.is_number()) {
                const double v = value.get<double>();
                // The table keeps the model's sign of the flow out; the report shows the flow drawn.
                const bool drawn = column.first.rfind("flow_out", 0) == 0;
                cells.push_back(figureCell(figureText(drawn ? -v : v, 5), ""));
            } else {
                cells.push_back(cellOf(jsonText(value)));
            }
        }
        const std::string status = row.value("status", "");
        const std::string reason =
            row.value("reason", CaseJson()).is_string() ? row["reason"].get<std::string>() : "";
        cells.push_back(cellOf(reason.empty() ? status : status + ": " + reason));
        table.rows.push_back(cells);
        table.marked.push_back(number == best || number == least);
    }
    body += "<section id=\"cases\"><h2>The cases</h2>" + reportTableHtml(table) + "</section>\n";
    for (const auto& [number, run] : study.shown) {
        const std::string why = number == best    ? " (highest efficiency)"
                                : number == least ? " (least suction to the target)"
                                                  : "";
        body += "<section class=\"best-case\" id=\"case-" + std::to_string(number) + "\"><h2>Case " +
                std::to_string(number) + text(why) + "</h2><p>" +
                text(mapSubtitle(run.summary.flows.flowOut, run.summary.flows.efficiency)) + ".</p>" +
                mapSection(run, {}, "map-case-" + std::to_string(number)) +
                profileSection(run, "profile-case-" + std::to_string(number)) + "</section>\n";
    }
    return writePage(file, title, body, true, problem);
}

}  // namespace radon
