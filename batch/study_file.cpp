#include "batch/study_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "batch/case_run.h"

namespace radon {

namespace {

// The most cases a study may make, to catch a step that was meant to be larger.
constexpr std::size_t kMostCases = 1000000;

struct PlaceStep {
    std::string name;
    bool indexed = false;
    bool every = false;  // [*]
    std::size_t index = 0;
};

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
            const std::string inside = part.substr(open + 1, part.size() - open - 2);
            step.indexed = true;
            if (inside == "*") {
                step.every = true;
            } else {
                const auto [end, error] =
                    std::from_chars(inside.data(), inside.data() + inside.size(), step.index);
                if (error != std::errc() || end != inside.data() + inside.size() || inside.empty())
                    return false;
            }
        }
        steps.push_back(step);
    }
    return !steps.empty();
}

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
        return setAt(node[step.name], steps, at + 1, value, here, problem);
    }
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
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) return static_cast<long long>(rounded);
    return rounded;
}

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
    if (count > static_cast<double>(kMostCases)) {
        problem = "vary." + input + ": more than " + std::to_string(kMostCases) + " values";
        return false;
    }
    for (long long i = 0; i < static_cast<long long>(count); ++i)
        values.push_back(steppedValue(from + static_cast<double>(i) * step));
    return true;
}

bool combinations(const CaseJson& vary, Study& study, std::string& problem) {
    std::vector<std::vector<CaseJson>> values;
    std::size_t total = 1;
    for (const auto& [input, given] : vary.items()) {
        study.inputs.push_back(input);
        values.emplace_back();
        if (!valuesOf(shownText(input), given, values.back(), problem)) return false;
        total *= values.back().size();
        if (total > kMostCases) {
            problem = "vary: more than " + std::to_string(kMostCases) + " cases";
            return false;
        }
    }
    for (std::size_t n = 0; n < total; ++n) {
        StudyCase c;
        std::size_t rest = n;
        for (std::size_t i = values.size(); i-- > 0;) {
            c.changes.insert(c.changes.begin(), {study.inputs[i], values[i][rest % values[i].size()]});
            rest /= values[i].size();
        }
        study.cases.push_back(std::move(c));
    }
    return true;
}

// "" when the place names an input of the case format of the model, or why not: an unknown field
// (with the nearest name), a list named without its entry, or a field of a field that has none.
std::string placeProblem(BatchModel model, const std::vector<PlaceStep>& steps) {
    const std::vector<std::string>& top = caseObjectFields(model, "");
    const PlaceStep& first = steps[0];
    if (std::find(top.begin(), top.end(), first.name) == top.end())
        return "unknown field" + didYouMean(first.name, top);
    const bool list = first.name == "pits" || first.name == "mats";
    if (first.indexed && !list) return shownText(first.name) + " is not a list, so it has no entries";
    if (steps.size() == 1) return "";
    const std::vector<std::string>& fields = caseObjectFields(model, first.name);
    if (fields.empty()) return shownText(first.name) + " is a value, not an object of fields";
    if (list && !first.indexed)
        return first.name + " is a list: name one entry (" + first.name + "[0]." + shownText(steps[1].name) +
               ") or every one (" + first.name + "[*]." + shownText(steps[1].name) + ")";
    const PlaceStep& second = steps[1];
    if (std::find(fields.begin(), fields.end(), second.name) == fields.end())
        return "unknown field" + didYouMean(second.name, fields);
    if (second.indexed || steps.size() > 2)
        return shownText(second.name) + " is a value, not a list or an object";
    return "";
}

bool listedCases(const CaseJson& cases, Study& study, std::string& problem) {
    if (!cases.is_array() || cases.empty()) {
        problem = "cases: give a list of cases, each an object of inputs and values";
        return false;
    }
    for (std::size_t n = 0; n < cases.size(); ++n) {
        if (!cases[n].is_object()) {
            problem = "cases[" + std::to_string(n) + "]: give an object of inputs and values";
            return false;
        }
        StudyCase c;
        for (const auto& [input, value] : cases[n].items()) {
            c.changes.push_back({input, value});
            if (std::find(study.inputs.begin(), study.inputs.end(), input) == study.inputs.end())
                study.inputs.push_back(input);
        }
        study.cases.push_back(std::move(c));
    }
    return true;
}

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
    const bool made = json.contains("vary") ? (json["vary"].is_object() && !json["vary"].empty()
                                                   ? combinations(json["vary"], study, problem)
                                                   : (problem = "vary: give an object of inputs", false))
                                            : listedCases(json["cases"], study, problem);
    if (!made) return false;
    // The base with every input written out, so that an input of the defaults can be varied too
    // (a base that cannot be settled is varied as written; its cases say what is wrong).
    CaseJson base = json["base"];
    BatchRequest request;
    std::string ignored;
    if (caseToRequest(base, request, ignored)) settledCaseJson(request, base, ignored);
    // Every input named must be one of the case format, at a place the case has: a study that
    // names another is refused before it runs (it would only run every case as refused).
    const bool varied = json.contains("vary");
    for (std::size_t n = 0; n < study.cases.size(); ++n) {
        StudyCase& c = study.cases[n];
        c.json = base;
        for (const auto& [input, value] : c.changes) {
            const std::string where = varied ? "vary: " : "cases[" + std::to_string(n) + "]: ";
            std::vector<PlaceStep> steps;
            const CaseJson model = c.json.is_object() ? c.json.value("model", CaseJson()) : CaseJson();
            if (parsePlace(input, steps) && (model == "pit" || model == "mat")) {
                const std::string why =
                    placeProblem(model == "pit" ? BatchModel::Pit : BatchModel::Mat, steps);
                if (!why.empty()) {
                    problem = where + shownText(input) + ": " + why;
                    return false;
                }
            }
            if (!setCaseInput(c.json, input, value, problem)) {
                problem = where + (problem.rfind(shownText(input), 0) == 0 ? "" : shownText(input) + ": ") +
                          problem;
                return false;
            }
        }
    }
    std::ostringstream fingerprint;
    fingerprint << std::hex << std::hash<std::string>{}(json.dump());
    study.fingerprint = fingerprint.str();
    return true;
}

}  // namespace radon
