/*
 * Turns the summary of a finished run into lines for a person or into one JSON object. Both forms
 * first choose among the fine, converged and plain layouts, then add the criterion's figures if
 * one was given. The flow helpers convert the model's figures to physical flows first; the text
 * shows them with the sign turned, as air drawn, while the JSON keeps the sign.
 */
#include "batch/run_summary.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "batch/converged_summary.h"
#include "batch/fine_summary.h"
#include "batch/flow_units.h"
#include "batch/summary_numbers.h"
#include "model/plain_number.h"

namespace radon {

namespace {

// The sweep counter is held as a float; the cast drops any fraction, so that 250.0 prints as 250.
long long wholeNumber(float value) {
    return static_cast<long long>(value);
}

}  // namespace

// The size in cm3/s with seven digits, as the files write numbers.
std::string drawnFlowText(double physicalCm3s, const std::string& through) {
    // Air drawn is negative in the physical flows, so the sign is turned: -472 cm3/s reads as 472
    // cm3/s drawn, 0.472 L/s and about 1 cfm. The conversions use the double, not the value
    // narrowed to float for printing.
    const double drawn = -physicalCm3s;
    return plainNumber(static_cast<float>(drawn)) + " cm3/s drawn " + through + " (" +
           fourDigits(cubicCmPerSecondToLitresPerSecond(drawn)) + " L/s, " +
           fourDigits(cubicCmPerSecondToCfm(drawn)) + " cfm)";
}

std::string flowInLine(const FlowSummary& modelFigures, const std::string& through) {
    return "flow in      " + drawnFlowText(physicalFlowsOf(modelFigures).flowInCm3s, through) + "\n";
}

// Gives the flow twice: converted to cm3/s, and after the semicolon the model's own unconverted
// figure, with `shownAs` saying whose figure it is.
std::string flowOutLine(const FlowSummary& modelFigures, const std::string& through,
                        const std::string& shownAs) {
    return "flow out     " + drawnFlowText(physicalFlowsOf(modelFigures).flowOutCm3s, through) + "; " +
           plainNumber(modelFigures.flowOut) + " " + shownAs + "\n";
}

const char* modelProgramName(BatchModel model) {
    return model == BatchModel::Pit ? "PITSIM" : "MATSIM";
}

// Bare fields without braces or an outer comma, so that callers can join them into an object of
// their own.
std::string physicalFlowJsonFields(const PhysicalFlows& flows) {
    return "\"flow_in_cm3s\":" + jsonNumber(flows.flowInCm3s) +
           ",\"flow_in_Ls\":" + derivedNumber(cubicCmPerSecondToLitresPerSecond(flows.flowInCm3s)) +
           ",\"flow_in_cfm\":" + derivedNumber(cubicCmPerSecondToCfm(flows.flowInCm3s)) +
           ",\"flow_out_cm3s\":" + jsonNumber(flows.flowOutCm3s) +
           ",\"flow_out_Ls\":" + derivedNumber(cubicCmPerSecondToLitresPerSecond(flows.flowOutCm3s)) +
           ",\"flow_out_cfm\":" + derivedNumber(cubicCmPerSecondToCfm(flows.flowOutCm3s));
}

std::string flowJsonFields(const FlowSummary& modelFigures) {
    return physicalFlowJsonFields(physicalFlowsOf(modelFigures)) +
           ",\"model_flow_in\":" + jsonNumber(modelFigures.flowIn) +
           ",\"model_flow_out\":" + jsonNumber(modelFigures.flowOut);
}

namespace {

// The fine summary is tested before the converged one, so it wins if both are set;
// modelSummaryJson keeps the same order.
std::string modelSummaryText(const RunSummary& s) {
    if (s.fine) return fineSummaryText(s);
    if (s.converged) return convergedSummaryText(s);
    std::string text = "cells        " + std::to_string(s.cells) + "\n";
    text += "sweeps       " + std::to_string(wholeNumber(s.flows.counter)) + "\n";
    text += flowInLine(s.flows, "in through the soil");
    text +=
        flowOutLine(s.flows, "at the suction", std::string("as ") + modelProgramName(s.model) + " shows it");
    return text + "efficiency   " + plainNumber(s.flows.efficiency) + " %\n";
}

std::string modelSummaryJson(const RunSummary& s) {
    if (s.fine) return fineSummaryJson(s);
    if (s.converged) return convergedSummaryJson(s);
    return std::string("{\"model\":\"") + (s.model == BatchModel::Pit ? "pit" : "mat") +
           "\",\"cells\":" + std::to_string(s.cells) +
           ",\"sweeps\":" + std::to_string(wholeNumber(s.flows.counter)) + "," + flowJsonFields(s.flows) +
           ",\"efficiency\":" + jsonNumber(s.flows.efficiency) + "}\n";
}

}  // namespace

// Empty without a criterion, so summaryText can append it unconditionally. A criterion of 0 Pa
// still counts as given.
std::string criterionLine(const RunSummary& s) {
    if (!s.criterionPa) return "";
    return "criterion    " + plainNumber(*s.criterionPa) + " Pa: efficiency " +
           plainNumber(s.criterionEfficiency) + " % (the slab at or below it)\n";
}

std::string summaryText(const RunSummary& s) {
    return modelSummaryText(s) + criterionLine(s);
}

std::string summaryJson(const RunSummary& s) {
    std::string text = modelSummaryJson(s);
    // Searching from the end finds the outer brace even if the object holds others. The cut also
    // drops the newline, so both are written again: {"cells":8} becomes
    // {"cells":8,"criterion_pa":4,...}. The leading comma relies on the object having at least one
    // field.
    if (s.criterionPa) {
        // Still one object: the criterion's fields go in before its closing brace.
        text = text.substr(0, text.rfind('}')) + ",\"criterion_pa\":" + jsonNumber(*s.criterionPa) +
               ",\"efficiency_at_criterion\":" + jsonNumber(s.criterionEfficiency) + "}\n";
    }
    return text;
}

}  // namespace radon
