/*
 * Writes the result of a converged run as lines of text or as one JSON object. Both writers take
 * two sets of flows from the same run: those that run.summary() gives, and relaxationMeasures,
 * which go into a part of their own as the exact solver's figures for the field. Both read
 * s.converged without testing it, so it must be set before either is called.
 */
#include "batch/converged_summary.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "model/plain_number.h"

namespace radon {

namespace {

// With no format given, to_chars writes the fewest digits that read back as the same double, with
// a point as decimal mark in any locale. It adds no terminating null, so the string ends at
// result.ptr. The longest such text has 24 characters, so 32 are enough.
std::string jsonNumber(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// A float needs its own overload: 0.1f gives 0.1 here, but widened to a double it would come out
// as 0.10000000149011612.
std::string jsonNumber(float value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// Two significant digits: 0.00000123 becomes 1.2e-06.
std::string residualText(double residual) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1e", residual);
    return text.data();
}

const char* fixedCellsName(BatchModel model) {
    return model == BatchModel::Pit ? "suction cells" : "mats";
}

}  // namespace

std::string convergedSummaryText(const RunSummary& s) {
    const ConvergedRun& run = *s.converged;
    const FlowSummary flows = run.summary();
    const FlowSummary& exact = run.relaxationMeasures;
    return std::string("solver       converged") + (run.converged ? "" : " (NOT reached)") +
           ", relative residual " + residualText(run.relativeResidual) + "\n" +     //
           "cells        " + std::to_string(s.cells) + "\n" +                       //
           "iterations   " + std::to_string(run.iterations) + "\n" +                //
           "flow in      " + plainNumber(flows.flowIn) + " cm3/s (open faces)\n" +  //
           "flow out     " + plainNumber(flows.flowOut) + " cm3/s (every face of the " +
           fixedCellsName(s.model) + ")\n" +                           //
           "efficiency   " + plainNumber(flows.efficiency) + " %\n" +  //
           "as the exact solver measures this field:\n" + "flow in      " + plainNumber(exact.flowIn) +
           " cm3/s (open faces x 1.005)\n" + "flow out     " + plainNumber(exact.flowOut) + " cm3/s\n" +  //
           "efficiency   " + plainNumber(exact.efficiency) + " %\n";
}

std::string convergedSummaryJson(const RunSummary& s) {
    const ConvergedRun& run = *s.converged;
    const FlowSummary flows = run.summary();
    const FlowSummary& exact = run.relaxationMeasures;
    // The last brace closes the outer object. runWithFan puts its fan fields in before the last
    // brace of a run's printed output.
    return std::string("{\"model\":\"") + (s.model == BatchModel::Pit ? "pit" : "mat") +
           "\",\"solver\":\"converged\",\"converged\":" + (run.converged ? "true" : "false") +
           ",\"cells\":" + std::to_string(s.cells) + ",\"iterations\":" + std::to_string(run.iterations) +
           ",\"relativeResidual\":" + jsonNumber(run.relativeResidual) +
           ",\"flowIn\":" + jsonNumber(flows.flowIn) + ",\"flowOut\":" + jsonNumber(flows.flowOut) +
           ",\"efficiency\":" + jsonNumber(flows.efficiency) +
           ",\"exactSolverMeasures\":{\"flowIn\":" + jsonNumber(exact.flowIn) +
           ",\"flowOut\":" + jsonNumber(exact.flowOut) + ",\"efficiency\":" + jsonNumber(exact.efficiency) +
           "}}\n";
}

}  // namespace radon
