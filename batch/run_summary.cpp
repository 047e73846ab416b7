#include "batch/run_summary.h"

#include <array>
#include <charconv>

#include "batch/converged_summary.h"
#include "batch/fine_summary.h"
#include "model/plain_number.h"

namespace radon {

namespace {

std::string jsonNumber(float value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

long long wholeNumber(float value) {
    return static_cast<long long>(value);
}

}  // namespace

std::string summaryText(const RunSummary& s) {
    if (s.fine) return fineSummaryText(s);
    if (s.converged) return convergedSummaryText(s);
    return "cells        " + std::to_string(s.cells) + "\n" +                       //
           "sweeps       " + std::to_string(wholeNumber(s.flows.counter)) + "\n" +  //
           "flow in      " + plainNumber(s.flows.flowIn) + " cm3/s\n" +             //
           "flow out     " + plainNumber(s.flows.flowOut) + " cm3/s\n" +            //
           "efficiency   " + plainNumber(s.flows.efficiency) + " %\n";
}

std::string summaryJson(const RunSummary& s) {
    if (s.fine) return fineSummaryJson(s);
    if (s.converged) return convergedSummaryJson(s);
    return std::string("{\"model\":\"") + (s.model == BatchModel::Pit ? "pit" : "mat") +
           "\",\"cells\":" + std::to_string(s.cells) +
           ",\"sweeps\":" + std::to_string(wholeNumber(s.flows.counter)) +
           ",\"flowIn\":" + jsonNumber(s.flows.flowIn) + ",\"flowOut\":" + jsonNumber(s.flows.flowOut) +
           ",\"efficiency\":" + jsonNumber(s.flows.efficiency) + "}\n";
}

}  // namespace radon
