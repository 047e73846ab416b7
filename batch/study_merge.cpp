// Merging the tables of a study's shares. A table is read back from a file that may have been
// edited, cut, or written by another run, so every part is checked as it is read: what is merged
// is a table a study could have written, and a table of another run is refused.
#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <set>

#include "batch/study_run.h"
#include "batch/study_table.h"

namespace radon {

namespace {

// A shard is K/N of two ints, and K x cases must not overflow.
constexpr long long kMostTableCases = std::numeric_limits<int>::max();

// A table must have exactly these fields: tableProblem refuses one that is missing as well as one
// that is not listed here.
const std::vector<std::string> kTableFields{"study", "run", "cases", "shard", "inputs", "complete", "rows"};
// The options a table must carry. The list below adds the one that may be absent, so the two must
// be kept in step: a field put here alone would be refused as unknown.
const std::vector<std::string> kRunFields{"study_sha256", "solver", "fan", "target"};
// Carried only when the study was run with it.
const std::vector<std::string> kRunFieldsGiven{"study_sha256", "solver", "fan", "target", "criterion_pa"};
// The order has no meaning, but "not run" and "failed" do: mergeStudyTables lets a row with either
// of them give way to another table's row for the same case.
const std::vector<std::string> kStatuses{"done", "refused", "failed", "not run"};
// Held against the solver of a row, which may also be null. The run's own solver is not limited to
// these two.
const std::vector<std::string> kSolvers{"exact", "converged"};

bool isOneOf(const std::string& text, const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

// The type is checked first because get_ref throws on a value that is not a string.
bool isStringOf(const CaseJson& value, const std::vector<std::string>& names) {
    return value.is_string() && isOneOf(value.get_ref<const std::string&>(), names);
}

// The JSON library counts an unsigned value as an integer too, so the unsigned branch comes first;
// otherwise a number above the range of long long would be converted before it could be refused. A
// number held as floating point, such as 5.0, gives nothing.
std::optional<long long> wholeNumberOf(const CaseJson& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        if (number > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(number);
    }
    if (value.is_number_integer()) return value.get<long long>();
    return std::nullopt;
}

// The whole text must be the number: from_chars stops at the first character it cannot use, so the
// end is compared too. "3" gives 3, while "3x", "+3", " 3" and "" give nothing. A minus sign is
// read, which leaves the lower bound to the caller.
std::optional<int> wholeOf(std::string_view text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// Upper-case hex digits are refused, so that two digests can be compared as plain text.
bool isDigest(const CaseJson& value) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The fields of an object the format does not have: the first, or "".
std::string unknownField(const CaseJson& object, const std::vector<std::string>& known) {
    for (const auto& [name, value] : object.items())
        if (!isOneOf(name, known)) return name;
    return "";
}

// Returns "" or the first reason found. The order matters: the object check and the search for
// missing fields come before the values are read, because operator[] on a const JSON object must
// not be given a name it does not have.
std::string runProblem(const CaseJson& run) {
    if (!run.is_object()) return "run: " + shownValue(run) + " is not an object of run options";
    if (const std::string other = unknownField(run, kRunFieldsGiven); !other.empty())
        return "run." + shownText(other) + ": not an option a table carries";
    for (const std::string& field : kRunFields)
        if (!run.contains(field)) return "run." + field + ": missing";
    if (!isDigest(run["study_sha256"]))
        return "run.study_sha256: " + shownValue(run["study_sha256"]) + " is not a SHA-256";
    // The base case's solver as written (a base whose solver is neither makes refused rows only).
    if (!run["solver"].is_string())
        return "run.solver: " + shownValue(run["solver"]) + " is not a solver's name";
    const CaseJson& fan = run["fan"];
    // With exactly two members and both names present there is no room for a third, so no separate
    // search for unknown fields is needed here.
    if (!fan.is_null() && !(fan.is_object() && fan.size() == 2 && fan.contains("file") &&
                            fan["file"].is_string() && fan.contains("sha256") && isDigest(fan["sha256"])))
        return "run.fan: " + shownValue(fan) + " is neither null nor {\"file\": ..., \"sha256\": ...}";
    if (!run["target"].is_null() && !run["target"].is_number())
        return "run.target: " + shownValue(run["target"]) + " is neither null nor a number";
    if (run.contains("criterion_pa") && !run["criterion_pa"].is_number())
        return "run.criterion_pa: " + shownValue(run["criterion_pa"]) + " is not a pressure";
    return "";
}

// "" or the reason; first and last bound the table's share (first < case <= last).
std::string tableProblem(const CaseJson& table, long long& first, long long& last) {
    // The checks go from the outside in, and later ones lean on earlier ones: fields are read once
    // they are known to exist, and the share is worked out once the count and the shard are in
    // range. rowProblem and the merge then read the table without checking these things again.
    if (!table.is_object()) return "not a study table (study.json) but " + shownValue(table);
    if (const std::string other = unknownField(table, kTableFields); !other.empty())
        return shownText(other) + ": not a field of a study table";
    // Asked before the general search for missing fields, which would otherwise report "run" with
    // a less helpful reason.
    if (!table.contains("run") && table.contains("rows"))
        return "run: no run options (a table of an older radon-model, or not a study table)";
    for (const std::string& field : kTableFields)
        if (!table.contains(field)) return field + ": missing (not a study table)";
    if (!table["study"].is_string())
        return "study: " + shownValue(table["study"]) + " is not a study's fingerprint";
    if (std::string why = runProblem(table["run"]); !why.empty()) return why;
    // The upper bound keeps shardCases from overflowing: K and the count are each at most the
    // largest int, and their product fits in a long long.
    const std::optional<long long> cases = wholeNumberOf(table["cases"]);
    if (!cases || *cases < 1 || *cases > kMostTableCases)
        return "cases: " + shownValue(table["cases"]) + " is not a count of cases";
    const CaseJson& shardJson = table["shard"];
    std::optional<int> shard, shards;
    if (shardJson.is_string()) {
        const std::string& text = shardJson.get_ref<const std::string&>();
        // Split at the first slash, so "2/3/4" leaves "3/4" for N, which wholeOf refuses. Without
        // a slash both parts stay empty and the shard is refused below.
        const std::size_t slash = text.find('/');
        if (slash != std::string::npos) {
            shard = wholeOf(std::string_view(text).substr(0, slash));
            shards = wholeOf(std::string_view(text).substr(slash + 1));
        }
    }
    // K of at least 1 and at most N also makes N at least 1, so shardCases never divides by zero.
    if (!shard || !shards || *shard < 1 || *shard > *shards)
        return "shard: " + shownValue(shardJson) + " is not K/N, the K-th of N shares";
    // For 10 cases and "2/3" this gives first 3 and last 6, which are cases 4, 5 and 6. A split
    // into more shares than cases leaves some shares empty: "1/5" of 3 cases gives 0 and 0, and
    // any row in that table is refused.
    std::tie(first, last) = shardCases(*cases, *shard, *shards);
    if (!table["inputs"].is_array())
        return "inputs: " + shownValue(table["inputs"]) + " is not a list of inputs";
    for (const CaseJson& input : table["inputs"])
        if (!input.is_string()) return "inputs: " + shownValue(input) + " is not the name of an input";
    if (!table["complete"].is_boolean())
        return "complete: " + shownValue(table["complete"]) + " is neither true nor false";
    if (!table["rows"].is_array()) return "rows: " + shownValue(table["rows"]) + " is not a list of rows";
    return "";
}

// "" or the reason (the row's place is the caller's to say); the row's case number in `number`.
std::string rowProblem(const CaseJson& row, const CaseJson& table, long long first, long long last,
                       long long& number) {
    // Expects a table that tableProblem has accepted, with the bounds it gave. The number is set
    // as soon as it has been read, even if the row is refused for something else afterwards.
    if (!row.is_object()) return "a row is an object, not " + shownValue(row);
    if (!row.contains("case")) return "case: missing";
    const std::optional<long long> given = wholeNumberOf(row["case"]);
    if (!given) return "case: " + shownValue(row["case"]) + " is not a whole number";
    number = *given;
    const long long cases = table["cases"].get<long long>();
    // Checked before the share so that the reason fits: in a 10-case study, case 12 is no case at
    // all, whereas case 7 in share 2/3 belongs to another share.
    if (number < 1 || number > cases)
        return "case " + std::to_string(number) + " is not a case of the study (1 to " +
               std::to_string(cases) + ")";
    if (number <= first || number > last)
        return "case " + std::to_string(number) + " is not of the table's share " +
               table["shard"].get<std::string>() + " (cases " + std::to_string(first + 1) + " to " +
               std::to_string(last) + ")";
    const std::vector<std::string>& results = studyResultColumns();
    const std::vector<std::string>& fan = studyFanColumns();
    // Fan columns are allowed here but not asked for below, so a table made without a fan curve
    // passes.
    for (const auto& [name, value] : row.items())
        if (name != "case" && name != "inputs" && name != "reason" && !isOneOf(name, results) &&
            !isOneOf(name, fan))
            return shownText(name) + ": not a column of a study table";
    if (!row.contains("inputs")) return "inputs: missing";
    const CaseJson& inputs = row["inputs"];
    if (!inputs.is_object())
        return "inputs: " + shownValue(inputs) + " is not an object of inputs and values";
    // A row's inputs may be fewer than the table's but not others, since a listed case need not
    // change every input.
    for (const auto& [input, value] : inputs.items())
        if (std::find(table["inputs"].begin(), table["inputs"].end(), CaseJson(input)) ==
            table["inputs"].end())
            return "inputs." + shownText(input) + ": not an input of the table";
    // A result that a case does not have must be given as null; leaving the column out is refused.
    for (const std::string& column : results)
        if (!row.contains(column)) return column + ": missing";
    if (!row.contains("reason")) return "reason: missing";
    if (!isStringOf(row["status"], kStatuses))
        return "status: " + shownValue(row["status"]) + " is not done, refused or not run";
    if (!row["solver"].is_null() && !isStringOf(row["solver"], kSolvers))
        return "solver: " + shownValue(row["solver"]) + " is neither \"exact\" nor \"converged\"";
    // What remains is null or of its column's type: text for the reason and the fan's note, a
    // number for the others. The four names skipped have been checked above by rules of their own.
    for (const auto& [name, value] : row.items()) {
        if (name == "case" || name == "inputs" || name == "status" || name == "solver") continue;
        const bool text = name == "reason" || name == "fan_note";
        if (value.is_null() || (text ? value.is_string() : value.is_number())) continue;
        return name + ": " + shownValue(value) + (text ? " is not a text" : " is not a number");
    }
    return "";
}

// Takes a digest that isDigest has accepted: get throws on a value that is not a string.
std::string digestStart(const CaseJson& digest) {
    return digest.get<std::string>().substr(0, 12);
}

// Expects a fan that runProblem has accepted, either null or with both of its members.
std::string fanText(const CaseJson& fan) {
    if (fan.is_null()) return "no fan curve";
    return shownText(fan["file"].get<std::string>()) + " (SHA-256 " + digestStart(fan["sha256"]) + "...)";
}

// The dump writes the number as JSON does, so a target of 95.5 is shown as "95.5 %".
std::string targetText(const CaseJson& target) {
    return target.is_null() ? "none" : target.dump() + " %";
}

// What differs between the options of two runs, "" when nothing does.
std::string runDifference(const CaseJson& run, const CaseJson& other) {
    // Both runs must have passed runProblem. The first difference found is the one reported, with
    // the study file ahead of the options.
    if (run["study_sha256"] != other["study_sha256"])
        return "the study file differs (SHA-256 " + digestStart(run["study_sha256"]) + "... against " +
               digestStart(other["study_sha256"]) + "...)";
    if (run["solver"] != other["solver"])
        return "the base case's solver differs (" + shownText(run["solver"].get<std::string>()) +
               " against " + shownText(other["solver"].get<std::string>()) + ")";
    if (run["fan"] != other["fan"])
        return "the fan curve differs (" + fanText(run["fan"]) + " against " + fanText(other["fan"]) + ")";
    if (run["target"] != other["target"])
        return "the target differs (" + targetText(run["target"]) + " against " +
               targetText(other["target"]) + ")";
    const auto criterionText = [](const CaseJson& run) {
        return run.contains("criterion_pa") ? shownValue(run["criterion_pa"]) + " Pa"
                                            : std::string("none given");
    };
    // An absent criterion is read as null, so two runs without one agree and a run with one
    // differs from a run without. A null written in the table cannot blur this, as runProblem
    // refuses it.
    if (run.value("criterion_pa", CaseJson()) != other.value("criterion_pa", CaseJson()))
        return "the criterion differs (" + criterionText(run) + " against " + criterionText(other) + ")";
    return "";
}

}  // namespace

// Every table is checked by itself, then held against the first, and its rows are put into one map
// by case number. The merge stops at the first problem and leaves merged untouched. Shares may
// overlap and may leave gaps; neither is refused here.
bool mergeStudyTables(const std::vector<CaseJson>& tables, const std::vector<std::string>& names,
                      CaseJson& merged, std::string& problem) {
    const auto nameOf = [&names](std::size_t t) {
        return t < names.size() ? names[t] : "table " + std::to_string(t + 1);
    };
    if (tables.empty()) {
        problem = "no tables to merge";
        return false;
    }
    // Each case with the table it was taken from.
    std::map<long long, std::pair<CaseJson, std::size_t>> rows;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const CaseJson& table = tables[t];
        long long first = 0, last = 0;
        if (std::string why = tableProblem(table, first, last); !why.empty()) {
            problem = nameOf(t) + ": " + why;
            return false;
        }
        // The first table is compared with itself, which costs little and means tables[0] has
        // already been checked by the time another table is held against it.
        if (table["study"] != tables[0]["study"] || table["cases"] != tables[0]["cases"] ||
            table["inputs"] != tables[0]["inputs"]) {
            problem = nameOf(t) + ": a table of another study than " + nameOf(0);
            return false;
        }
        if (std::string why = runDifference(table["run"], tables[0]["run"]); !why.empty()) {
            problem = nameOf(t) + ": a table of another run than " + nameOf(0) + ": " + why;
            return false;
        }
        // Kept per table: a case given twice in one table is refused even when both rows are
        // equal, while the same case in two tables may be reconciled below.
        std::set<long long> seen;
        const CaseJson& tableRows = table["rows"];
        for (std::size_t r = 0; r < tableRows.size(); ++r) {
            const CaseJson& row = tableRows[r];
            const std::string where = nameOf(t) + ": row " + std::to_string(r + 1) + ": ";
            long long number = 0;
            if (std::string why = rowProblem(row, table, first, last, number); !why.empty()) {
                problem = where + why;
                return false;
            }
            if (!seen.insert(number).second) {
                problem = where + "case " + std::to_string(number) + " is given twice in the table";
                return false;
            }
            // emplace leaves a row that is already there as it is and returns its place, so the
            // two rows can be compared. Equal rows need nothing more.
            const auto [at, added] = rows.emplace(number, std::make_pair(row, t));
            if (added || at->second.first == row) continue;
            // A case stopped or failed in one share and run in another (a share run again) is taken
            // from the one that ran it.
            const auto unfinished = [](const CaseJson& r) {
                return r["status"] == "not run" || r["status"] == "failed";
            };
            // If both rows are unfinished but differ, the later table's row stands. The table
            // index is replaced along with the row, so that a later conflict names the table the
            // row really came from.
            if (unfinished(at->second.first)) {
                at->second = {row, t};
            } else if (!unfinished(row)) {
                // Two finished rows must agree. "refused" counts as finished, so a case done in
                // one table and refused in another ends the merge.
                problem = "case " + std::to_string(number) + " has different results in " +
                          nameOf(at->second.second) + " and " + nameOf(t);
                return false;
            }
        }
    }
    std::vector<CaseJson> ordered;
    // The map runs by case number, so the rows come out in study order whatever order the tables
    // were given in. The rows are moved, which leaves the map unusable afterwards.
    for (auto& [number, row] : rows) ordered.push_back(std::move(row.first));
    // Written as share 1/1, so that its range is the whole study and the merged table could itself
    // be merged again. The tables' own "complete" values are not carried over.
    merged = studyTable(tables[0]["study"], tables[0]["run"], tables[0]["cases"], 1, 1, tables[0]["inputs"],
                        std::move(ordered));
    return true;
}

}  // namespace radon
