// The size of a study: one limit on the cases of either form, counted before they are made (a list
// before it is read into JSON values), a bound on its columns and on what its cases change, and
// cases held as their changes, made whole only when they are taken.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>

#include "batch/study_file.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::runRadonModel;
using testing::TempDir;

// A list of n empty cases, and what follows the list (the end of the study, or not).
std::string listedStudy(std::size_t n, const std::string& after = "]}") {
    std::string text = R"({"base": {"model": "pit"}, "cases": [)";
    for (std::size_t i = 0; i < n; ++i) text += i == 0 ? "{}" : ",{}";
    return text + after;
}

std::string read(const std::string& text, Study& study) {
    std::string problem;
    return readStudy(CaseJson::parse(text), study, problem) ? "" : problem;
}

TEST(StudySize, EitherFormMayHaveTheMostCasesAndNoMore) {
    const std::string most = std::to_string(kMostStudyCases);
    const std::string oneMore = std::to_string(kMostStudyCases + 1);
    struct SizedStudy {
        std::string name;
        std::string json;
        std::string problem;  // "" when accepted
    };
    const SizedStudy studies[] = {
        {"a list of the most", listedStudy(kMostStudyCases), ""},
        {"a list of one more", listedStudy(kMostStudyCases + 1), "cases: more than " + most + " cases"},
        {"steps of the most",
         R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa": {"from": 1, "to": )" + most +
             R"(, "step": 1}}})",
         ""},
        {"steps of one more",
         R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa": {"from": 1, "to": )" + oneMore +
             R"(, "step": 1}}})",
         "vary.pits[0].suction_pa: more than " + most + " values"},
        {"combinations of the most",
         R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa": {"from": 1, "to": 1000, "step": 1},
             "pits[0].x_ft": {"from": 1, "to": 100, "step": 1}}})",
         ""},
        {"combinations of more",
         R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa": {"from": 1, "to": 1000, "step": 1},
             "pits[0].x_ft": {"from": 1, "to": 101, "step": 1}}})",
         "vary: more than " + most + " cases"},
    };
    for (const SizedStudy& s : studies) {
        SCOPED_TRACE(s.name);
        Study study;
        EXPECT_EQ(read(s.json, study), s.problem);
        if (s.problem.empty()) {
            EXPECT_EQ(study.cases.size(), kMostStudyCases);
        }
    }
}

TEST(StudySize, AListIsCountedBeforeItIsReadIntoValues) {
    // The count comes first: the list is refused for its length, though its end is broken and a
    // read of the whole file into values would have stopped there.
    TempDir dir;
    dir.put("many.json", listedStudy(kMostStudyCases + 1, "],"));
    const auto result = runRadonModel({"study", (dir / "many.json").string(), "--out", dir.path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "radon-model study: " + (dir / "many.json").string() + ": cases: more than " +
                              std::to_string(kMostStudyCases) + " cases\n");
    EXPECT_FALSE(dir.has("study.json"));

    struct Counted {
        std::string text;
        std::size_t most;
        std::size_t count;
    };
    const Counted counts[] = {
        {R"({"base": {}, "cases": [{}, 5, [1, [2]], {"cases": [1, 2, 3]}, "x", null]})", 100, 6},
        {R"({"note": {"cases": [1, 2]}, "cases": [{"a": [{}, {}]}], "vary": [1, 2]})", 100, 1},
        {R"({"cases": {"a": 1, "b": 2}})", 100, 0},
        {R"([{}, {}, {}])", 100, 0},
        {R"({"cases": [{}, {}, {}, {}, {}, {}]})", 3, 4},  // counting stops at one more than the most
        {R"({"cases": [{}, {}, {}, )", 100, 3},            // as far as the text goes
        {std::string(60000, '[') + std::string(60000, ']'), 100, 0},
    };
    for (const Counted& c : counts) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_EQ(listedStudyCases(c.text, c.most), c.count);
    }
}

TEST(StudySize, TheColumnsAndWhatTheCasesChangeAreBounded) {
    std::string manyInputs = R"({"base": {"model": "pit"}, "cases": [)";
    std::string manyVaried = R"({"base": {"model": "pit"}, "vary": {)";
    for (std::size_t i = 0; i <= kMostStudyInputs; ++i) {
        manyInputs += (i ? "," : "") + std::string(R"({"note)") + std::to_string(i) + R"(": 1})";
        manyVaried += (i ? "," : "") + std::string(R"("note)") + std::to_string(i) + R"(": [1])";
    }
    manyInputs += "]}";
    manyVaried += "}}";
    // Every value of 1,000 large ones in each of 100 cases: 100 times the file's own size.
    std::string large =
        R"({"base": {"model": "pit"}, "vary": {"slab.length_ft": {"from": 1, "to": 100, "step": 1},
        "note": [)";
    for (int i = 0; i < 1000; ++i) large += (i ? ",\"" : "\"") + std::string(400, 'x') + "\"";
    large += "]}}";
    std::string largeListed = R"({"base": {"model": "pit"}, "cases": [)";
    for (int i = 0; i < 40000; ++i)
        largeListed += (i ? ",{\"note\": \"" : "{\"note\": \"") + std::string(1000, 'x') + "\"}";
    largeListed += "]}";
    const std::string inputs = std::to_string(kMostStudyInputs);
    struct Bounded {
        std::string name;
        std::string json;
        std::string problem;
    };
    const Bounded studies[] = {
        {"inputs listed", manyInputs, "cases[" + inputs + "]: more than " + inputs + " inputs in the study"},
        {"inputs varied", manyVaried, "vary: more than " + inputs + " inputs"},
        {"values varied", large,
         "vary: the inputs and values of the cases come to more than 32 MB written out"},
        {"values listed", largeListed,
         "cases: the inputs and values of the cases come to more than 32 MB written out"},
    };
    for (const Bounded& s : studies) {
        SCOPED_TRACE(s.name);
        Study study;
        EXPECT_EQ(read(s.json, study), s.problem);
    }
}

TEST(StudySize, CasesAreMadeFromTheirChangesWhenTaken) {
    Study study;
    ASSERT_EQ(read(R"({"base": {"model": "pit", "pits": [{"x_ft": 15, "y_ft": 15, "suction_pa": 400}]},
        "vary": {"pits[0].x_ft": [10, 20, 30], "slab.width_ft": [40, 45], "pits[0].y_ft": [1]}})",
                   study),
              "");
    ASSERT_EQ(study.cases.size(), 6u);
    const StudyCase c = study.cases[3];  // 20, 45, 1
    EXPECT_EQ(CaseJson(c.changes).dump(), R"([["pits[0].x_ft",20],["slab.width_ft",45],["pits[0].y_ft",1]])");
    EXPECT_EQ(CaseJson(study.cases.changesAt(3)).dump(), CaseJson(c.changes).dump());
    EXPECT_EQ(c.json["pits"][0]["x_ft"], 20);
    EXPECT_EQ(c.json["slab"]["width_ft"], 45);
    EXPECT_EQ(c.json["soil"]["permeability_cm2"].dump(), "6e-07") << "the base's defaults written out";
    EXPECT_EQ(c.json["pits"][0]["y_ft"], 1);
    EXPECT_EQ(c.problem, "");
    EXPECT_THROW(study.cases.at(6), std::out_of_range);

    Study listed;
    ASSERT_EQ(read(R"({"base": {"model": "mat"}, "cases": [{"suction_pa": 250}, {}]})", listed), "");
    EXPECT_EQ(listed.cases[0].json["suction_pa"], 250);
    CaseJson base = listed.cases[0].json;
    base["suction_pa"] = 400;
    EXPECT_EQ(listed.cases[1].json, base) << "the other inputs are the base's";
    EXPECT_TRUE(listed.cases[1].changes.empty());
}

TEST(StudySize, AStudyOfTheMostCasesHoldsLittleBeforeTheyRun) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator is not the one mallinfo2 reports on";
#endif
    // Held as whole cases, the base settled in each, these would take over 100 MB.
    const CaseJson json = CaseJson::parse(R"({"base": {"model": "pit"}, "vary": {"pits[0].suction_pa":
        {"from": 1, "to": 1000, "step": 1}, "pits[0].x_ft": {"from": 1, "to": 100, "step": 1}}})");
    const std::size_t before = ::mallinfo2().uordblks;
    Study study;
    std::string problem;
    ASSERT_TRUE(readStudy(json, study, problem)) << problem;
    const std::size_t held = ::mallinfo2().uordblks - before;
    EXPECT_EQ(study.cases.size(), kMostStudyCases);
    EXPECT_LT(held, 1000000u) << held;
}

}  // namespace
}  // namespace radon
