/*
 * Builds the report pages of a single run, a calibration and a study, and writes each as HTML or
 * as PDF depending on the file's name. Helpers turn the case's JSON and the run's figures into
 * rows of quantity, value and unit, the rows become tables, and tables, charts and captions are
 * joined into one body string that writePage puts into a page and saves. Flows come from
 * physicalFlowsOf and are negated on the way, so that air drawn from the slab reads as a positive
 * number. runReportSections is shared by the run report and by both parts of the calibration
 * report, and an id prefix keeps the element ids of its two uses apart. The functions keep no
 * state between calls beyond constant lookup tables, and pass failures to write back through the
 * problem string.
 */
#include "batch/report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>

#include "batch/flow_units.h"
#include "batch/report_figures.h"
#include "batch/report_page.h"
#include "batch/report_pdf.h"
#include "batch/study_table.h"
#include "model/plain_number.h"

namespace radon {

namespace {

// The escapes keep the source in plain ASCII; the units built from them (cm², ft², cm³/s) go
// through rowsTable or a heading as ordinary text.
const char kSuperscript2[] = "\u00b2";
const char kSuperscript3[] = "\u00b3";

// For words placed straight into the HTML strings below, such as file names, titles and verdicts,
// where an ampersand or an angle bracket would otherwise be read as markup. Text bound for a table
// cell must not pass through here as well, or it would be escaped twice.
std::string text(const std::string& plain) {
    return htmlEscape(plain);
}

// A table's cells are text: the table writer escapes them and their attributes.
ReportCell cellOf(const std::string& plain) {
    // The two empty members are the figure's key and the sort value, which plain words do without.
    return {plain, "", ""};
}

// The value is given twice: as the text shown and as the third member, the place where the study
// table puts a plain number to sort by. The figure is the key that marks the cell; it may be
// empty.
ReportCell figureCell(const std::string& value, const std::string& figure) {
    return {value, figure, value};
}

// Turns one JSON value into the text of a cell. Strings lose their quotes, a null becomes an empty
// cell, a fraction is shortened and the rest is printed as JSON writes it, so the integer 64 stays
// 64.
std::string jsonText(const CaseJson& value) {
    if (value.is_string()) return value.get<std::string>();
    // The callers look fields up with a null as the default, so a field the case does not give
    // arrives here and shows as blank instead of the word null.
    if (value.is_null()) return "";
    // An input as typed (64, 15.25), or a suction the fan's point set (602.9418), to four digits.
    if (value.is_number_float()) return figureText(value.get<double>(), 4);
    // Integers, booleans and nested values: an integer has no digits to round away, so it skips
    // the four-digit rule above.
    return value.dump();
}

// A missing field and one that is not a number both read as 0, so the arithmetic that follows
// needs no check of its own. Where the difference matters, use jsonText, which leaves a missing
// field blank.
double numberAt(const CaseJson& json, const std::string& field) {
    return json.contains(field) && json[field].is_number() ? json[field].get<double>() : 0;
}

// Quantity, value, unit.
struct Row {
    // Left empty when the row repeats the quantity above it in another unit, for example cfm first
    // and then L/s.
    std::string quantity;
    // Already rounded and formatted; nothing after this point changes the digits.
    std::string value;
    // Empty for a quantity without a unit, such as a count or a name.
    std::string unit;
    // The key that marks the value's cell in the page. Rows with no key of their own leave it
    // empty.
    std::string figure;
};

// The quantity and the unit are plain cells and the value alone carries the row's key, so a lookup
// by key finds the number without its unit. The id has to differ from the other tables of the
// page, which is why callers put their section's prefix before it.
std::string rowsTable(const std::string& id, const std::vector<Row>& rows) {
    ReportTable table;
    table.id = id;
    table.header = {"", "value", "unit"};
    for (const Row& row : rows)
        table.rows.push_back({cellOf(row.quantity), figureCell(row.value, row.figure), {row.unit, "", ""}});
    // The texts go in unescaped because the table writer escapes them.
    return reportTableHtml(table);
}

// For a base of cm this gives cm², for ft it gives ft².
std::string squareUnit(const char* base) {
    return std::string(base) + kSuperscript2;
}

// Writes a point as (16, 12) from the two named fields. The argument must be a JSON object, since
// looking up a field with a default throws on other kinds; a missing coordinate leaves its place
// blank.
std::string placeText(const CaseJson& at, const char* x, const char* y) {
    return "(" + jsonText(at.value(x, CaseJson())) + ", " + jsonText(at.value(y, CaseJson())) + ")";
}

// Footings and cracks share the same four end-point fields, so both are written here, for example
// (0, 12) to (40, 12).
std::string lineText(const CaseJson& line) {
    return placeText(line, "x0_ft", "y0_ft") + " to " + placeText(line, "x1_ft", "y1_ft");
}

// The building around the slab in words, each input with its unit, as the case gives it.
std::vector<Row> buildingRows(const CaseJson& c) {
    // Collects the optional parts of the case in a fixed order: slab, soil layers, ground,
    // footprint, footings, leaks and room pressure. Most rows go through add, which skips what the
    // case leaves out, so a case with none of these parts gives an empty list.
    std::vector<Row> rows;
    // The empty object as default lets the lookups below run on a case that has no such part.
    const CaseJson slab = c.value("slab", CaseJson::object());
    const CaseJson soil = c.value("soil", CaseJson::object());
    // Adds a row when the field is there and does nothing otherwise. That differs from the rows
    // pushed directly, which appear even if their value is blank. The captured rows vector is the
    // one returned, so the order of the calls is the order of the table.
    const auto add = [&](const CaseJson& from, const char* field, const std::string& quantity,
                         const std::string& unit, const std::string& figure) {
        // The kind is checked before the field is looked up, so a part that is given as something
        // other than an object is passed over.
        if (from.is_object() && from.contains(field))
            rows.push_back({quantity, jsonText(from[field]), unit, figure});
    };
    add(slab, "thickness_cm", "slab thickness (the leaks' path)", "cm", "slab_thickness_cm");
    // Counts from 1 because the number goes into both the words and the keys: the first layer is
    // "layer 1 under the slab" with keys such as layer1_thickness_cm. It is set back to 0 before
    // each of the later lists.
    int n = 0;
    for (const CaseJson& layer : soil.value("layers", CaseJson::array())) {
        ++n;
        const std::string name = "layer " + std::to_string(n) + " under the slab";
        const std::string tag = "layer" + std::to_string(n) + "_";
        add(layer, "thickness_cm", name + ": thickness", "cm", tag + "thickness_cm");
        // Pushed by hand and not through add, because a permeability needs its own number format;
        // a value that is not a number is shown as it stands.
        const CaseJson k = layer.value("permeability_cm2", CaseJson());
        rows.push_back({name + ": permeability (horizontal)",
                        k.is_number() ? permeabilityText(k.get<double>()) : jsonText(k), squareUnit("cm"),
                        tag + "permeability_cm2"});
        add(layer, "horizontal_to_vertical", name + ": horizontal to vertical permeability", "ratio",
            tag + "horizontal_to_vertical");
        add(layer, "cells", name + ": cells across its thickness", "", tag + "cells");
    }
    const CaseJson ground = c.value("ground", CaseJson::object());
    add(ground, "margin_ft", "ground beyond the slab (margin, its surface open)", "ft", "ground_margin_ft");
    add(ground, "footing_depth_cm", "perimeter footing or wall below the slab", "cm", "footing_depth_cm");
    add(ground, "depth_ft", "soil modelled to a depth of", "ft", "ground_depth_ft");
    add(ground, "bottom", "bottom of the soil", "", "ground_bottom");
    add(ground, "sides", "sides of the soil", "", "ground_sides");
    add(ground, "beyond_footprint", "the slab's rectangle outside the footprint", "", "beyond_footprint");
    // The corners are joined into one cell in the order of the case, for example (0, 0), (40, 0),
    // (40, 30), since the order is what defines the outline.
    if (c.contains("footprint") && c["footprint"].is_array()) {
        std::string corners;
        for (const CaseJson& corner : c["footprint"])
            corners += (corners.empty() ? "" : ", ") + placeText(corner, "x_ft", "y_ft");
        rows.push_back({"footprint: corners (x, y) in order", corners, "ft", "footprint"});
    }
    // Footings are numbered on their own, starting again from 1.
    n = 0;
    for (const CaseJson& footing : c.value("footings", CaseJson::array())) {
        ++n;
        const std::string name = "footing " + std::to_string(n) + " inside";
        rows.push_back({name + ": from (x, y) to (x, y)", lineText(footing), "ft",
                        "footing" + std::to_string(n) + "_line"});
        add(footing, "depth_cm", name + ": depth below the slab", "cm",
            "footing" + std::to_string(n) + "_depth_cm");
    }
    const CaseJson leaks = c.value("leaks", CaseJson::object());
    add(leaks, "perimeter_gap_mm", "perimeter gap", "mm", "perimeter_gap_mm");
    // A perimeter gap can be limited to some walls; the row appears only if the case lists them as
    // an array, and the numbers are joined with commas.
    if (leaks.is_object() && leaks.contains("walls") && leaks["walls"].is_array()) {
        std::string walls;
        // The separator goes before each wall but the first, so walls 1 and 3 give "1, 3" with
        // nothing trailing.
        for (const CaseJson& wall : leaks["walls"]) walls += (walls.empty() ? "" : ", ") + jsonText(wall);
        rows.push_back({"perimeter gap along the walls", walls, "wall numbers", "perimeter_gap_walls"});
    }
    n = 0;
    for (const CaseJson& crack : leaks.value("cracks", CaseJson::array())) {
        ++n;
        const std::string name = "crack " + std::to_string(n);
        rows.push_back(
            {name + ": from (x, y) to (x, y)", lineText(crack), "ft", "crack" + std::to_string(n) + "_line"});
        add(crack, "width_mm", name + ": width", "mm", "crack" + std::to_string(n) + "_width_mm");
    }
    n = 0;
    // An opening may be described by a leakage area or by a conductance. Both are offered to add,
    // and whichever the case gives gets a row.
    for (const CaseJson& opening : leaks.value("openings", CaseJson::array())) {
        ++n;
        const std::string name = "opening " + std::to_string(n);
        const std::string tag = "opening" + std::to_string(n) + "_";
        rows.push_back({name + ": at (x, y)", placeText(opening, "x_ft", "y_ft"), "ft", tag + "place"});
        add(opening, "leakage_area_cm2", name + ": effective leakage area", squareUnit("cm"),
            tag + "leakage_area_cm2");
        add(opening, "conductance_lps_per_pa", name + ": conductance", "L/s per Pa",
            tag + "conductance_lps_per_pa");
    }
    // This field sits at the top level of the case, not under the leaks.
    add(c, "room_pressure_pa", "room pressure relative to outdoors", "Pa", "room_pressure_pa");
    return rows;
}

// The inputs table: the model, the slab and the soil first, then the pits or the mats, then the
// building. Rows here are pushed directly, so a field the case lacks still shows as a blank value,
// while the building's optional rows are left out.
std::vector<Row> inputRows(const CaseJson& c) {
    std::vector<Row> rows;
    // A case without a model field counts as pits, the same default that caseSuction,
    // caseDescription and the report sections use; these defaults have to stay alike or the parts
    // of a page would describe different models.
    const bool pit = c.value("model", "pit") == "pit";
    rows.push_back({"model", pit ? "suction pits" : "drainage mats", "", "model"});
    const CaseJson slab = c.value("slab", CaseJson::object());
    const CaseJson soil = c.value("soil", CaseJson::object());
    rows.push_back({"slab length", jsonText(slab.value("length_ft", CaseJson())), "ft", "slab_length_ft"});
    rows.push_back({"slab width", jsonText(slab.value("width_ft", CaseJson())), "ft", "slab_width_ft"});
    // Taken as JSON first, so that a number gets the permeability format and other kinds of value
    // are shown as given.
    const CaseJson permeability = soil.value("permeability_cm2", CaseJson());
    rows.push_back(
        {"soil permeability",
         permeability.is_number() ? permeabilityText(permeability.get<double>()) : jsonText(permeability),
         squareUnit("cm"), "permeability_cm2"});
    if (pit) {
        rows.push_back({"pit radius", jsonText(c.value("pit_radius_cm", CaseJson())), "cm", "pit_radius_cm"});
        int n = 0;
        for (const CaseJson& p : c.value("pits", CaseJson::array())) {
            // Numbered from 1 in the words and the keys alike: the first pit gives "pit 1 x" and
            // pit1_x_ft.
            ++n;
            const std::string pitName = "pit " + std::to_string(n);
            const std::string tag = "pit" + std::to_string(n) + "_";
            rows.push_back({pitName + " x (along the length)", jsonText(p.value("x_ft", CaseJson())), "ft",
                            tag + "x_ft"});
            rows.push_back({pitName + " y (across the width)", jsonText(p.value("y_ft", CaseJson())), "ft",
                            tag + "y_ft"});
            // Read as a number beside the text of the next row, because the conversion to inches
            // of water has to start from the unrounded value.
            const double suction = numberAt(p, "suction_pa");
            rows.push_back({pitName + " suction", jsonText(p.value("suction_pa", CaseJson())), "Pa",
                            tag + "suction_pa"});
            rows.push_back(
                {"", significantText(pascalsToInchesOfWater(suction), 3), "in. w.c.", tag + "suction_inwc"});
        }
    } else {
        // Mats share one suction at the top level of the case, whereas each pit carries its own.
        const double suction = numberAt(c, "suction_pa");
        rows.push_back(
            {"suction at the mats", jsonText(c.value("suction_pa", CaseJson())), "Pa", "suction_pa"});
        rows.push_back({"", significantText(pascalsToInchesOfWater(suction), 3), "in. w.c.", "suction_inwc"});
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
    // Both models end with the same building rows, so a new optional part of the building needs
    // adding in buildingRows alone.
    const std::vector<Row> building = buildingRows(c);
    rows.insert(rows.end(), building.begin(), building.end());
    return rows;
}

// The highest suction of the case: what the fan has to draw.
double caseSuction(const CaseJson& c) {
    // Mats have a single suction to return, so the search below is for pits.
    if (c.value("model", "pit") != "pit") return numberAt(c, "suction_pa");
    // Starting from 0 makes a case without pits give 0. Pits at 250 and 300 Pa give 300.
    double highest = 0;
    for (const CaseJson& p : c.value("pits", CaseJson::array()))
        highest = std::max(highest, numberAt(p, "suction_pa"));
    return highest;
}

// The efficiency at the criterion asked for (--criterion-pa, a case's criterion_pa).
Row criterionRow(const RunSummary& summary) {
    // The criterion is dereferenced without a test here; both callers check that the run has one
    // before they call.
    return {"efficiency: share of the slab at or below " + figureText(*summary.criterionPa, 4) + " Pa",
            fixedText(summary.criterionEfficiency, 1), "%", "efficiency_at_criterion"};
}

// The results table: solver, size of the model, flows in three units, suction, efficiency and
// area, then the run's own criterion and the sources of the air where the run has them. Rows with
// an empty quantity repeat the one above in another unit.
std::vector<Row> resultRows(const RunReportFacts& run) {
    const FlowSummary& f = run.summary.flows;
    // The model counts air leaving through the pits or mats as negative, so the sign is turned for
    // the reader: -40000 becomes 40000 cm³/s drawn. The later conversions start from this one
    // value, which keeps the three units consistent.
    const double drawn = -physicalFlowsOf(f).flowOutCm3s;
    const double inflow = -physicalFlowsOf(f).flowInCm3s;
    const CaseJson slab = run.inputs.value("slab", CaseJson::object());
    // Both sides are rounded to single precision, and the product is taken in double precision
    // because one factor is widened again before multiplying.
    const double area = static_cast<double>(static_cast<float>(numberAt(slab, "length_ft"))) *
                        static_cast<float>(numberAt(slab, "width_ft"));
    // The efficiency is a percentage of the slab: 62.5 % of a slab of 1200 ft² is 750 ft².
    const double areaBelow = f.efficiency / 100.0 * area;
    const double suction = caseSuction(run.inputs);
    const std::string cm3s = std::string("cm") + kSuperscript3 + "/s";
    const std::optional<ConvergedRun>& converged = run.summary.converged;
    std::vector<Row> rows;
    // A run without converged figures gets no solver row, and further down it is labelled by its
    // sweeps instead of its iterations.
    if (converged) {
        char residual[32];
        // Scientific form with one decimal, so 0.000000123 shows as 1.2e-07; the usual fixed
        // formats would lose so small a number. The size passed keeps the text within the buffer.
        std::snprintf(residual, sizeof residual, "%.1e", converged->relativeResidual);
        rows.push_back(
            {"solver: converged (flows through every face)", residual, "relative residual", "solver"});
    }
    // The parameter hides the unit text of the same name declared above; inside the lambda the
    // name is the flow, outside it is the unit's label.
    const auto flow = [](double cm3s) { return significantText(cm3s, 3); };
    // Words and keys change with the solver: a converged run has the key iterations, another run
    // the key sweeps, so whoever looks the count up must allow for both. The counter is cast to an
    // integer so that it prints without decimals.
    const std::vector<Row> figures = {
        {"cells of the model", std::to_string(run.summary.cells), "", "cells"},
        {converged ? "iterations" : "sweeps", std::to_string(static_cast<long long>(f.counter)), "",
         converged ? "iterations" : "sweeps"},
        {"flow drawn at the " + std::string(run.map.suctionName), flow(cubicCmPerSecondToCfm(drawn)), "cfm",
         "flow_out_cfm"},
        {"", flow(cubicCmPerSecondToLitresPerSecond(drawn)), "L/s", "flow_out_Ls"},
        {"", flow(drawn), cm3s, "flow_out_cm3s"},
        {converged ? "flow in through the soil (open faces)" : "flow in through the soil (x 1.005)",
         flow(cubicCmPerSecondToCfm(inflow)), "cfm", "flow_in_cfm"},
        {"", flow(cubicCmPerSecondToLitresPerSecond(inflow)), "L/s", "flow_in_Ls"},
        {"", flow(inflow), cm3s, "flow_in_cm3s"},
        {"suction (the highest applied)", figureText(suction, 4), "Pa", "suction_pa"},
        {"", significantText(pascalsToInchesOfWater(suction), 3), "in. w.c.", "suction_inwc"},
        {"efficiency: share of the slab at or below -4 Pa", fixedText(f.efficiency, 1), "%",
         "efficiency_pct"},
        {"area at or below -4 Pa", fixedText(areaBelow, 0), squareUnit("ft"), "area_ft2"},
        {"", significantText(squareFeetToSquareMetres(areaBelow), 3), squareUnit("m"), "area_m2"},
        {"slab area", fixedText(area, 0), squareUnit("ft"), "slab_area_ft2"},
    };
    rows.insert(rows.end(), figures.begin(), figures.end());
    // Added only if the run was given a criterion, which criterionRow relies on.
    if (run.summary.criterionPa) rows.push_back(criterionRow(run.summary));
    // Where the air drawn comes from, on the finest grid: the room's air is conditioned air that
    // the system takes out of the house.
    if (run.summary.fine && !run.summary.fine->grids.empty() && run.summary.fine->grids.back().building) {
        // The tests above run from left to right, so the list of grids is known to have an entry
        // before its last one is taken.
        const FineGridFigures& g = run.summary.fine->grids.back();
        for (const AirSource& source : airSourcesOf(g)) {
            const double in = 0.0 - source.flow_cm3s;  // never -0
            // The source's name becomes the middle of three keys: its flow in cfm, its flow in L/s
            // and its share of the flow drawn.
            const std::string tag = std::string("air_") + source.name;
            rows.push_back({std::string("air from ") + source.text, flow(cubicCmPerSecondToCfm(in)), "cfm",
                            tag + "_cfm"});
            rows.push_back({"", flow(cubicCmPerSecondToLitresPerSecond(in)), "L/s", tag + "_Ls"});
            rows.push_back(
                {"", fixedText(shareOfDrawnPercent(in, g), 1), "% of the flow drawn", tag + "_share_pct"});
        }
    }
    return rows;
}

// Puts the fan's points and the slab's line on the same axes, flow in cfm against suction in Pa.
// The line needs just its slope, since the flow is proportional to the suction and the line passes
// through zero.
FanChart fanChartOf(const FanReportFacts& fan) {
    FanChart chart;
    for (const FanPoint& p : fan.curve.points)
        chart.curve.push_back({cubicCmPerSecondToCfm(p.flowCm3s), p.pressurePa});
    chart.cfmPerPa = cubicCmPerSecondToCfm(fan.slabFlowPerPaCm3s);
    // Without a meeting point the chart's point stays unset, and the curve and the line are drawn
    // alone.
    if (fan.point.meets) chart.point = {{cubicCmPerSecondToCfm(fan.point.flowCm3s), fan.point.suctionPa}};
    return chart;
}

// Draws the curve, the slab's line and the table of the operating point. Where the curves do not
// meet, the chart is still shown, followed by the reason in place of the table.
std::string fanSection(const FanReportFacts& fan, const std::string& idPrefix) {
    std::string html =
        "<section id=\"" + idPrefix + "fan\"><div class=\"keep\"><h2>The fan's operating point</h2>";
    // The file's name comes from the user and is escaped; the sentences around it are fixed HTML.
    html += "<p>Fan curve: " + text(fan.curveFile) +
            ". One fan draws on every pit or mat, so all take the suction where the fan's curve meets the "
            "slab's line (the model's flow is proportional to the suction).</p>";
    // Built before the branch because both outcomes show it, each closing the surrounding block in
    // its own way.
    const std::string chart =
        "<figure class=\"fan-figure\" id=\"" + idPrefix + "fan-figure\">" + fanChartSvg(fanChartOf(fan)) +
        "<figcaption>The fan's curve (suction against flow, from the curve file), the "
        "slab's line (flow = k x suction, k from the run at the case's suction) and the "
        "operating point where they meet.</figcaption></figure>";
    // This path closes the block and the section itself. It returns before the figures at the
    // operating point are read, as they mean nothing when there is no such point.
    if (!fan.point.meets)
        return html + chart +
               "</div><p class=\"verdict\">The fan's curve does not meet the slab's inside the fan's "
               "range: " +
               text(fan.point.why) + "</p></section>\n";
    // Closes the block opened with the heading, which holds heading, text and chart together; the
    // table follows outside it.
    html += chart + "</div>";
    const double flow = -physicalFlowsOf(fan.atPoint).flowOutCm3s;
    // Rounded to single precision once and used for both units, so the pascals and the inches of
    // water come from the same number.
    const float suction = static_cast<float>(fan.point.suctionPa);
    html +=
        rowsTable(idPrefix + "fan-table",
                  {{"operating suction", figureText(suction, 4), "Pa", "fan_suction_pa"},
                   {"", significantText(pascalsToInchesOfWater(suction), 3), "in. w.c.", "fan_suction_inwc"},
                   {"flow", significantText(cubicCmPerSecondToCfm(flow), 3), "cfm", "fan_flow_cfm"},
                   {"", significantText(cubicCmPerSecondToLitresPerSecond(flow), 3), "L/s", "fan_flow_Ls"},
                   {"efficiency there", fixedText(fan.atPoint.efficiency, 1), "%", "fan_efficiency_pct"}});
    return html + "</section>\n";
}

// The subtitle of the map in the report: its figures to the digits that mean something.
std::string reportSubtitle(const FlowSummary& flows) {
    // The result is plain text, not HTML: titlePage escapes it as part of the lead, and the other
    // callers pass it through text themselves. Flows get three significant digits and the
    // efficiency one decimal, as in the results table.
    const double drawn = -physicalFlowsOf(flows).flowOutCm3s;
    return "flow drawn " + significantText(cubicCmPerSecondToCfm(drawn), 3) + " cfm (" +
           significantText(cubicCmPerSecondToLitresPerSecond(drawn), 3) + " L/s), efficiency " +
           fixedText(flows.efficiency, 1) + " %";
}

// Draws the map with the test holes as markers and puts together a caption that names just what
// this map shows. The id is used as given, so a page with several maps must pass different ones.
std::string mapSection(const RunReportFacts& run, const std::string& id) {
    std::vector<MapMarker> markers;
    // The label gives the model's vacuum before the measured one, the order the caption states. A
    // hole named A with 12.3 and 11.8 Pa reads "A: 12.3 / 11.8".
    for (const ProfileHole& h : run.holes)
        markers.push_back(
            {h.xFt, h.yFt, h.name + ": " + figureText(h.modelPa, 3) + " / " + figureText(h.measuredPa, 3)});
    std::string html = "<figure class=\"map-figure\" id=\"" + id + "\">" + mapFigureSvg(run.map, markers);
    // The search from position 0 is a test for a prefix: the words about numbered labels are added
    // when the name of the suction points begins with "pit", and left out for other names.
    html +=
        "<figcaption>Pressure in the layer of cells under the slab, the slab length across and the width "
        "upwards, from the slab edge. The colour runs from pale yellow at 0 Pa to deep purple at the most "
        "negative pressure; the black line outlines the area at or below -4 Pa that the efficiency counts; "
        "the " +
        text(run.map.suctionName) + " are outlined in white" +
        (run.map.suctionName.rfind("pit", 0) == 0 ? " and labelled by number (P1, P2, P3)" : "");
    // A map with a building has pressures relative to the room and more things drawn on it, so the
    // caption says how to read them.
    if (!run.map.building.empty())
        html +=
            "; the pressures are relative to the room, so that the black line bounds the area at or below "
            "-4 Pa relative to the room; the footprint's walls are drawn black, the footings dark grey, the "
            "perimeter gap, the cracks and the openings orange, and the cells outside the model light grey; "
            "the ground beyond the slab lies outside the walls, the distances still from the slab's edge";
    if (!markers.empty()) html += "; the blue dots are the test holes (model / measured vacuum, Pa)";
    // The optional parts begin with a semicolon, so the full stop can be added once here whichever
    // of them were included.
    return html + ".</figcaption></figure>\n";
}

// One figure for each line that pressureProfiles returns, with the holes passed along so that
// those near a line can be drawn on it.
std::string profileSection(const RunReportFacts& run, const std::string& id) {
    const bool pits = run.summary.model == BatchModel::Pit;
    std::string html;
    int n = 0;
    for (const ProfileLine& line : pressureProfiles(run.map, pits, run.holes)) {
        // The first figure keeps the plain id and later ones get a number, for example
        // profile-figure, then profile-figure-2, so ids stay distinct within a section.
        ++n;
        html += "<figure class=\"profile-figure\" id=\"" + id + (n > 1 ? "-" + std::to_string(n) : "") +
                "\"><h3>" + text(line.title) + "</h3>" + profileChartSvg(line) +
                "<figcaption>Pressure of the cells under the slab along the line (Pa" +
                (run.map.building.empty() ? std::string() : ", relative to the room") +
                "), at the distance from the slab edge the map gives; the dashed red line is -4 Pa";
        if (!run.map.building.empty())
            html += "; the dotted lines mark where the line crosses a wall or a footing";
        if (!line.holes.empty())
            html += "; the test holes near the line: the measured vacuum a ring, the model's a blue dot";
        // Ends the caption after its optional parts, which begin with a semicolon.
        html += ".</figcaption></figure>\n";
    }
    return html;
}

// The title page: what the report is, for whom, by whom, and its figures at a glance.
std::string titlePage(const std::string& title, const std::string& lead, const ReportProject& project,
                      const std::vector<Row>& glance) {
    // The title and the lead arrive as plain text and are escaped here; callers must not escape
    // them beforehand.
    std::string html = "<header class=\"title-page\"><h1>" + text(title) + "</h1>\n<p class=\"lead\">" +
                       text(lead) + "</p>\n";
    std::vector<Row> rows;
    // Pointers to the optionals avoid copying them. The order must match the keys in the next
    // array, because the two are paired by position.
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"Client", &project.client},
        {"Address", &project.address},
        {"Date", &project.date},
        {"Prepared by", &project.author},
        {"Note", &project.note}};
    const char* figures[] = {"project_client", "project_address", "project_date", "project_author",
                             "project_note"};
    int i = 0;
    for (const auto& [name, field] : fields) {
        // The dereference is done twice: once through the pointer and once through the optional,
        // after the test that it holds a value.
        if (*field) rows.push_back({name, **field, "", figures[i]});
        // Counts skipped fields too, so the keys stay paired with their names: with no client
        // given, the address still takes the second key, project_address.
        ++i;
    }
    // With no project fields given, the heading and the table are both left out. The table has two
    // columns and no header row, unlike the tables from rowsTable.
    if (!rows.empty()) {
        ReportTable table;
        table.id = "project-table";
        for (const Row& row : rows) table.rows.push_back({cellOf(row.quantity), {row.value, row.figure, ""}});
        html += "<h2>Project</h2>" + reportTableHtml(table);
    }
    if (!glance.empty()) html += "<h2>At a glance</h2>" + rowsTable("glance-table", glance);
    return html + "</header>\n";
}

// The system as installed: the fan's point, the riser's loss and each pit's suction, flow and pipe.
std::string installedSection(const InstalledPoint& p, bool mats, const std::string& idPrefix) {
    // Gives two rows for one pressure, in pascals and in inches of water. The key goes to the
    // pascals alone, so that it marks one cell.
    const auto pressure = [](const std::string& name, double pa, const std::string& key) {
        return std::vector<Row>{{name, figureText(static_cast<float>(pa), 4), "Pa", key},
                                {"", significantText(pascalsToInchesOfWater(pa), 3), "in. w.c.", ""}};
    };
    // The flow counterpart, in cfm and L/s. The flows of an installed point are used without
    // turning the sign, unlike those taken from a FlowSummary.
    const auto flow = [](const std::string& name, double cm3s, const std::string& key) {
        return std::vector<Row>{{name, significantText(cubicCmPerSecondToCfm(cm3s), 3), "cfm", key},
                                {"", significantText(cubicCmPerSecondToLitresPerSecond(cm3s), 3), "L/s", ""}};
    };
    std::vector<Row> rows;
    // Appends the pair of rows from either lambda, so the sequence of calls below is the order of
    // the table.
    const auto add = [&rows](const std::vector<Row>& more) {
        rows.insert(rows.end(), more.begin(), more.end());
    };
    add(pressure("fan: suction at its inlet", p.fanSuctionPa, "fan_suction_pa"));
    add(flow("fan: flow drawn", p.fanFlowCm3s, "fan_flow_cfm"));
    add(pressure("riser: pressure loss", p.riserLossPa, "riser_loss_pa"));
    // The suctions set the length, and the flows and pipe losses are read at the same index, so
    // the three lists must be equally long.
    for (std::size_t i = 0; i < p.suctionPa.size(); ++i) {
        // Pits are numbered from 1 while the index starts at 0. The mats act as one, so their
        // entry has no number. These rows have empty keys, which avoids the same key appearing
        // once per pit.
        const std::string name = mats ? std::string("mats") : "pit " + std::to_string(i + 1);
        add(pressure(name + ": suction", p.suctionPa[i], ""));
        add(flow(name + ": flow drawn", p.flowCm3s[i], ""));
        add(pressure(name + ": its pipe's loss", p.branchLossPa[i], ""));
    }
    std::string html = "<section id=\"" + idPrefix + "installed\"><h2>The system as installed</h2>";
    // The warning stands before the table and does not replace it: the figures are still listed.
    if (!p.withinFanRange)
        html += "<p class=\"verdict\">The operating point lies beyond the fan's curve.</p>";
    return html + rowsTable(idPrefix + "installed-table", rows) + "</section>\n";
}

// The short list for the title page. If the fan's curve meets the slab's line, both the flows and
// the suction are taken at that point; otherwise both come from the run itself. The two choices
// use the same condition and must change together, or the page would pair one state's flow with
// another's suction.
std::vector<Row> glanceRows(const RunReportFacts& run) {
    const FlowSummary& flows = run.fan && run.fan->point.meets ? run.fan->atPoint : run.summary.flows;
    const double drawn = -physicalFlowsOf(flows).flowOutCm3s;
    const double suction =
        run.fan && run.fan->point.meets ? run.fan->point.suctionPa : caseSuction(run.inputs);
    // The keys are left empty, since the same figures carry theirs in the results table or the
    // fan's table. A criterion row goes in at index 1, directly after the efficiency at -4 Pa.
    std::vector<Row> rows = {
        {"efficiency: share of the slab at or below -4 Pa", fixedText(flows.efficiency, 1), "%", ""},
        {"flow drawn", significantText(cubicCmPerSecondToCfm(drawn), 3), "cfm", ""},
        {"", significantText(cubicCmPerSecondToLitresPerSecond(drawn), 3), "L/s", ""},
        {run.fan && run.fan->point.meets ? "suction at the fan's operating point" : "suction",
         figureText(suction, 4), "Pa", ""},
        {"", significantText(pascalsToInchesOfWater(suction), 3), "in. w.c.", ""}};
    // The run's own criterion; at a fan's point the efficiency is the fan run's.
    if (run.summary.criterionPa && !(run.fan && run.fan->point.meets))
        rows.insert(rows.begin() + 1, criterionRow(run.summary));
    return rows;
}

// Lists the test as measured, then the trial run, then what was fitted. The last parts depend on
// the optionals of the calibration, so the table grows with what the fit could find.
std::string calibrationInputs(const Calibration& c) {
    const FieldTest& t = c.test;
    std::vector<Row> rows{
        {"test file", c.testFile, "", "test_file"},
        {"test point", t.pointName, "", "test_point"},
        {"x (along the length)", plainNumber(static_cast<float>(t.xFt)), "ft", "test_x_ft"},
        {"y (across the width)", plainNumber(static_cast<float>(t.yFt)), "ft", "test_y_ft"},
        {"radius", plainNumber(static_cast<float>(t.radiusCm)), "cm", "test_radius_cm"},
        {"applied vacuum", figureText(t.vacuumPa, 4), "Pa", "test_vacuum_pa"},
        {"", significantText(pascalsToInchesOfWater(t.vacuumPa), 3), "in. w.c.", "test_vacuum_inwc"},
    };
    // Both branches write a row with the key measured_flow_cfm, so a lookup finds either the flow
    // or the words "not measured".
    if (t.flowCm3s) {
        rows.push_back({"measured flow", significantText(cubicCmPerSecondToCfm(*t.flowCm3s), 3), "cfm",
                        "measured_flow_cfm"});
        rows.push_back({"", significantText(cubicCmPerSecondToLitresPerSecond(*t.flowCm3s), 3), "L/s",
                        "measured_flow_Ls"});
    } else {
        rows.push_back({"measured flow", "not measured", "", "measured_flow_cfm"});
    }
    // The trial run is listed beside the measured flow because the pair shows how far the first
    // guess was from the test.
    rows.push_back({"trial permeability", permeabilityText(c.trialPermeability), squareUnit("cm"),
                    "trial_permeability_cm2"});
    rows.push_back({"flow drawn at the trial permeability",
                    significantText(cubicCmPerSecondToCfm(-physicalFlowsOf(c.trialRun.flows).flowOutCm3s), 3),
                    "cfm", "trial_flow_cfm"});
    // The confirming run's figures are tied to a fitted permeability and are left out without one.
    if (c.fittedPermeability) {
        rows.push_back({"fitted permeability", permeabilityText(*c.fittedPermeability), squareUnit("cm"),
                        "fitted_permeability_cm2"});
        rows.push_back(
            {"flow of the confirming run",
             significantText(cubicCmPerSecondToCfm(-physicalFlowsOf(c.confirmingRun.flows).flowOutCm3s), 3),
             "cfm", "confirming_flow_cfm"});
        rows.push_back({"confirming flow against the measured", fixedText(c.confirmingFlowDifferencePct, 1),
                        "%", "confirming_flow_difference_pct"});
    }
    // A fit of several inputs at once adds these rows to the ones above and does not replace them.
    if (c.fit) {
        // Each input fitted with its uncertainty (one standard deviation), then how the pairs correlate.
        const std::vector<FittedInput>& inputs = c.fit->inputs;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // The keys use the position, as in fit_0_value, because the place is free text and
            // unsuited to a key.
            const std::string tag = "fit_" + std::to_string(i) + "_";
            rows.push_back(
                {"fitted " + inputs[i].place, figureText(inputs[i].value, 5), inputs[i].unit, tag + "value"});
            // The uncertainty is stored as a fraction and shown as a percentage with two digits:
            // 0.25 gives "+- 25" with the unit %. If it could not be determined, the cell says
            // unknown and the unit is dropped.
            rows.push_back(
                {"",
                 inputs[i].relativeSigma ? "+- " + figureText(*inputs[i].relativeSigma * 100, 2) : "unknown",
                 inputs[i].relativeSigma ? "%" : "", tag + "relative_sigma"});
        }
        // The inner loop starts after the outer index, so a pair is listed once and an input is
        // not paired with itself: three inputs give 0_1, 0_2 and 1_2. The correlation matrix must
        // have a row and a column for each input.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            for (std::size_t j = i + 1; j < inputs.size(); ++j)
                rows.push_back({"correlation of " + inputs[i].place + " and " + inputs[j].place,
                                figureText(c.fit->correlation[i][j], 3), "",
                                "fit_correlation_" + std::to_string(i) + "_" + std::to_string(j)});
        rows.push_back({"runs of the converged solver", std::to_string(c.fit->evaluations), "", "fit_runs"});
    }
    return rowsTable("calibration-table", rows);
}

// One row per test hole, comparing the model with the measurement.
std::string holesTable(const Calibration& c) {
    ReportTable table;
    table.id = "holes-table";
    table.sortable = true;
    // The headings are matched to the cells by position alone, so a column added here needs a cell
    // at the same place in the loop below.
    table.header = {"hole",
                    "x (ft)",
                    "y (ft)",
                    "cell (row, column)",
                    "model vacuum (Pa)",
                    "measured vacuum (Pa)",
                    "difference (Pa)",
                    "ratio"};
    for (const HoleComparison& h : c.holes) {
        // The hole's name is part of its keys, so two holes with the same name would get the same
        // keys.
        const std::string tag = "hole_" + h.name + "_";
        // The ratio is optional; without one a dash is shown, still under the hole's ratio key.
        // The coordinates have no key.
        table.rows.push_back({cellOf(h.name), figureCell(plainNumber(static_cast<float>(h.xFt)), ""),
                              figureCell(plainNumber(static_cast<float>(h.yFt)), ""),
                              cellOf(std::to_string(h.row) + ", " + std::to_string(h.column)),
                              figureCell(significantText(h.modelPa, 3), tag + "model_pa"),
                              figureCell(figureText(h.measuredPa, 4), tag + "measured_pa"),
                              figureCell(significantText(h.differencePa, 2), tag + "difference_pa"),
                              figureCell(h.ratio ? figureText(*h.ratio, 3) : "-", tag + "ratio")});
    }
    return reportTableHtml(table);
}

// The two paths do different jobs: the first is where the page is written, the second is the name
// that decides the format. A report can so be written under a temporary name and still become the
// PDF its final name asks for.
bool writePage(const std::filesystem::path& file, const std::filesystem::path& named,
               const std::string& title, const std::string& body, bool sortable, std::string& problem) {
    const std::string page = reportPageHtml(title, body, sortable);
    // With an empty second path, the file's own name decides. The same HTML page is the source of
    // both formats.
    if (isPdfReport(named.empty() ? file : named)) return writeReportPdf(file, page, problem);
    return writeTextFile(file, page, problem);
}

}  // namespace

// The body of one run without a title page: inputs, results, the fan and the installed system if
// there are any, then the map and the profiles. The prefix goes before each section, table and
// figure id; two runs on one page need different prefixes or their ids would clash.
std::string runReportSections(const RunReportFacts& run, const std::string& idPrefix) {
    std::string html = "<section id=\"" + idPrefix + "inputs\"><h2>Inputs</h2>" +
                       rowsTable(idPrefix + "inputs-table", inputRows(run.inputs)) + "</section>\n";
    html += "<section id=\"" + idPrefix + "results\"><h2>Results</h2>" +
            rowsTable(idPrefix + "results-table", resultRows(run)) + "</section>\n";
    // Both parts are optional and independent of each other, so a report may have one, both or
    // neither.
    if (run.fan) html += fanSection(*run.fan, idPrefix);
    if (run.installed)
        html += installedSection(*run.installed, run.inputs.value("model", "pit") == "mat", idPrefix);
    html += "<section id=\"" + idPrefix + "map\"><div class=\"keep\"><h2>Pressure map</h2>" +
            mapSection(run, idPrefix + "map-figure") + "</div></section>\n";
    html += "<section id=\"" + idPrefix + "profiles\"><h2>Pressure profiles</h2>" +
            profileSection(run, idPrefix + "profile-figure") + "</section>\n";
    return html;
}

bool writeRunReport(const std::filesystem::path& file, const RunReportFacts& run, std::string& problem,
                    const std::filesystem::path& named) {
    // The title is left unescaped because titlePage escapes it for the heading.
    const std::string title = "Design report: " + run.caseName;
    const std::string lead =
        "Sub-slab depressurization, " +
        std::string(run.summary.model == BatchModel::Pit ? "suction-pit" : "drainage-mat") +
        " model: " + reportSubtitle(run.summary.flows) + ".";
    // The title page comes first and the sections are added to it with no id prefix, as the page
    // holds a single run. The false passed at the end tells the page that it has no sortable
    // table.
    std::string body = titlePage(title, lead, run.project, glanceRows(run));
    body += runReportSections(run);
    return writePage(file, named, title, body, false, problem);
}

// The page runs from the test and its fit, through the comparison at the holes, to a full report
// of the calibrated run and, if one is given, of the design at the fitted permeability.
bool writeCalibrationReport(const std::filesystem::path& file, const Calibration& c, std::string& problem,
                            const std::optional<RunReportFacts>& design, const ReportProject& project,
                            const std::filesystem::path& named) {
    const std::string title = "Calibration report: " + c.testFile;
    std::string lead = "Pressure field extension test, the test point modelled as a pit on the slab";
    // The order of the tests matters: a fit of several inputs is named first even if a fitted
    // permeability is also present, and the last text is left for a test with neither.
    lead += c.fit ? "; the inputs below fitted at once to the flow and the holes."
            : c.fittedPermeability
                ? "; the soil permeability fitted to the measured flow."
                : "; no flow was measured, so the permeability is not fitted: only the test "
                  "holes are compared.";
    // The permeability leads if it was fitted, then the difference at the holes, then the design's
    // own figures.
    std::vector<Row> glance;
    if (c.fittedPermeability)
        glance.push_back(
            {"fitted soil permeability", permeabilityText(*c.fittedPermeability), squareUnit("cm"), ""});
    glance.push_back(
        {"test holes: root-mean-square difference", significantText(c.rmsDifferencePa, 3), "Pa", ""});
    if (design) {
        // The design's rows are taken over with a prefix on the named ones. Rows with an empty
        // quantity keep it empty, as they still stand for the row above in another unit.
        const std::vector<Row> designRows = glanceRows(*design);
        for (const Row& row : designRows)
            glance.push_back(
                {row.quantity.empty() ? "" : "the design: " + row.quantity, row.value, row.unit, ""});
    }
    std::string body = titlePage(title, lead, project, glance);
    body +=
        "<section id=\"calibration\"><h2>The test and the fit</h2>" + calibrationInputs(c) + "</section>\n";
    body += "<section id=\"comparison\"><h2>Test holes: model against the building</h2>" + holesTable(c);
    // A table of one row, so that the figure gets its own key apart from the sortable table of
    // holes.
    body += rowsTable("rms-table", {{"root-mean-square difference", significantText(c.rmsDifferencePa, 3),
                                     "Pa", "rms_difference_pa"}});
    body += "<p class=\"verdict\" id=\"verdict\">" + text(c.verdict) + "</p></section>\n";
    // The calibration is recast as an ordinary run, so that the shared sections can show it. No
    // fan or installed system is set here.
    RunReportFacts run;
    run.caseName = "test point " + c.test.pointName;
    run.inputs = c.calibratedCase;
    run.summary = c.confirmingRun;
    run.map = c.map;
    // The measured vacuum comes before the model's in this list. Both are plain numbers, so
    // swapping them would compile and would exchange the two in the map's labels and the profiles.
    for (const HoleComparison& h : c.holes)
        run.holes.push_back({h.xFt, h.yFt, h.name, h.measuredPa, h.modelPa});
    // The calibrated run uses the ids without a prefix.
    body +=
        "<section class=\"part\" id=\"calibrated-run\"><h2 class=\"part\">The calibrated run: the test "
        "point at the fitted permeability</h2></section>\n" +
        runReportSections(run);
    // The design follows with the prefix "design-", so its results section becomes design-results
    // beside the calibrated run's results.
    if (design) {
        body +=
            "<section class=\"part\" id=\"design\"><h2 class=\"part\">The design at the fitted "
            "permeability: " +
            text(design->caseName) + "</h2><p>" + text(reportSubtitle(design->summary.flows)) +
            ".</p></section>\n" + runReportSections(*design, "design-");
    }
    // True because the table of holes can be sorted.
    return writePage(file, named, title, body, true, problem);
}

// Turns the path of a varied input into a column heading. "slab.length_ft" gives "Slab length
// (ft)", "pits[0].x_ft" gives "Pit 1: x (ft)" and "pits[*].suction_pa" gives "Suction of every pit
// (Pa)". A path that is not recognised is returned unchanged, so a new input still gets a heading.
std::string studyInputHeading(const std::string& input) {
    struct Field {
        const char* name;
        const char* words;
        const char* unit;
    };
    // Fields of a single pit or mat, in lower case because they usually follow the entry's name.
    static const Field kEntryFields[] = {{"x_ft", "x", "ft"},
                                         {"y_ft", "y", "ft"},
                                         {"suction_pa", "suction", "Pa"},
                                         {"length_ft", "length", "ft"},
                                         {"distance_ft", "distance from the slab edge", "ft"},
                                         {"orientation", "orientation", ""}};
    // Paths matched whole. The suction_pa here is the one shared by the mats; a pit's own suction
    // has an entry in front and is found in the other table.
    static const Field kCaseFields[] = {{"slab.length_ft", "Slab length", "ft"},
                                        {"slab.width_ft", "Slab width", "ft"},
                                        {"soil.permeability_cm2", "Soil permeability", "cm\u00b2"},
                                        {"pit_radius_cm", "Pit radius", "cm"},
                                        {"suction_pa", "Suction at the mats", "Pa"},
                                        {"mat_width_cm", "Mat width", "cm"},
                                        {"solver", "Solver", ""},
                                        {"note", "Note", ""}};
    // Fields without a unit keep their words alone instead of getting empty brackets.
    const auto withUnit = [](std::string words, const char* unit) {
        return *unit ? words + " (" + unit + ")" : words;
    };
    for (const Field& field : kCaseFields)
        if (input == field.name) return withUnit(field.words, field.unit);
    // Three captures: the list, an index or a star, and the field. Being static, the expression is
    // compiled on the first call and reused for later columns.
    static const std::regex kEntry(R"(^(pits|mats)\[(\*|[0-9]+)\]\.([a-z_]+)$)");
    std::smatch match;
    if (!std::regex_match(input, match, kEntry)) return input;
    const std::string kind = match[1].str() == "pits" ? "pit" : "mat";
    for (const Field& field : kEntryFields) {
        // The captured field is compared whole, so length_ft does not match a longer name that
        // contains it.
        if (match[3].str() != field.name) continue;
        if (match[2].str() == "*") {
            std::string words = field.words;
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char can hold.
            words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
            if (words == "X" || words == "Y") words = field.words;  // the axes keep their letters
            return withUnit(words + " of every " + kind, field.unit);
        }
        // Paths count from 0 and the report from 1, so pits[2] is headed Pit 3, in line with the
        // inputs table.
        const std::string number = std::to_string(std::stoll(match[2].str()) + 1);
        std::string name = kind;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return withUnit(name + " " + number + ": " + field.words, field.unit);
    }
    // Reached when the path has the right form but its field is not in the table.
    return input;
}

namespace {

// Joins words as in a sentence: "a", "a and b", "a, b and c". The test for the first item comes
// before the one for the last, so a single item gets no "and"; an empty list gives an empty
// string.
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// Numbers are read in single precision and written in full, unlike jsonText, which shortens
// fractions to four digits; the rest falls back to jsonText.
std::string caseFigure(const CaseJson& value) {
    return value.is_number() ? plainNumber(value.get<float>()) : jsonText(value);
}

}  // namespace

// One line that tells the cases of a study apart, by the places and suctions of the pits or by the
// kinds of the mats. It returns plain text, which the callers escape.
std::string caseDescription(const CaseJson& c) {
    if (!c.is_object()) return "";
    if (c.value("model", "pit") == "pit") {
        const CaseJson pits = c.value("pits", CaseJson::array());
        std::vector<std::string> xs, places, suctions;
        // Stays true as long as the pits share one y. Then the x values are enough: "pits at 16
        // and 48 ft, 250 Pa". Otherwise full places are listed: "pits at (16, 12) and (48, 20) ft,
        // 250 Pa". A single pit is compared with itself, so it is described by its x alone.
        bool oneY = true;
        for (const CaseJson& p : pits) {
            xs.push_back(caseFigure(p.value("x_ft", CaseJson())));
            places.push_back("(" + xs.back() + ", " + caseFigure(p.value("y_ft", CaseJson())) + ")");
            oneY = oneY && p.value("y_ft", CaseJson()) == pits[0].value("y_ft", CaseJson());
            // Suctions are listed once each, in the order they first appear, so they do not pair
            // up with the places: 250, 300 and 250 Pa give "250 and 300 Pa". They are compared as
            // text, that is, as the reader would see them.
            const std::string suction = caseFigure(p.value("suction_pa", CaseJson()));
            if (std::find(suctions.begin(), suctions.end(), suction) == suctions.end())
                suctions.push_back(suction);
        }
        return std::string(pits.size() == 1 ? "pit at " : "pits at ") + listed(oneY ? xs : places) + " ft, " +
               listed(suctions) + " Pa";
    }
    const CaseJson mats = c.value("mats", CaseJson::array());
    std::vector<std::string> kinds;
    // The orientations are not reduced to distinct ones, so their number agrees with the count of
    // mats in front.
    for (const CaseJson& m : mats) kinds.push_back(caseFigure(m.value("orientation", CaseJson())));
    return std::string(mats.size() == 1 ? "one mat" : std::to_string(mats.size()) + " mats") + " (" +
           listed(kinds) + "), " + caseFigure(c.value("suction_pa", CaseJson())) + " Pa";
}

// Picks the cases that get their own section: the most efficient ones, up to the count, plus the
// one that reaches the target with the least suction. The result can therefore be one longer than
// the count.
std::vector<long long> studyCasesToShow(const CaseJson& table, const std::optional<OptionNumber>& target,
                                        std::size_t count) {
    // Efficiency first and case number second. Rows that did not finish are left out, as their
    // figures could not be ranked.
    std::vector<std::pair<double, long long>> done;
    for (const CaseJson& row : table.value("rows", CaseJson::array()))
        if (row.value("status", "") == "done")
            done.push_back({numberAt(row, "efficiency_pct"), row["case"].get<long long>()});
    // The sort is stable and compares the efficiency alone, so cases that tie keep the order of
    // the table.
    std::stable_sort(done.begin(), done.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<long long> cases;
    for (std::size_t i = 0; i < done.size() && i < count; ++i) cases.push_back(done[i].second);
    // The choice of the target case is taken from the study's summary and not worked out again, so
    // the report and the summary name the same case.
    const CaseJson summary = CaseJson::parse(studySummaryJson(table, target));
    if (target && summary.contains("targetCase") && summary["targetCase"].is_number()) {
        const long long least = summary["targetCase"].get<long long>();
        // Added at the end, and only if it is not already among the best, so no case is shown
        // twice.
        if (std::find(cases.begin(), cases.end(), least) == cases.end()) cases.push_back(least);
    }
    return cases;
}

// Writes the title page, the table of all rows, and then a section with map and profiles for the
// cases in study.shown. The highest efficiency and the least suction are found once at the top and
// used for the lead, the marks and the headings alike.
bool writeStudyReport(const std::filesystem::path& file, const StudyReportFacts& study, std::string& problem,
                      const std::filesystem::path& named) {
    const CaseJson& t = study.table;
    const std::string title = "Study report: " + study.studyFile;
    const CaseJson summary = CaseJson::parse(studySummaryJson(t, study.target));
    // The summary gives no number when there is no such case; -1 then stands for none and matches
    // no row, and the lead tests for a number above 0.
    const long long best = summary.value("bestEfficiencyCase", CaseJson()).is_number()
                               ? summary["bestEfficiencyCase"].get<long long>()
                               : -1;
    const long long least =
        summary.value("targetCase", CaseJson()).is_number() ? summary["targetCase"].get<long long>() : -1;
    // Counts the rows of the table, including those that did not finish.
    std::string lead = std::to_string(t.value("rows", CaseJson::array()).size()) + " cases" +
                       (isComplete(t) ? "" : " (incomplete: some cases did not run)") + ".";
    std::vector<Row> glance;
    for (const auto& [number, run] : study.shown) {
        // The title page lists just the two outstanding cases, and only if they are among those
        // shown.
        if (number != best && number != least) continue;
        // A case that is both is called the one with the highest efficiency, here and in its
        // heading further down; the table shows both marks.
        const std::string which = number == best ? "highest efficiency" : "least suction to the target";
        glance.push_back(
            {"case " + std::to_string(number) + " (" + which + "): " + caseDescription(run.inputs),
             fixedText(run.summary.flows.efficiency, 1), "% efficiency", ""});
    }
    if (best > 0) lead += " Highest efficiency: case " + std::to_string(best) + ".";
    // The target is quoted as the user typed it, not as a number formatted again.
    if (study.target) {
        lead += " Target " + study.target->text + " %: ";
        lead += least > 0 ? "reached with the least suction by case " + std::to_string(least) + "."
                          : "reached by no case.";
    }
    lead += " The best cases are marked; click a column's heading to sort the table by it.";
    std::string body = titlePage(title, lead, study.project, glance);

    ReportTable table;
    table.id = "study-table";
    table.sortable = true;
    // The varied inputs, in the table's order. The headings and the cells of each row both follow
    // this list, which keeps them aligned.
    std::vector<std::string> inputs;
    for (const CaseJson& input : t.value("inputs", CaseJson::array()))
        inputs.push_back(input.get<std::string>());
    table.header = {"Case"};
    for (const std::string& input : inputs) table.header.push_back(studyInputHeading(input));
    // The figures a study can have, as key and heading, in the order of the columns. Which of them
    // appear is decided below.
    const std::vector<std::pair<std::string, std::string>> columns{
        {"efficiency_pct", "Efficiency (%)"},
        {"area_ft2", "Area at or below -4 Pa (" + squareUnit("ft") + ")"},
        {"flow_out_cfm", "Flow drawn (cfm)"},
        {"flow_out_Ls", "Flow drawn (L/s)"},
        {"suction_applied_pa", "Suction (Pa)"},
        {"suction_applied_inwc", "Suction (in. w.c.)"},
        {"fan_suction_pa", "Fan's suction (Pa)"},
        {"fan_flow_cfm", "Fan's flow (cfm)"},
        {"fan_efficiency_pct", "Efficiency at the fan's point (%)"},
        {"sweeps", "Sweeps"},
        {"iterations", "Iterations"}};
    std::vector<std::pair<std::string, std::string>> shown;
    const CaseJson rows = t.value("rows", CaseJson::array());
    for (const auto& column : columns) {
        // A column is kept if at least one row has a value in it. A study without a fan so has no
        // fan columns, and a mix of solvers shows both sweeps and iterations.
        const bool any = std::any_of(rows.begin(), rows.end(), [&](const CaseJson& row) {
            return row.contains(column.first) && !row[column.first].is_null();
        });
        if (any) shown.push_back(column);
    }
    for (const auto& column : shown) table.header.push_back(column.second);
    // Status comes last, and the row's status cell is likewise pushed after the others.
    table.header.push_back("Status");
    for (const CaseJson& row : rows) {
        const long long number = row["case"].get<long long>();
        // The marks are added to the text while the third member keeps the bare number, so sorting
        // by case is not disturbed. A case that is both reads "12 (best) (target)".
        std::vector<ReportCell> cells{{std::to_string(number) + (number == best ? " (best)" : "") +
                                           (number == least ? " (target)" : ""),
                                       "", std::to_string(number)}};
        for (const std::string& input : inputs) {
            const CaseJson value = row["inputs"].value(input, CaseJson());
            // Varied numbers are shown in full, not shortened to four digits, because close values
            // would otherwise look the same in two rows.
            cells.push_back(value.is_number() ? figureCell(value.dump(), "") : cellOf(jsonText(value)));
        }
        for (const auto& column : shown) {
            const CaseJson value = row.value(column.first, CaseJson());
            if (value.is_number()) {
                // The format depends on the column's key: one decimal for percentages, three
                // significant digits for flows, whole ft² for the area and four digits for the
                // rest.
                const double v = value.get<double>();
                // The table keeps the model's sign of the flow out; the report shows the flow drawn.
                const bool drawn = column.first.rfind("flow_out", 0) == 0;
                // Matched by a part of the key, so a new percentage column is formatted correctly
                // if its key contains _pct.
                const bool percent = column.first.find("_pct") != std::string::npos;
                // Counts get up to 12 digits, so that a large number of sweeps is not rounded.
                const bool count = column.first == "sweeps" || column.first == "iterations";
                const std::string shownValue = percent ? fixedText(v, 1)
                                               : count ? figureText(v, 12)
                                               : column.first.find("flow") != std::string::npos
                                                   ? significantText(drawn ? -v : v, 3)
                                               : column.first == "area_ft2" ? fixedText(v, 0)
                                                                            : figureText(v, 4);
                // Nine digits are kept for sorting, with the sign turned as in the text: a
                // flow_out_cfm of -85.27 is shown as 85.3 and sorted as 85.27, so rows that look
                // equal can still be put in order.
                cells.push_back({shownValue, "", figureText(drawn ? -v : v, 9)});
            } else {
                // A figure this row lacks is null and gives an empty cell, which keeps the later
                // columns in place.
                cells.push_back(cellOf(jsonText(value)));
            }
        }
        const std::string status = row.value("status", "");
        // The reason may be missing or null, so its kind is tested before it is read; with one,
        // the cell reads as the status, a colon and the reason.
        const std::string reason =
            row.value("reason", CaseJson()).is_string() ? row["reason"].get<std::string>() : "";
        cells.push_back(cellOf(reason.empty() ? status : status + ": " + reason));
        table.rows.push_back(cells);
        // One flag per row, pushed together with it, since the two lists are matched by position.
        table.marked.push_back(number == best || number == least);
    }
    body += "<section id=\"cases\"><h2>The cases</h2>" + reportTableHtml(table) + "</section>\n";
    // A section for each case chosen to be shown, in the order given, with the fan and the
    // installed system where the run has them.
    for (const auto& [number, run] : study.shown) {
        const std::string why = number == best    ? " (highest efficiency)"
                                : number == least ? " (least suction to the target)"
                                                  : "";
        // The case number goes into the ids of the section, the map, the fan and the profiles,
        // which keeps them distinct across the cases of one page.
        const std::string id = std::to_string(number);
        // The heading, the figures and the map stay together on a printed page.
        body += "<section class=\"best-case\" id=\"case-" + id + "\"><div class=\"keep\"><h2>Case " + id +
                ": " + text(caseDescription(run.inputs) + why) + "</h2><p>" +
                text(reportSubtitle(run.summary.flows)) + ".</p>" + mapSection(run, "map-case-" + id) +
                "</div>";
        if (run.fan) body += fanSection(*run.fan, "case-" + id + "-");
        if (run.installed)
            body += installedSection(*run.installed, run.inputs.value("model", "pit") == "mat",
                                     "case-" + id + "-");
        // The profiles stand outside the block that is kept together, and their last figure is
        // followed by the end of the case's section.
        body += profileSection(run, "profile-case-" + id) + "</section>\n";
    }
    // True because the table of cases can be sorted, as the lead tells the reader.
    return writePage(file, named, title, body, true, problem);
}

}  // namespace radon
