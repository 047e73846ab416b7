/*
 * Turns the figures of a fine-grid run into the summary a person reads and the JSON a program
 * reads. Both forms take their headline figures from the first grid held, then add the sources of
 * the air when the run has a building, and the refinement when both extrapolated results are
 * present. The two share one list of sources and one rule for shares, so they cannot disagree on
 * either. Flows are held negative when air is drawn in; the text turns them positive, while the
 * JSON turns only the sources' flows in this code.
 */
#include "batch/fine_summary.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "batch/flow_units.h"
#include "batch/run_summary.h"
#include "batch/summary_numbers.h"

namespace radon {

namespace {

// Text longer than 47 characters is cut there, because snprintf keeps the last byte of the buffer
// for the terminating null.
std::string fixed(double value, int decimals) {
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    return text.data();
}

const char* heldName(BatchModel model) {
    return model == BatchModel::Pit ? "pits" : "mats";
}

// "+- 0.12 % from the grid (zero cell, order 2.05 observed)"
std::string shareText(const Refined& r) {
    return "+- " + fixed(100 * r.gridShare, 2) + " % from the grid (at a zero cell, order " +
           fixed(r.order, 2) + (r.observed ? " observed)" : " assumed)");
}

// The flow out is negative under suction, so it is negated to read as air drawn: -250 prints as
// 250.000.
std::string gridLine(const FineGridFigures& g) {
    return "  cell " + fourDigits(g.cell_cm) + " cm: " + std::to_string(g.cells.nx) + " x " +
           std::to_string(g.cells.ny) + " x " + std::to_string(g.cells.nz()) + " cells, " +
           std::to_string(g.iterations) + " iterations, flow drawn " + fixed(-g.flowOut_cm3s, 3) +
           " cm3/s, efficiency " + fixed(g.efficiency, 3) + " %\n";
}

std::string refinedJson(const Refined& r) {
    return "{\"extrapolated\":" + jsonNumber(r.value) +
           ",\"gridSharePercent\":" + jsonNumber(100 * r.gridShare) + ",\"order\":" + jsonNumber(r.order) +
           ",\"orderObserved\":" + (r.observed ? "true" : "false") + "}";
}

// The lines of where the air comes from: each source in cm3/s, L/s and cfm and its share.
std::string sourcesText(const FineGridFigures& g) {
    std::string text;
    for (const AirSource& source : airSourcesOf(g)) {
        // Subtracting from 0.0 gives plain zero for a source without flow, where a unary minus
        // would give -0 and print a stray sign.
        const double in = 0.0 - source.flow_cm3s;  // never -0
        // Only the first line carries the label; the others start with 13 spaces, the label's
        // width, so that the sources line up.
        text += std::string(text.empty() ? "air from     " : "             ") + source.text + ": " +
                fixed(in, 3) + " cm3/s (" + fixed(cubicCmPerSecondToLitresPerSecond(in), 4) + " L/s, " +
                fixed(cubicCmPerSecondToCfm(in), 4) + " cfm), " + fixed(shareOfDrawnPercent(in, g), 2) +
                " % of the flow drawn\n";
    }
    return text;
}

std::string sourcesJson(const FineGridFigures& g) {
    // The leading comma belongs to this piece, so a run without a building can leave it out and
    // the object stays well formed.
    std::string json = ",\"sources\":{";
    bool first = true;
    for (const AirSource& source : airSourcesOf(g)) {
        const double in = 0.0 - source.flow_cm3s;  // never -0
        json += std::string(first ? "" : ",") + "\"" + source.name + "\":{\"flow_cm3s\":" + jsonNumber(in) +
                ",\"flow_lps\":" + jsonNumber(cubicCmPerSecondToLitresPerSecond(in)) +
                ",\"flow_cfm\":" + jsonNumber(cubicCmPerSecondToCfm(in)) +
                ",\"share_of_drawn_percent\":" + jsonNumber(shareOfDrawnPercent(in, g)) + "}";
        first = false;
    }
    return json + "}";
}

}  // namespace

std::string fineSummaryText(const RunSummary& s) {
    // The fine summary must be set and hold at least one grid, since neither is checked before
    // use.
    const FineSummary& fine = *s.fine;
    const FineGridFigures& g = fine.grids.front();
    std::string text =
        std::string("solver       converged on the fine grid") + (g.converged ? "" : " (NOT reached)") +
        ", relative residual " + residualText(g.relativeResidual) + "\n" + "grid         " +
        fourDigits(g.cell_cm) + " cm cells (" + fourDigits(g.cells.dx) + " x " + fourDigits(g.cells.dy) +
        " cm, " + std::to_string(g.cells.nz()) + " layers): " + std::to_string(g.cells.nx) + " x " +
        std::to_string(g.cells.ny) + " x " + std::to_string(g.cells.nz()) + "\n" + "cells        " +
        std::to_string(s.cells) + "\n" + "iterations   " + std::to_string(g.iterations) + "\n" +
        "flow in      " + drawnFlowText(g.flowIn_cm3s, "in through the open faces") + "\n" + "flow out     " +
        drawnFlowText(g.flowOut_cm3s, std::string("into the ") + heldName(s.model)) + "\n" + "efficiency   " +
        fixed(g.efficiency, 3) + " %\n";
    if (g.building) text += sourcesText(g);
    // Without both extrapolated results the text ends here, so the dereferences below are reached
    // only when each is set.
    if (!fine.flow || !fine.efficiency) return text;
    text += "refined on " + std::to_string(fine.grids.size()) + " grids:\n";
    for (const FineGridFigures& each : fine.grids) text += gridLine(each);
    const Refined& flow = *fine.flow;
    // With a value of -1234.56 this reads 1234.6 cm3/s, 1.235 L/s and 2.62 cfm.
    text += "flow out     " + fixed(-flow.value, 1) + " cm3/s drawn (" +
            fixed(cubicCmPerSecondToLitresPerSecond(-flow.value), 3) + " L/s, " +
            fixed(cubicCmPerSecondToCfm(-flow.value), 2) + " cfm), " + shareText(flow) + "\n";
    text += "efficiency   " + fixed(fine.efficiency->value, 2) + " %, " + shareText(*fine.efficiency) + "\n";
    return text;
}

std::string fineSummaryJson(const RunSummary& s) {
    const FineSummary& fine = *s.fine;
    const FineGridFigures& g = fine.grids.front();
    std::string json = std::string("{\"model\":\"") + (s.model == BatchModel::Pit ? "pit" : "mat") +
                       "\",\"solver\":\"converged\",\"converged\":" + (g.converged ? "true" : "false") +
                       ",\"cells\":" + std::to_string(s.cells) +
                       ",\"iterations\":" + std::to_string(g.iterations) +
                       ",\"relativeResidual\":" + jsonNumber(g.relativeResidual);
    json += ",\"grid\":{\"cell_cm\":" + jsonNumber(g.cell_cm) + ",\"cells\":[" + std::to_string(g.cells.nx) +
            "," + std::to_string(g.cells.ny) + "," + std::to_string(g.cells.nz()) + "]}";
    json += "," + physicalFlowJsonFields({g.flowIn_cm3s, g.flowOut_cm3s}) +
            ",\"efficiency\":" + jsonNumber(g.efficiency);
    if (g.building) json += sourcesJson(g);
    if (fine.flow && fine.efficiency) {
        json += ",\"refined\":{\"grids\":[";
        for (std::size_t i = 0; i < fine.grids.size(); ++i) {
            // The flow of each grid keeps its held sign, matching the extrapolated flow that
            // follows the list.
            const FineGridFigures& each = fine.grids[i];
            json += std::string(i ? "," : "") + "{\"cell_cm\":" + jsonNumber(each.cell_cm) +
                    ",\"cells\":" + jsonNumber(each.cells.cells()) +
                    ",\"flow_out_cm3s\":" + jsonNumber(each.flowOut_cm3s) +
                    ",\"efficiency\":" + jsonNumber(each.efficiency) + "}";
        }
        json += "],\"flow_out_cm3s\":" + refinedJson(*fine.flow) +
                ",\"efficiency\":" + refinedJson(*fine.efficiency) + "}";
    }
    return json + "}\n";
}

// The last entry is the sum of the three before it (-30, -15 and -5 give -50), so adding up the
// whole list counts the room air twice. A new room air source must also join that sum. The names
// become JSON keys and must stay unique.
std::vector<AirSource> airSourcesOf(const FineGridFigures& g) {
    return {{"ground_surface", "the ground's surface beyond the slab", g.surface_cm3s},
            {"bottom", "the bottom", g.bottom_cm3s},
            {"sides", "the open sides", g.sides_cm3s},
            {"perimeter_gap", "room air through the perimeter gap", g.gap_cm3s},
            {"cracks", "room air through the cracks", g.cracks_cm3s},
            {"openings", "room air through the openings", g.openings_cm3s},
            {"room_air", "room air in all", g.gap_cm3s + g.cracks_cm3s + g.openings_cm3s}};
}

// The flow brought in is positive and the flow out negative, so the divisor is turned positive: 50
// in against -200 out gives 25 percent. A source that carries air out gets a negative share, and a
// run that draws nothing gets 0 instead of a division by zero.
double shareOfDrawnPercent(double in_cm3s, const FineGridFigures& g) {
    return g.flowOut_cm3s == 0 ? 0 : 100 * in_cm3s / (0.0 - g.flowOut_cm3s);
}

}  // namespace radon
