// The workbench's readers of what a user hands it (study files, fan curves, field tests, the
// tables merge joins), fed damaged copies of good files: under the sanitizers (the test command's
// second build) no input may reach undefined behaviour, and each reader either gives what it
// promises or refuses in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "batch/case_file.h"
#include "batch/fan_curve.h"
#include "batch/json_text.h"
#include "batch/study_file.h"
#include "batch/study_table.h"
#include "batch/test_file.h"
#include "tests/batch/batch_fixture.h"
#include "tests/support/mutations.h"

namespace radon {
namespace {

using testing::Mutator;

// Damages known good texts at random, hands each copy to a reader and checks the outcome: a
// refusal goes to expectOneLine and ends that round, while an accepted text has its promised
// properties checked and is passed on to the next step. JSON inputs are damaged through
// damagedJson, CSV ones by the mutator directly. Each test seeds its own Mutator with a constant,
// so its damage doesn't depend on the other tests. This count applies to each good study and to
// the merge; the two CSV tests run twice as many rounds.
constexpr int kRounds = 1000;

// A refusal is one line of a sensible length, whatever the input held.
void expectOneLine(const std::string& problem, const std::string& input) {
    // The input is printed only here, since an empty refusal says nothing itself; the other two
    // checks print the refusal.
    EXPECT_FALSE(problem.empty()) << input;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    EXPECT_LT(problem.size(), 600u) << problem;
}

// A JSON value in place of another: the file stays JSON, but its values are wrong.
void replaceAValue(Mutator& mutator, std::string& text) {
    // Each entry is valid JSON by itself. 1e999 is beyond a double's range and the 22-digit
    // integer beyond 64 bits; the others change the type, the sign or the size of a value.
    static const std::vector<std::string> kValues = {
        "0",  "-3", "1.5", "1e999",      "\"1\"", "\"x\"",       "null",     "true",
        "[]", "{}", "[1]", "{\"a\": 1}", "101",   "\"not run\"", "\"done\"", "9999999999999999999999"};
    // An empty text has no position to pick, so pick is not called with 0.
    const std::size_t from =
        text.empty() ? 0 : static_cast<std::size_t>(mutator.pick(static_cast<int>(text.size())));
    // These characters can begin a JSON value. The search starts anywhere, so it may also hit a
    // key, or a letter or digit inside a string; a text that no longer parses is then simply a
    // refusal for the caller to check.
    const std::size_t start = text.find_first_of("-0123456789\"[{tfn", from);
    // The search does not wrap round: with nothing found after the picked position, the text stays
    // as it is.
    if (start == std::string::npos) return;
    std::size_t end = start + 1;
    if (text[start] == '"') {
        // Both quotes belong to the value: "pit" starting at 10 has its closing quote at 14, so
        // end is 15. An unclosed string runs to the end of the text.
        end = text.find('"', start + 1);
        end = end == std::string::npos ? text.size() : end + 1;
    } else if (text[start] == '[' || text[start] == '{') {
        // The whole list or object.
        int depth = 0;
        // The opening bracket makes the depth 1 at once, so the loop cannot stop on its first
        // character. Both kinds of bracket share one count: in [10, [1]] it goes 1, 2, 1, 0 and
        // stops at the last bracket.
        for (end = start; end < text.size(); ++end) {
            depth += text[end] == '[' || text[end] == '{' ? 1 : text[end] == ']' || text[end] == '}' ? -1 : 0;
            if (depth == 0) break;
        }
        // Steps past the closing bracket; when none was found, end is already the text's size and
        // must not go beyond it.
        end = std::min(end + 1, text.size());
    } else {
        // A number or a bare word ends before its delimiter, which stays: of 400} only 400 is
        // replaced.
        end = text.find_first_of(",]} \n", start);
        if (end == std::string::npos) end = text.size();
    }
    text.replace(start, end - start,
                 kValues[static_cast<std::size_t>(mutator.pick(static_cast<int>(kValues.size())))]);
}

// The damage of the data files, wrong values in JSON that stays JSON, and what only JSON can hold:
// deep nesting and a key given twice.
std::string damagedJson(Mutator& mutator, const std::string& good) {
    std::string text = good;
    // One to three steps, each working on what the step before left.
    const int steps = 1 + mutator.pick(3);
    for (int step = 0; step < steps; ++step) {
        const std::size_t at =
            text.empty() ? 0 : static_cast<std::size_t>(mutator.pick(static_cast<int>(text.size())));
        // Cases 0, 1 and 2 come up one time in six each; the default takes the other three, so
        // half the steps replace a value.
        switch (mutator.pick(6)) {
            case 0:
                text = mutator.mutate(text);
                break;
            case 1:
                // 60 to 69 opening brackets of one kind, with no closing ones added.
                text.insert(at, std::string(static_cast<std::size_t>(60 + mutator.pick(10)),
                                            mutator.pick(2) ? '[' : '{'));
                break;
            case 2:  // the first member of an object given twice
                if (const std::size_t open = text.find("{\"", at); open != std::string::npos) {
                    const std::size_t comma = text.find(',', open);
                    // Copies from the key's quote through the comma: {"x_ft": 15, "y_ft": 15}
                    // becomes {"x_ft": 15, "x_ft": 15, "y_ft": 15}. When the first value itself
                    // holds a comma, only its beginning is copied, which can unbalance the
                    // brackets.
                    if (comma != std::string::npos)
                        text.insert(open + 1, text.substr(open + 1, comma - open));
                }
                break;
            default:
                replaceAValue(mutator, text);
                break;
        }
    }
    return text;
}

// One study of each form, "vary" and "cases", so that damage reaches both. The 1E38 still fits a
// float, whose largest value is about 3.4e38.
const char* const kStudies[] = {
    R"({"base": {"model": "pit", "pits": [{"x_ft": 15, "y_ft": 15, "suction_pa": 400},
                                         {"x_ft": 35, "y_ft": 35, "suction_pa": 300}]},
        "vary": {"pits[*].suction_pa": {"from": 100, "to": 300, "step": 100}, "pits[0].x_ft": [10, 15, 20]}})",
    R"({"base": {"model": "mat", "solver": "converged", "slab": {"length_ft": 40, "width_ft": 30}},
        "note": "two mats",
        "cases": [{"suction_pa": 250},
                  {"mats": [{"orientation": "axial", "length_ft": 30, "distance_ft": 15},
                            {"orientation": "transversal", "length_ft": 20, "distance_ft": 10}]},
                  {"mats[0].length_ft": 1E38}]})",
};

TEST(TableReadersFuzz, StudyFiles) {
    Mutator mutator(20270101);
    for (const char* good : kStudies) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string text = damagedJson(mutator, good);
            std::string problem;
            const std::optional<CaseJson> json = parseJsonText(text, problem);
            if (!json) {
                expectOneLine(problem, text);
                continue;
            }
            Study study;
            if (!readStudy(*json, study, problem)) {
                expectOneLine(problem, text);
                continue;
            }
            EXPECT_FALSE(study.cases.empty()) << text;
            // The cases as the study runs them: each is read as a case, or is a refused row.
            for (std::size_t n = 0; n < std::min<std::size_t>(study.cases.size(), 4); ++n) {
                const StudyCase& c = study.cases[n];
                BatchRequest request;
                std::string why = c.problem;
                // A case that already carries a problem is not read again; its own message is
                // checked below. Otherwise caseToRequest must either succeed or leave its reason
                // in why.
                if (why.empty() && caseToRequest(c.json, request, why)) continue;
                expectOneLine(why, text);
            }
        }
    }
}

TEST(TableReadersFuzz, FanCurves) {
    // The 1.0D0,1.2D2 row puts D exponents among the good input: 1.0 and 120.
    const std::string good =
        "# a small inline fan\nstatic pressure (in. w.c.),flow (cfm)\n0,172\n0.5,146\n1.0D0,1.2D2\n1.5,87\n"
        "2.0,52\n2.5,14\n2.6,0\n";
    Mutator mutator(20270102);
    for (int round = 0; round < 2 * kRounds; ++round) {
        const std::string text = mutator.mutate(good);
        FanCurve curve;
        std::string problem;
        if (!parseFanCurve(text, curve, problem)) {
            expectOneLine(problem, text);
            continue;
        }
        // An assertion that ends the test, so a curve of fewer than two points never reaches
        // fanOperatingPoint below.
        ASSERT_GE(curve.points.size(), 2u) << text;
        for (std::size_t i = 0; i < curve.points.size(); ++i) {
            const FanPoint& p = curve.points[i];
            EXPECT_TRUE(std::isfinite(p.pressurePa) && p.pressurePa >= 0) << text;
            EXPECT_TRUE(std::isfinite(p.flowCm3s) && p.flowCm3s >= 0) << text;
            if (i > 0) {
                // The points must run by strictly rising flow, with no flow twice, although the
                // file lists them from 172 down to 0.
                EXPECT_GT(p.flowCm3s, curve.points[i - 1].flowCm3s) << text;
            }
        }
        const FanOperatingPoint point = fanOperatingPoint(curve, 0.5);
        // The suction is checked only where the curve has an operating point.
        if (point.meets) {
            EXPECT_TRUE(std::isfinite(point.suctionPa)) << text;
        }
    }
}

TEST(TableReadersFuzz, FieldTests) {
    // Two tables in one file, the test point and then the holes, with vacuums in different units;
    // 7D0 is 7 with a D exponent.
    const std::string good =
        "# pfe-test.csv\npoint,x (ft),y (ft),radius (cm),vacuum (in. w.c.),flow (cfm)\nT,25,25,46,1.5,1.2\n"
        "hole,x (ft),y (ft),vacuum "
        "(Pa)\nH1,15,25,14\nH2,5,25,2.5\nH3,25,10,7D0\nH4,40,40,1.5\nH5,25,45,1.2\n";
    Mutator mutator(20270103);
    for (int round = 0; round < 2 * kRounds; ++round) {
        const std::string text = mutator.mutate(good);
        FieldTest test;
        std::string problem;
        if (!parseFieldTest(text, test, problem)) {
            expectOneLine(problem, text);
            continue;
        }
        EXPECT_GT(test.vacuumPa, 0) << text;
        EXPECT_FALSE(test.holes.empty()) << text;
        std::set<std::string> names;
        for (const TestHole& hole : test.holes) {
            // insert reports false for a name already in the set, so two holes of one name fail
            // here.
            EXPECT_TRUE(names.insert(hole.name).second) << text;
            for (double figure : {hole.xFt, hole.yFt, hole.vacuumPa}) {
                // The bound lies just above the largest float, about 3.4e38. Infinity fails it,
                // and so does NaN, since a comparison with NaN is false.
                EXPECT_LE(std::fabs(figure), 3.5e38) << text;  // the runs hold them as floats
            }
        }
        // The flow may be absent; one that is given must be above zero.
        if (test.flowCm3s) {
            EXPECT_GT(*test.flowCm3s, 0) << text;
        }
        // A test can parse and still not suit the slab, which is a refusal too. The undamaged
        // holes reach 45 at most, inside the 50 by 50.
        if (!fieldTestOnSlab(test, 50, 50, problem)) {
            expectOneLine(problem, text);
        }
    }
}

TEST(TableReadersFuzz, TablesToMerge) {
    // Two shares of a small study, as study writes them.
    testing::TempDir dir;
    dir.put("study.json", R"({"base": {"model": "pit"},
        "cases": [{"pits[0].suction_pa": 300}, {"pits[0].x_ft": 1}, {"pits[0].suction_pa": 400}]})");
    std::vector<std::string> shares;
    for (int k = 1; k <= 2; ++k) {
        // Both shares are written as study.json, so each run gets a directory of its own and its
        // table is kept as text.
        testing::TempDir out;
        const testing::BatchResult run =
            testing::runRadonModel({"study", (dir / "study.json").string(), "--shard",
                                    std::to_string(k) + "/2", "--out", out.path().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        shares.push_back(out.read("study.json"));
    }
    Mutator mutator(20270104);
    for (int round = 0; round < kRounds; ++round) {
        // One share is damaged and the other stays good, so merge also meets tables that disagree
        // with each other.
        const std::size_t damaged = static_cast<std::size_t>(mutator.pick(2));
        std::vector<CaseJson> tables;
        std::string problem, text;
        bool read = true;
        for (std::size_t t = 0; t < shares.size() && read; ++t) {
            const std::string share = t == damaged ? damagedJson(mutator, shares[t]) : shares[t];
            // Failure messages show only the damaged share.
            if (t == damaged) text = share;
            std::optional<CaseJson> table = parseJsonText(share, problem);
            read = table.has_value();
            if (table) tables.push_back(std::move(*table));
        }
        if (!read) {
            expectOneLine(problem, text);
            continue;
        }
        CaseJson merged;
        if (!mergeStudyTables(tables, {"one.json", "two.json"}, merged, problem)) {
            expectOneLine(problem, text);
            continue;
        }
        // What merge goes on to do with a table it took.
        std::set<long long> numbers;
        for (const CaseJson& row : merged["rows"]) {
            const long long number = row["case"].get<long long>();
            // The set's last element is the largest number so far, so the rows must come in
            // strictly rising order, without repeats, and within 1 to the table's own count of
            // cases.
            EXPECT_TRUE(numbers.empty() || number > *numbers.rbegin()) << text;
            EXPECT_GE(number, 1) << text;
            EXPECT_LE(number, merged["cases"].get<long long>()) << text;
            numbers.insert(number);
        }
        (void)studySummaryText(merged, OptionNumber{50, 50, "50"});
        (void)studySummaryJson(merged, std::nullopt);
        (void)studyCsv(merged);
        (void)jsonOutput(merged, 2);
    }
}

}  // namespace
}  // namespace radon
