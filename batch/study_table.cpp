/*
 * Turns the facts of each case into a row of JSON, joins the rows into the table of a study, and
 * derives what is written or printed from that table alone. studyRow and studyRunJson make the
 * parts, studyTable puts them together, and the CSV, the summaries, the line on missing cases and
 * the list of cases to show are computed from the finished JSON. The run's "fan" entry decides
 * which columns the cases are judged by, and the best case, the target's case and the cases shown
 * share that choice, so they agree. The only shared state is two constant column lists, which fix
 * both the keys of a row and the column order of the CSV.
 */
#include "batch/study_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "batch/criterion.h"
#include "batch/flow_units.h"
#include "batch/json_text.h"
#include "model/plain_number.h"

namespace radon {

namespace {

// A case of the exact solver counts sweeps, one of the converged solver iterations; the other
// column is null. The flows are physical; model_flow_in and model_flow_out are the models' own
// figures, as PITSIM and MATSIM show them (a tenth of the physical flow).
const std::vector<std::string> kResultColumns{"status",
                                              "solver",
                                              "cells",
                                              "sweeps",
                                              "iterations",
                                              "flow_in_cm3s",
                                              "flow_in_Ls",
                                              "flow_in_cfm",
                                              "flow_out_cm3s",
                                              "flow_out_Ls",
                                              "flow_out_cfm",
                                              "model_flow_in",
                                              "model_flow_out",
                                              "efficiency_pct",
                                              "criterion_pa",
                                              "area_ft2",
                                              "area_m2",
                                              "suction_applied_pa",
                                              "suction_applied_inwc"};
// Kept apart from the result columns because a row has these keys only when it was given a fan
// point; a run without a fan has no such columns in its CSV.
const std::vector<std::string> kFanColumns{"fan_suction_pa", "fan_suction_inwc",   "fan_flow_cfm",
                                           "fan_flow_Ls",    "fan_efficiency_pct", "fan_note"};

// The "K/N" form that isComplete splits at the slash again, so the two must change together.
std::string shardText(int shard, int shards) {
    return std::to_string(shard) + "/" + std::to_string(shards);
}

// Each quote inside is doubled, as CSV asks: a"b becomes "a""b".
std::string quotedCsv(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A field of CSV (RFC 4180): quoted when it holds a comma, a quote or a line end (CR or LF), so
// that a value never splits its row.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    return quotedCsv(text);
}

// A text of the table (a note, a reason, an input's name or string value): one that a
// spreadsheet would take for a formula (starting with =, +, - or @, or with a tab or a CR, which
// some skip before one) is written after a ' that keeps it text, and quoted. Numbers are written
// as they are, -209.2 included.
std::string csvText(const std::string& text) {
    // The empty check must come first, as front() of an empty string is undefined. As an example,
    // =A1 is written as "'=A1", quotes included.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return quotedCsv("'" + text);
    // A text with a harmless first character still goes through csvField, since it may hold a
    // comma, a quote or a line end.
    return csvField(text);
}

// Null becomes an empty field. Only strings get the guard against formulas, so a negative number
// keeps its minus sign and stays a number.
std::string csvValue(const CaseJson& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return csvText(value.get<std::string>());
    return csvField(jsonOutput(value));
}

// For the printed lines: a string appears bare, where jsonOutput would put it in JSON quotes.
std::string valueText(const CaseJson& value) {
    return value.is_string() ? value.get<std::string>() : jsonOutput(value);
}

// A null or a text counts as 0, which cannot be told from a real 0, so callers that compare rows
// filter them with isRanked first. The column itself must exist: at() throws when it does not.
double numberIn(const CaseJson& row, const char* column) {
    const CaseJson& value = row.at(column);
    return value.is_number() ? value.get<double>() : 0;
}

bool isDone(const CaseJson& row) {
    return row.at("status") == "done";
}

// Starts with a space so that it can be appended to a sentence as it is: inputs depth 2.5 and soil
// sand give " (depth 2.5, soil sand)", and a case without inputs gives nothing.
std::string inputsText(const CaseJson& row) {
    std::string text;
    for (const auto& [input, value] : row.at("inputs").items())
        text += (text.empty() ? "" : ", ") + input + " " + valueText(value);
    return text.empty() ? "" : " (" + text + ")";
}

// With a fan the cases are judged as the fan runs them, at its operating point; a case whose
// curves do not meet has no point and reaches nothing.
bool hasFan(const CaseJson& table) {
    // The order of the tests matters: operator[] on a constant JSON object needs the key to exist,
    // so each contains() comes before the access it guards.
    return table.contains("run") && table["run"].is_object() && table["run"].contains("fan") &&
           !table["run"]["fan"].is_null();
}

// The columns that one judgement reads together, so that an efficiency at the fan's point is not
// paired with the suction of the case's own run.
struct RankedColumns {
    const char* efficiency;
    const char* suction;
    const char* suctionInwc;
};
RankedColumns rankedColumns(const CaseJson& table) {
    if (hasFan(table)) return {"fan_efficiency_pct", "fan_suction_pa", "fan_suction_inwc"};
    return {"efficiency_pct", "suction_applied_pa", "suction_applied_inwc"};
}

// A fan case whose curves do not meet has no number in its efficiency and drops out here, even
// though its status is "done". Rows that pass can be given to numberIn for that column without a
// null being read as 0.
bool isRanked(const CaseJson& row, const RankedColumns& columns) {
    return isDone(row) && row.contains(columns.efficiency) && row[columns.efficiency].is_number();
}

// The flow drawn, a positive size, in the unit given ("cfm", "Ls", "cm3s" of the case's own run).
double drawnFlow(const CaseJson& row, bool fan, const char* unit) {
    // The fan columns hold the flow in cfm and Ls only; asking for cm3s here would make at()
    // throw.
    if (fan) return numberIn(row, (std::string("fan_flow_") + unit).c_str());
    // Flow out of the soil model is negative when air is drawn, so the sign is turned: a
    // flow_out_cfm of -50 gives 50, and a smaller result means less flow.
    return -numberIn(row, (std::string("flow_out_") + unit).c_str());
}

// Returns a pointer into the table, which must outlive it and stay unchanged, or null when no row
// can be ranked. The comparison is strict, so the earliest of equal rows wins.
const CaseJson* bestEfficiency(const CaseJson& table) {
    const RankedColumns columns = rankedColumns(table);
    const CaseJson* best = nullptr;
    for (const CaseJson& row : table.at("rows"))
        if (isRanked(row, columns) &&
            (!best || numberIn(row, columns.efficiency) > numberIn(*best, columns.efficiency)))
            best = &row;
    return best;
}

// A row reaches the target when its efficiency is equal to it or above. With a target of 90 and
// rows of 92 % at 100 Pa, 91 % at 80 Pa and 50 cfm, and 95 % at 80 Pa and 45 cfm, the second
// replaces the first by its suction and the third replaces the second by its flow. The efficiency
// beyond the target plays no part. Null when no row reaches it; otherwise a pointer into the
// table.
const CaseJson* leastSuctionReaching(const CaseJson& table, double target) {
    const RankedColumns columns = rankedColumns(table);
    const bool fan = hasFan(table);
    const CaseJson* best = nullptr;
    for (const CaseJson& row : table.at("rows")) {
        if (!isRanked(row, columns) || numberIn(row, columns.efficiency) < target) continue;
        if (!best) {
            best = &row;
            continue;
        }
        const double suction = numberIn(row, columns.suction), bestSuction = numberIn(*best, columns.suction);
        // Equal suctions are decided by the flow, and rows equal in both keep the earlier one.
        if (suction < bestSuction ||
            (suction == bestSuction && drawnFlow(row, fan, "cfm") < drawnFlow(*best, fan, "cfm")))
            best = &row;
    }
    return best;
}

struct RowCounts {
    long long done = 0, refused = 0, failed = 0, notRun = 0;
};

// Any status other than the three tested counts as not run, so the four counts always add up to
// the number of rows.
RowCounts countRows(const CaseJson& table) {
    RowCounts counts;
    for (const CaseJson& row : table.at("rows")) {
        const std::string status = row.at("status");
        if (status == "done")
            ++counts.done;
        else if (status == "refused")
            ++counts.refused;
        else if (status == "failed")
            ++counts.failed;
        else
            ++counts.notRun;
    }
    return counts;
}

}  // namespace

namespace {

// Whole numbers as integers (100, not 100.0).
CaseJson numberOrWhole(double value) {
    // Below 1e15 a double holds every whole number exactly and the cast fits a long long. Larger
    // values and infinities fail the limit and NaN fails the equality, so none of them reaches the
    // cast, which would be undefined for them.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return static_cast<long long>(value);
    return value;
}

}  // namespace

// Widening the float directly would show its binary error: 0.1f would become 0.10000000149011612.
// Going through its shortest decimal text gives the double 0.1 instead, which still reads back as
// the same float.
CaseJson floatJson(float value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    double decimal = 0;
    std::from_chars(text.data(), result.ptr, decimal);
    return numberOrWhole(decimal);
}

CaseJson exactJson(double value) {
    return numberOrWhole(value);
}

// Rounds through text: 12.3456789 becomes 12.34568. Digits beyond the seventh would suggest a
// precision that a value converted from single-precision figures does not have.
CaseJson derivedJson(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    double rounded = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), rounded);
    return numberOrWhole(rounded);
}

const std::vector<std::string>& studyResultColumns() {
    return kResultColumns;
}

const std::vector<std::string>& studyFanColumns() {
    return kFanColumns;
}

CaseJson studyRunJson(const StudyRunOptions& options) {
    CaseJson run;
    run["study_sha256"] = options.studySha256;
    run["solver"] = options.solver;
    // The key is always written, null without a fan, and hasFan treats that null as no fan.
    run["fan"] = nullptr;
    if (options.fanFile) run["fan"] = {{"file", *options.fanFile}, {"sha256", options.fanSha256}};
    // Also always present, so a run without a target differs visibly from one with a target of 0.
    run["target"] = options.targetPct ? numberOrWhole(*options.targetPct) : CaseJson(nullptr);
    if (options.criterionPa) run["criterion_pa"] = numberOrWhole(*options.criterionPa);
    return run;
}

CaseJson studyRow(const StudyRowFacts& facts) {
    CaseJson row;
    row["case"] = facts.number;
    // Made an object at once, so that a case without varied inputs is written as {} and not as
    // null.
    CaseJson inputs = CaseJson::object();
    for (const auto& [input, value] : facts.inputs) inputs[input] = value;
    row["inputs"] = inputs;
    // Every result column is set before any is filled, so a case without a result still has all of
    // them. This also clears "status", which is why it is set only afterwards.
    for (const std::string& column : kResultColumns) row[column] = nullptr;
    row["status"] = facts.status;
    // Both conditions are needed: a case that computed a result but then failed keeps its nulls,
    // so no figures stand beside a status other than "done".
    if (facts.result && facts.status == "done") {
        const FlowSummary& flows = facts.result->summary.flows;
        const PhysicalFlows physical = physicalFlowsOf(flows);
        row["cells"] = facts.result->summary.cells;
        const bool converged = facts.result->summary.converged.has_value();
        row["solver"] = converged ? "converged" : "exact";
        // Only one of the two columns is filled; the other keeps the null set above.
        row[converged ? "iterations" : "sweeps"] = static_cast<long long>(flows.counter);
        row["flow_in_cm3s"] = exactJson(physical.flowInCm3s);
        // Each unit is converted from the full cm3/s figure and not from another rounded column,
        // so the rounding happens once.
        row["flow_in_Ls"] = derivedJson(cubicCmPerSecondToLitresPerSecond(physical.flowInCm3s));
        row["flow_in_cfm"] = derivedJson(cubicCmPerSecondToCfm(physical.flowInCm3s));
        row["flow_out_cm3s"] = exactJson(physical.flowOutCm3s);
        row["flow_out_Ls"] = derivedJson(cubicCmPerSecondToLitresPerSecond(physical.flowOutCm3s));
        row["flow_out_cfm"] = derivedJson(cubicCmPerSecondToCfm(physical.flowOutCm3s));
        row["model_flow_in"] = floatJson(flows.flowIn);
        row["model_flow_out"] = floatJson(flows.flowOut);
        // The efficiency at the criterion asked for (the models' -4 Pa unless another is given): the
        // best case and the target go by it.
        const RunSummary& summary = facts.result->summary;
        const float efficiency = summary.criterionPa ? summary.criterionEfficiency : flows.efficiency;
        row["efficiency_pct"] = floatJson(efficiency);
        // Written even when the default applies, so that the efficiency can be read without
        // knowing the options; criterionText stays silent for the default.
        row["criterion_pa"] = floatJson(summary.criterionPa.value_or(kModelsCriterionPa));
        // The share of the slab the efficiency counts, as an area of the slab.
        const double areaFt2 = efficiency / 100.0 * facts.facts.slabAreaFt2;
        row["area_ft2"] = derivedJson(areaFt2);
        row["area_m2"] = derivedJson(squareFeetToSquareMetres(areaFt2));
        row["suction_applied_pa"] = floatJson(facts.facts.suctionPa);
        row["suction_applied_inwc"] = derivedJson(pascalsToInchesOfWater(facts.facts.suctionPa));
    }
    // Without a fan this is null and the row gets no fan keys at all. With one, a column the point
    // lacks is written as null, so the rows with a fan point have the same keys.
    if (facts.fan.is_object()) {
        for (const std::string& column : kFanColumns)
            row[column] = facts.fan.contains(column) ? facts.fan[column] : CaseJson(nullptr);
    }
    row["reason"] = facts.reason.empty() ? CaseJson(nullptr) : CaseJson(facts.reason);
    return row;
}

// The rows are expected in case order: they are stored as given, and ties in the ranking go to the
// earlier row.
CaseJson studyTable(const std::string& fingerprint, const CaseJson& run, long long cases, int shard,
                    int shards, const std::vector<std::string>& inputs, std::vector<CaseJson> rows) {
    CaseJson table;
    table["study"] = fingerprint;
    table["run"] = run;
    table["cases"] = cases;
    table["shard"] = shardText(shard, shards);
    table["inputs"] = inputs;
    // A placeholder: isComplete reads the cases, the shard and the rows from the table, so the
    // true answer can be set only after the rows are in.
    table["complete"] = false;
    table["rows"] = std::move(rows);
    table["complete"] = isComplete(table);
    return table;
}

// Compares the number of rows with the size of the share and does not look at the case numbers. A
// refused case is a final answer and leaves the table complete. The shard must be "K/N" with N
// above zero.
bool isComplete(const CaseJson& table) {
    const long long cases = table.at("cases");
    const std::string shard = table.at("shard");
    const std::size_t slash = shard.find('/');
    const long long k = std::stoll(shard.substr(0, slash)), n = std::stoll(shard.substr(slash + 1));
    // With 10 cases and shard 2/4, first is 10 / 4 = 2 and last is 20 / 4 = 5, so the share is
    // cases 3 to 5 and needs three rows. Multiplying before dividing makes each share end where
    // the next begins, with no gap or overlap.
    const long long first = (k - 1) * cases / n,
                    last = k * cases / n;  // the share's cases: first < c <= last
    if (static_cast<long long>(table.at("rows").size()) != last - first) return false;
    // A case that failed (a file not written, no memory) has no result either.
    for (const CaseJson& row : table.at("rows"))
        if (row.at("status") == "not run" || row.at("status") == "failed") return false;
    return true;
}

std::string studyCsv(const CaseJson& table) {
    const CaseJson& rows = table.at("rows");
    std::vector<std::string> inputs = table.at("inputs");
    std::string csv = "case";
    // Names of inputs are text from the study and need the same guard as values; the fixed column
    // names below hold nothing that needs quoting.
    for (const std::string& input : inputs) csv += "," + csvText(input);
    // The columns any row has, in their fixed order (a refused row has no fan columns, say).
    std::vector<std::string> columns = kResultColumns;
    for (const std::string& column : kFanColumns) {
        // The test is for the key and not for a value, so a fan column that is null in every row
        // still appears.
        const bool used =
            std::any_of(rows.begin(), rows.end(), [&](const CaseJson& row) { return row.contains(column); });
        if (used) columns.push_back(column);
    }
    columns.push_back("reason");
    for (const std::string& column : columns) csv += "," + column;
    csv += "\n";
    for (const CaseJson& row : rows) {
        csv += row.at("case").dump();
        const CaseJson& given = row.at("inputs");
        // Goes by the header's list of inputs and not by the row's own, so a row that lacks an
        // input gets an empty field and the later fields stay under their headings.
        for (const std::string& input : inputs)
            csv += "," + (given.contains(input) ? csvValue(given[input]) : "");
        for (const std::string& column : columns)
            csv += "," + (row.contains(column) ? csvValue(row[column]) : "");
        csv += "\n";
    }
    return csv;
}

bool writeStudyTables(const std::filesystem::path& directory, const CaseJson& table, std::string& problem) {
    // When the JSON cannot be written the CSV is not tried, and the problem holds the reason for
    // the first failure.
    if (!writeJsonFile(directory / "study.json", table, problem)) return false;
    return writeTextFile(directory / "study.csv", studyCsv(table), problem);
}

namespace {

// " at or below -10 Pa" beside a row's efficiency counted at another criterion than the models'.
std::string criterionText(const CaseJson& row) {
    const auto at = row.find("criterion_pa");
    // A row without the column, or with a null in it, also gives no text. The default of -4 is
    // exact in binary, so plain equality recognises it.
    if (at == row.end() || !at->is_number() || at->get<double>() == kModelsCriterionPa) return "";
    return " at or below " + jsonOutput(*at) + " Pa";
}

}  // namespace

// The first line compares the rows in the table with the cases of the whole study, so one share
// reads "3 of 10". Failed and not run cases are named only when there are some, and the line for
// the best case is left out when no row can be ranked.
std::string studySummaryText(const CaseJson& table, const std::optional<OptionNumber>& target) {
    const RowCounts counts = countRows(table);
    std::string text = "cases        " + std::to_string(table.at("rows").size()) + " of " +
                       table.at("cases").dump() + " (" + std::to_string(counts.done) + " done, " +
                       std::to_string(counts.refused) + " refused";
    if (counts.failed > 0) text += ", " + std::to_string(counts.failed) + " failed";
    if (counts.notRun > 0) text += ", " + std::to_string(counts.notRun) + " not run";
    text += ")\n";
    const RankedColumns columns = rankedColumns(table);
    const bool fan = hasFan(table);
    const std::string atPoint = fan ? " at the fan's operating point" : "";
    if (const CaseJson* best = bestEfficiency(table)) {
        text += "best         case " + best->at("case").dump() + ": efficiency " +
                plainNumber(static_cast<float>(numberIn(*best, columns.efficiency))) + " %" +
                criterionText(*best) + atPoint + inputsText(*best) + "\n";
    }
    if (target) {
        text += "target " + target->text + " %";
        // The comparison uses the target's exact value, while the line above prints its text.
        if (const CaseJson* least = leastSuctionReaching(table, target->exact)) {
            // The flows pass through derivedJson again because drawnFlow returns a double: 50 is
            // then printed as 50 and not as 50.0.
            text += ": case " + least->at("case").dump() + atPoint + ", suction " +
                    jsonOutput(least->at(columns.suction)) + " Pa (" +
                    jsonOutput(least->at(columns.suctionInwc)) + " in. w.c.), flow drawn " +
                    jsonOutput(derivedJson(drawnFlow(*least, fan, "cfm"))) + " cfm (" +
                    jsonOutput(derivedJson(drawnFlow(*least, fan, "Ls"))) + " L/s), efficiency " +
                    jsonOutput(least->at(columns.efficiency)) + " %" + criterionText(*least) +
                    inputsText(*least) + "\n";
        } else {
            text += ": no case reaches it" + atPoint + "\n";
        }
    }
    return text;
}

// bestEfficiencyCase is always there, null when no case ranks. targetCase is there only when a
// target was given, so its null means that no case reaches it.
std::string studySummaryJson(const CaseJson& table, const std::optional<OptionNumber>& target) {
    const RowCounts counts = countRows(table);
    CaseJson summary;
    summary["cases"] = table.at("cases");
    summary["done"] = counts.done;
    summary["refused"] = counts.refused;
    summary["failed"] = counts.failed;
    summary["notRun"] = counts.notRun;
    summary["complete"] = table.at("complete");
    const CaseJson* best = bestEfficiency(table);
    summary["bestEfficiencyCase"] = best ? best->at("case") : CaseJson(nullptr);
    summary["atFanPoint"] = hasFan(table);
    if (target) {
        const CaseJson* least = leastSuctionReaching(table, target->exact);
        summary["targetCase"] = least ? least->at("case") : CaseJson(nullptr);
    }
    return jsonOutput(summary) + "\n";
}

std::string studyMissingText(const CaseJson& table, int shares, const std::vector<int>& sharesGiven) {
    const long long cases = table.at("cases");
    std::vector<std::string> parts;
    // Whole shares missing, named by the share when every table was one of `shares`.
    std::set<long long> present;
    // Rows not run are present too; they are counted separately at the end and are not reported as
    // missing.
    for (const CaseJson& row : table.at("rows")) present.insert(row.at("case").get<long long>());
    const auto range = [](long long first, long long last) {
        return first == last ? "case " + std::to_string(first)
                             : "cases " + std::to_string(first) + " to " + std::to_string(last);
    };
    // The cases already covered by a missing share, so that the second search does not report them
    // again one run at a time.
    std::set<long long> named;
    if (shares > 1) {
        for (int k = 1; k <= shares; ++k) {
            if (std::find(sharesGiven.begin(), sharesGiven.end(), k) != sharesGiven.end()) continue;
            // Must stay the same split as in isComplete. With 10 cases, share 4/4 has first 30 / 4
            // = 7 and last 10, and is reported as cases 8 to 10.
            const long long first = (k - 1) * cases / shares, last = k * cases / shares;
            // With more shares than cases some shares are empty (share 1/4 of 2 cases runs from 0
            // to 0), and an empty share lacks nothing.
            if (first == last) continue;
            parts.push_back("share " + std::to_string(k) + "/" + std::to_string(shares) + " (" +
                            range(first + 1, last) + ")");
            for (long long c = first + 1; c <= last; ++c) named.insert(c);
        }
    }
    // Other cases missing from the table, in runs of neighbours.
    for (long long c = 1; c <= cases; ++c) {
        if (present.count(c) || named.count(c)) continue;
        // With 5 cases of which 1 and 4 are present, c = 2 stretches to 3 and gives "cases 2 to
        // 3"; c then moves to 3, the loop goes on at 4, and 5 is reported alone.
        long long last = c;
        while (last + 1 <= cases && !present.count(last + 1) && !named.count(last + 1)) ++last;
        parts.push_back(range(c, last));
        c = last;
    }
    long long notRun = 0;
    for (const CaseJson& row : table.at("rows")) notRun += row.at("status") == "not run" ? 1 : 0;
    std::string text;
    // Joined as a list in a sentence: commas between the parts and "and" before the last.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    if (!text.empty()) text += " missing";
    if (notRun > 0)
        text += (text.empty() ? "" : "; ") + std::to_string(notRun) + (notRun == 1 ? " case" : " cases") +
                " not run";
    return text;
}

// The list can be one longer than count, as the target's case is added after the cut. It holds
// case numbers, not positions in the rows.
std::vector<long long> studyShownCases(const CaseJson& table, const std::optional<OptionNumber>& target,
                                       std::size_t count) {
    const RankedColumns columns = rankedColumns(table);
    std::vector<const CaseJson*> ranked;
    for (const CaseJson& row : table.at("rows"))
        if (isRanked(row, columns)) ranked.push_back(&row);
    // The sort is stable so that equal efficiencies keep the order of the rows; the first case is
    // then the one bestEfficiency picks.
    std::stable_sort(ranked.begin(), ranked.end(), [&](const CaseJson* a, const CaseJson* b) {
        return numberIn(*a, columns.efficiency) > numberIn(*b, columns.efficiency);
    });
    std::vector<long long> cases;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) cases.push_back(ranked[i]->at("case"));
    if (target)
        if (const CaseJson* least = leastSuctionReaching(table, target->exact)) {
            const long long number = least->at("case");
            if (std::find(cases.begin(), cases.end(), number) == cases.end()) cases.push_back(number);
        }
    return cases;
}

}  // namespace radon
