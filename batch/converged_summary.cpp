/*
 * Writes the summary of a converged run, either as lines of text or as one JSON object. Both
 * functions draw on two sets of figures: the run's own summary gives the main flows and
 * efficiency, and the relaxation's measures of the same field follow after them, kept apart so
 * that neither is taken for the other. The caller must have set the summary's converged run before
 * calling either.
 */
#include "batch/converged_summary.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "batch/flow_units.h"
#include "batch/summary_numbers.h"
#include "model/plain_number.h"

namespace radon {

namespace {

const char* fixedCellsName(BatchModel model) {
    return model == BatchModel::Pit ? "suction cells" : "mats";
}

}  // namespace

std::string convergedSummaryText(const RunSummary& s) {
    const ConvergedRun& run = *s.converged;
    const FlowSummary flows = run.summary();
    const FlowSummary& exact = run.relaxationMeasures;
    // A run that stopped short still gets its whole summary; the words "(NOT reached)" are the
    // only mark of it here.
    std::string text = std::string("solver       converged") + (run.converged ? "" : " (NOT reached)") +
                       ", relative residual " + residualText(run.relativeResidual) + "\n";
    text += "cells        " + std::to_string(s.cells) + "\n";
    text += "iterations   " + std::to_string(run.iterations) + "\n";
    text += flowInLine(flows, "in through the open faces");
    text += flowOutLine(flows, std::string("through every face of the ") + fixedCellsName(s.model),
                        std::string("in the files, as ") + modelProgramName(s.model) + " shows them");
    text += "efficiency   " + plainNumber(flows.efficiency) + " %\n";
    text += "as the exact solver measures this field:\n";
    text += flowInLine(exact, "in through the open faces x 1.005");
    text += "flow out     " + drawnFlowText(physicalFlowsOf(exact).flowOutCm3s, "at the suction") + "\n";
    return text + "efficiency   " + plainNumber(exact.efficiency) + " %\n";
}

std::string convergedSummaryJson(const RunSummary& s) {
    const ConvergedRun& run = *s.converged;
    const FlowSummary flows = run.summary();
    const FlowSummary& exact = run.relaxationMeasures;
    // The fields from flowJsonFields are set between commas, so they must come without braces of
    // their own. The two braces at the end close exactSolverMeasures and then the whole object.
    return std::string("{\"model\":\"") + (s.model == BatchModel::Pit ? "pit" : "mat") +
           "\",\"solver\":\"converged\",\"converged\":" + (run.converged ? "true" : "false") +
           ",\"cells\":" + std::to_string(s.cells) + ",\"iterations\":" + std::to_string(run.iterations) +
           ",\"relativeResidual\":" + jsonNumber(run.relativeResidual) + "," + flowJsonFields(flows) +
           ",\"efficiency\":" + jsonNumber(flows.efficiency) + ",\"exactSolverMeasures\":{" +
           flowJsonFields(exact) + ",\"efficiency\":" + jsonNumber(exact.efficiency) + "}}\n";
}

}  // namespace radon
