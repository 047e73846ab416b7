/*
 * Reads a study, a base case with inputs to vary or a list of cases, and hands out its cases one
 * at a time. StudyReader::read checks the object's shape, fills either values_ or listed_ of
 * StudyCases, settles the base and tries the named inputs on a copy of it before accepting the
 * study. Finished cases are not stored: StudyCases works out the changes for an index and lays
 * them on a fresh copy of the base through setCaseInput. Failures in reading come back as false
 * with a text in problem.
 */
#include "batch/study_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "batch/case_run.h"
#include "batch/digest.h"
#include "batch/record_file.h"

namespace radon {

namespace {

// The changes of a vary study's cases, written out, may come to no more than a study file of
// listed cases could hold (a few large values in every combination would fill the rows).
constexpr std::size_t kMostChangeBytes = 32 * 1024 * 1024;
// The wording of kMostChangeBytes in messages; the two have to change together.
const std::string kMostChangeText = "32 MB";
// As read by readJsonFile.
constexpr std::size_t kLargestStudyFile = 64 * 1024 * 1024;

const std::string kMostCasesText = std::to_string(kMostStudyCases);
const std::string kMostInputsText = std::to_string(kMostStudyInputs);

struct PlaceStep {
    std::string name;
    bool indexed = false;
    bool every = false;  // [*]
    std::size_t index = 0;
};

// Splits a place at its dots: pits[0].x_ft becomes the step pits with index 0 and the step x_ft.
// Steps are appended, so the caller passes an empty vector; an empty place yields none and is
// refused.
bool parsePlace(const std::string& place, std::vector<PlaceStep>& steps) {
    std::istringstream parts(place);
    std::string part;
    while (std::getline(parts, part, '.')) {
        PlaceStep step;
        const std::size_t open = part.find('[');
        step.name = part.substr(0, open);
        if (step.name.empty()) return false;
        if (open != std::string::npos) {
            if (part.back() != ']') return false;
            // The part has [ at open and ends in ], so it is at least open + 2 long and the length
            // cannot wrap below zero.
            const std::string inside = part.substr(open + 1, part.size() - open - 2);
            step.indexed = true;
            if (inside == "*") {
                step.every = true;
            } else {
                const auto [end, error] =
                    std::from_chars(inside.data(), inside.data() + inside.size(), step.index);
                // from_chars takes no sign for an unsigned number and stops at the first character
                // that is no digit: [-1] and a number too large for size_t fail by the error, [1x]
                // by end falling short of the text's end.
                if (error != std::errc() || end != inside.data() + inside.size() || inside.empty())
                    return false;
            }
        }
        steps.push_back(step);
    }
    return !steps.empty();
}

// Handles steps[at] and calls itself for the next step, writing value at the last one; reached is
// the place so far, for the messages. On false the node may already be altered, as when [*] has
// set a field in the first entry and the second is not an object.
bool setAt(CaseJson& node, const std::vector<PlaceStep>& steps, std::size_t at, const CaseJson& value,
           const std::string& reached, std::string& problem) {
    const PlaceStep& step = steps[at];
    const std::string here = reached.empty() ? step.name : reached + "." + step.name;
    if (!node.is_object()) {
        problem = shownText(reached) + ": not an object, so it has no " + shownText(step.name);
        return false;
    }
    const bool last = at + 1 == steps.size();
    if (!step.indexed) {
        if (last) {
            // An input given in the other unit takes the place of the base's (x_m for x_ft).
            for (const std::string& other : sameInputNames(step.name)) node.erase(other);
            node[step.name] = value;
            return true;
        }
        // An object the base leaves out (ground, leaks) is made, to hold the input varied.
        if (!node.contains(step.name)) node[step.name] = CaseJson::object();
        return setAt(node[step.name], steps, at + 1, value, here, problem);
    }
    // contains comes first because operator[] on a JSON object that can change would insert a null
    // under a missing name.
    if (!node.contains(step.name) || !node[step.name].is_array()) {
        problem = shownText(here) + ": the base case has no list " + shownText(step.name);
        return false;
    }
    CaseJson& list = node[step.name];
    std::vector<std::size_t> indexes;
    if (step.every) {
        for (std::size_t i = 0; i < list.size(); ++i) indexes.push_back(i);
    } else if (step.index < list.size()) {
        indexes.push_back(step.index);
    } else {
        problem = shownText(here) + "[" + std::to_string(step.index) + "]: the case has " +
                  std::to_string(list.size()) + " " + shownText(step.name);
        return false;
    }
    for (std::size_t i : indexes) {
        const std::string entry = here + "[" + std::to_string(i) + "]";
        if (last) {
            list[i] = value;
        } else if (!setAt(list[i], steps, at + 1, value, entry, problem)) {
            return false;
        }
    }
    return true;
}

// A value of from/to/step: the decimal the text of from + i x step would be written as, not the
// sum's last binary digits (0.1 + 2 x 0.1 is 0.3).
CaseJson steppedValue(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    double rounded = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), rounded);
    // A whole number becomes an integer, so that 2.0 is written as 2; the bound keeps the cast
    // within long long.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) return static_cast<long long>(rounded);
    return rounded;
}

// Appends the values of one vary entry: a given list as it stands, or the steps of a range. On
// true at least one value was added, which the division in combinations and the trial of first
// values rely on.
bool valuesOf(const std::string& input, const CaseJson& given, std::vector<CaseJson>& values,
              std::string& problem) {
    if (given.is_array()) {
        if (given.empty()) {
            problem = "vary." + input + ": give at least one value";
            return false;
        }
        for (const CaseJson& value : given) values.push_back(value);
        return true;
    }
    if (!given.is_object() || given.size() != 3 || !given.contains("from") || !given.contains("to") ||
        !given.contains("step") || !given["from"].is_number() || !given["to"].is_number() ||
        !given["step"].is_number()) {
        problem = "vary." + input + ": give a list of values or {\"from\": A, \"to\": B, \"step\": S}";
        return false;
    }
    const double from = given["from"].get<double>(), to = given["to"].get<double>(),
                 step = given["step"].get<double>();
    if (!(step > 0) || to < from) {
        problem = "vary." + input + ": the step must be above 0 and \"to\" not below \"from\"";
        return false;
    }
    // A little slack, so that a "to" reached by the steps is not lost to rounding.
    const double count = std::floor((to - from) / step + 1e-9) + 1;
    // Compared as a double, before the cast, so that a tiny step over a wide range is refused
    // rather than overflowing the loop's counter. From 0 to 0.3 by 0.1 the quotient is just under
    // 3, the slack lifts it past 3 and the count is 4.
    if (count > static_cast<double>(kMostStudyCases)) {
        problem = "vary." + input + ": more than " + kMostCasesText + " values";
        return false;
    }
    for (long long i = 0; i < static_cast<long long>(count); ++i)
        values.push_back(steppedValue(from + static_cast<double>(i) * step));
    return true;
}

// Puts the name of input i in study.inputs and its values in values[i], the order by which
// changesAt later pairs them. Counts and written sizes are worked out here, but no combination is
// built.
bool combinations(const CaseJson& vary, Study& study, std::vector<std::vector<CaseJson>>& values,
                  std::string& problem) {
    if (vary.size() > kMostStudyInputs) {
        problem = "vary: more than " + kMostInputsText + " inputs";
        return false;
    }
    std::size_t total = 1;
    for (const auto& [input, given] : vary.items()) {
        study.inputs.push_back(input);
        values.emplace_back();
        if (!valuesOf(shownText(input), given, values.back(), problem)) return false;
        total *= values.back().size();
        if (total > kMostStudyCases) {
            problem = "vary: more than " + kMostCasesText + " cases";
            return false;
        }
    }
    // Every value of an input is in total / (its count) cases, written as "input": value,
    double bytes = 0;
    // With 2 and 3 values there are 6 cases, and a value of the first input is in 6 / 2 = 3 of
    // them. The 4 added per value stands for two quotes, a colon and a comma. The sum is a double
    // so that a large product cannot wrap.
    for (std::size_t i = 0; i < values.size(); ++i) {
        double written = 0;
        for (const CaseJson& value : values[i])
            written += static_cast<double>(study.inputs[i].size() + 4 + value.dump().size());
        bytes += written * static_cast<double>(total / values[i].size());
    }
    if (bytes > static_cast<double>(kMostChangeBytes)) {
        problem =
            "vary: the inputs and values of the cases come to more than " + kMostChangeText + " written out";
        return false;
    }
    return true;
}

// "" when the place names an input of the case format of the model, or why not: an unknown field
// (with the nearest name), a list named without its entry, or a field of a field that has none.
std::string placeProblem(BatchModel model, const std::vector<PlaceStep>& steps) {
    std::string object;  // the place of the object whose field the step names ("" for the case)
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PlaceStep& step = steps[i];
        // The place is kept without indexes, so pits[0].x_ft asks for the fields of the case, then
        // those of pits, and the entries of a list are checked alike. Whether the entry exists is
        // left to setAt.
        const std::vector<std::string>& fields = caseObjectFields(model, object);
        if (std::find(fields.begin(), fields.end(), step.name) == fields.end())
            return "unknown field" + didYouMean(step.name, fields);
        const std::string place = object.empty() ? step.name : object + "." + step.name;
        const bool list = isCaseList(place);
        if (step.indexed && !list)
            return shownText(step.name) +
                   (i == 0 ? " is not a list, so it has no entries" : " is a value, not a list or an object");
        // Comes before the list test, so a place may end at a whole list, such as pits, and
        // replace it.
        if (i + 1 == steps.size()) return "";
        if (list && !step.indexed)
            return step.name + " is a list: name one entry (" + step.name + "[0]." +
                   shownText(steps[i + 1].name) + ") or every one (" + step.name + "[*]." +
                   shownText(steps[i + 1].name) + ")";
        if (caseObjectFields(model, place).empty())
            return shownText(step.name) +
                   (i == 0 ? " is a value, not an object of fields" : " is a value, not a list or an object");
        object = place;
    }
    return "";
}

// The cases listed; their values are taken out of `taken` (the same list, the caller's to give up)
// rather than copied when there is one.
bool listedCases(const CaseJson& cases, CaseJson* taken, Study& study, std::vector<CaseChanges>& listed,
                 std::string& problem) {
    if (!cases.is_array() || cases.empty()) {
        problem = "cases: give a list of cases, each an object of inputs and values";
        return false;
    }
    if (cases.size() > kMostStudyCases) {
        problem = "cases: more than " + kMostCasesText + " cases";
        return false;
    }
    listed.reserve(cases.size());
    std::size_t bytes = 0;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        if (!cases[n].is_object()) {
            problem = "cases[" + std::to_string(n) + "]: give an object of inputs and values";
            return false;
        }
        CaseChanges changes;
        for (auto change = cases[n].begin(); change != cases[n].end(); ++change) {
            const std::string& input = change.key();
            // Measured before the line below may move the value out and leave a null behind.
            bytes += input.size() + 4 + change.value().dump().size();
            // The name is known to be there, so operator[] inserts nothing and the loop's iterator
            // stays valid though taken and cases are the same list.
            changes.push_back({input, taken ? std::move((*taken)[n][input]) : change.value()});
            if (std::find(study.inputs.begin(), study.inputs.end(), input) != study.inputs.end()) continue;
            if (study.inputs.size() == kMostStudyInputs) {
                problem =
                    "cases[" + std::to_string(n) + "]: more than " + kMostInputsText + " inputs in the study";
                return false;
            }
            study.inputs.push_back(input);
        }
        if (bytes > kMostChangeBytes) {
            problem = "cases: the inputs and values of the cases come to more than " + kMostChangeText +
                      " written out";
            return false;
        }
        listed.push_back(std::move(changes));
    }
    return true;
}

// Counts the entries of the list "cases" of the study's object as the parser meets them.
class ListedCaseCounter : public nlohmann::json_sax<CaseJson> {
  public:
    explicit ListedCaseCounter(std::size_t most) : most_(most) {}
    std::size_t count() const { return count_; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        // Counted before depth_ rises, so a case that is an object counts as an entry of the list
        // while what it holds lies deeper and does not.
        const bool more = value();
        ++depth_;
        return more;
    }
    bool key(string_t& name) override {
        if (depth_ == 1) casesNext_ = name == "cases";
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        const bool more = value();
        if (depth_ == 1 && casesNext_) inCases_ = true;
        ++depth_;
        return more;
    }
    bool end_array() override {
        if (--depth_ == 1) inCases_ = false;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // depth_ is the number of open objects and arrays: 1 inside the study, 2 inside its list, so
    // {"cases": [{"a": 1}, {"a": 2}]} counts 2. Returning false makes the parser stop, which
    // happens at most_ + 1 entries, so a huge list is not read to its end.
    bool value() {
        if (inCases_ && depth_ == 2) ++count_;
        return count_ <= most_;
    }
    std::size_t most_;
    std::size_t depth_ = 0;
    bool casesNext_ = false;  // the value after the study's key "cases"
    bool inCases_ = false;
    std::size_t count_ = 0;
};

}  // namespace

bool setCaseInput(CaseJson& json, const std::string& place, const CaseJson& value, std::string& problem) {
    std::vector<PlaceStep> steps;
    if (!parsePlace(place, steps)) {
        problem = shownText(place) +
                  ": not the name of an input (e.g. slab.length_ft, pits[0].x_ft, pits[*].suction_pa)";
        return false;
    }
    return setAt(json, steps, 0, value, "", problem);
}

bool readStudy(const CaseJson& json, Study& study, std::string& problem) {
    return StudyReader::read(json, nullptr, study, problem);
}

// Takes the values of listed cases out of json rather than copying them; json keeps the names, but
// the values taken are left null, so it no longer holds the study.
bool readStudy(CaseJson&& json, Study& study, std::string& problem) {
    return StudyReader::read(json, &json, study, problem);
}

// taken is either null or the same object as json, through which listed values may be moved out.
// study is cleared first, and after a false return it may be partly filled.
bool StudyReader::read(const CaseJson& json, CaseJson* taken, Study& study, std::string& problem) {
    study = Study{};
    if (!json.is_object()) {
        problem = "a study is an object ({...}) with a base case and its cases or the inputs to vary";
        return false;
    }
    for (const auto& [name, value] : json.items()) {
        if (name != "base" && name != "vary" && name != "cases" && name != "note") {
            problem = shownText(name) + ": unknown field (a study has base, and vary or cases)";
            return false;
        }
    }
    if (!json.contains("base") || !json["base"].is_object()) {
        problem = "base: give the base case ({\"model\": ...})";
        return false;
    }
    if (json.contains("vary") == json.contains("cases")) {
        problem = "give either vary (inputs to combine) or cases (a list), not both or neither";
        return false;
    }
    // Hashed before the cases are read, as listedCases may move values out of json and change what
    // dump gives.
    std::ostringstream fingerprint;
    fingerprint << std::hex << std::hash<std::string>{}(json.dump());
    StudyCases& cases = study.cases;
    const bool made = json.contains("vary") ? (json["vary"].is_object() && !json["vary"].empty()
                                                   ? combinations(json["vary"], study, cases.values_, problem)
                                                   : (problem = "vary: give an object of inputs", false))
                                            : listedCases(json["cases"], taken ? &(*taken)["cases"] : nullptr,
                                                          study, cases.listed_, problem);
    if (!made) return false;
    if (json.contains("vary")) cases.varied_ = study.inputs;
    // The base with every input written out, so that an input of the defaults can be varied too
    // (a base that cannot be settled is varied as written; its cases say what is wrong).
    cases.base_ = json["base"];
    BatchRequest request;
    std::string ignored;
    if (caseToRequest(cases.base_, request, ignored)) settledCaseJson(request, cases.base_, ignored);
    // Every input named must be one of the case format, at a place the case has: a study that
    // names another is refused before it runs (it would only run every case as refused). A vary
    // input is tried with its first value, a listed case with all of its changes.
    const bool varied = json.contains("vary");
    // Null when the base names no model; then neither comparison below holds, the field check is
    // skipped and setCaseInput alone judges the place.
    const CaseJson model = cases.base_.is_object() ? cases.base_.value("model", CaseJson()) : CaseJson();
    const auto tryChanges = [&](const CaseChanges& changes, const std::string& where) {
        CaseJson tried = cases.base_;
        for (const auto& [input, value] : changes) {
            std::vector<PlaceStep> steps;
            if (parsePlace(input, steps) && (model == "pit" || model == "mat")) {
                const std::string why =
                    placeProblem(model == "pit" ? BatchModel::Pit : BatchModel::Mat, steps);
                if (!why.empty()) {
                    problem = where + shownText(input) + ": " + why;
                    return false;
                }
            }
            if (!setCaseInput(tried, input, value, problem)) {
                problem = where + (problem.rfind(shownText(input), 0) == 0 ? "" : shownText(input) + ": ") +
                          problem;
                return false;
            }
        }
        return true;
    };
    if (varied) {
        // There is a first value for each input, as valuesOf refuses an empty list. A later value
        // that cannot be set shows up as the problem of its own case in operator[].
        CaseChanges first;
        for (std::size_t i = 0; i < cases.varied_.size(); ++i)
            first.push_back({cases.varied_[i], cases.values_[i].front()});
        if (!tryChanges(first, "vary: ")) return false;
    } else {
        for (std::size_t n = 0; n < cases.listed_.size(); ++n)
            if (!tryChanges(cases.listed_[n], "cases[" + std::to_string(n) + "]: ")) return false;
    }
    study.fingerprint = fingerprint.str();
    return true;
}

bool readStudyFile(const std::filesystem::path& file, Study& study, std::string& problem) {
    {
        // A file that cannot be read or parsed is told by readJsonFile.
        std::string text, ignored;
        // A first pass that counts the listed cases without building their JSON, so an overlong
        // list is refused before readJsonFile makes the whole tree. The count stops at one past
        // the limit, hence the test for more.
        if (readRegularFile(file, "a JSON", kLargestStudyFile, text, ignored) &&
            listedStudyCases(text, kMostStudyCases) > kMostStudyCases) {
            problem = file.string() + ": cases: more than " + kMostCasesText + " cases";
            return false;
        }
    }
    std::string text;
    std::optional<CaseJson> json = readJsonFile(file, problem, &text);
    if (!json) return false;
    std::string baseSolver;
    // Kept apart because read puts the settled form of the base in the study, and copied now
    // because json is given up below.
    CaseJson writtenBase = CaseJson::object();
    std::optional<std::string> note;
    if (json->is_object()) {
        if (json->contains("base") && (*json)["base"].is_object()) writtenBase = (*json)["base"];
        if (json->contains("note") && (*json)["note"].is_string()) note = (*json)["note"].get<std::string>();
    }
    if (writtenBase.contains("solver") && writtenBase["solver"].is_string())
        baseSolver = writtenBase["solver"].get<std::string>();
    // The fields below are set after the call, as read starts by resetting study. The digest is of
    // the text readJsonFile handed back, not of the parsed JSON.
    if (readStudy(std::move(*json), study, problem)) {
        study.fileSha256 = sha256Hex(text);
        study.baseSolver = baseSolver;
        study.writtenBase = std::move(writtenBase);
        study.note = std::move(note);
        return true;
    }
    problem = file.string() + ": " + problem;
    return false;
}

// On malformed text the count is of the entries met before the error.
std::size_t listedStudyCases(const std::string& text, std::size_t most) {
    ListedCaseCounter counter(most);
    CaseJson::sax_parse(text, &counter);
    return counter.count();
}

// Listed cases take precedence; otherwise the size is the product of the value counts, 2 and 3
// giving 6. For a study read here, combinations has held that product within kMostStudyCases.
std::size_t StudyCases::size() const {
    if (!listed_.empty()) return listed_.size();
    if (values_.empty()) return 0;
    std::size_t total = 1;
    for (const std::vector<CaseJson>& list : values_) total *= list.size();
    return total;
}

CaseChanges StudyCases::changesAt(std::size_t index) const {
    if (!listed_.empty()) return listed_[index];
    // The digits of the index in the counts of the inputs, the last input the fastest.
    CaseChanges changes(values_.size());
    // With 2 and 3 values, index 4 gives 4 % 3 = 1 for the last input and carries 4 / 3 = 1 to the
    // first, so both take their second value. The index must be below size(), as at() makes sure.
    for (std::size_t i = values_.size(); i-- > 0;) {
        changes[i] = {varied_[i], values_[i][index % values_[i].size()]};
        index /= values_[i].size();
    }
    return changes;
}

// Builds the case anew on each call. The first change that cannot be set ends the loop, with the
// reason in c.problem and the changes before it already in c.json.
StudyCase StudyCases::operator[](std::size_t index) const {
    StudyCase c;
    c.changes = changesAt(index);
    c.json = base_;
    for (const auto& [input, value] : c.changes)
        if (!setCaseInput(c.json, input, value, c.problem)) break;
    return c;
}

StudyCase StudyCases::at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("no case " + std::to_string(index + 1) + " in the study");
    return (*this)[index];
}

// From the first case added on, size() and changesAt go by the listed cases alone.
void StudyCases::push_back(CaseChanges changes) {
    listed_.push_back(std::move(changes));
}

}  // namespace radon
