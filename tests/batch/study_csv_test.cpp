// study.csv opens in a spreadsheet as the table it is: every value in its own field of its own
// row (RFC 4180 quoting), and no text taken for a formula.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "batch/study_table.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// The records of a CSV text and their fields, read as a spreadsheet reads them: a CR or an LF
// outside quotes ends a record (CR LF once), a quoted field keeps commas, line ends and doubled
// quotes.
std::vector<std::vector<std::string>> csvRecords(const std::string& csv) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
            fields.push_back(field);
            field.clear();
            records.push_back(fields);
            fields.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !fields.empty()) {
        fields.push_back(field);
        records.push_back(fields);
    }
    return records;
}

TEST(StudyCsv, QuotesFieldsAndKeepsTextFromBeingAFormula) {
    const struct {
        nlohmann::json value;
        std::string field;
    } cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nend", "\"line\nend\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+1", "\"'+1\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        {"a=b-c", "a=b-c"},
        {"'quoted'", "'quoted'"},
        {-209.2, "-209.2"},
        {-3, "-3"},
        {6e-07, "6e-07"},
        {true, "true"},
        {nlohmann::json{{"orientation", "axial"}}, "\"{\"\"orientation\"\":\"\"axial\"\"}\""},
        {nlohmann::json{{"note", "=1"}, {"x", 2}}, "\"{\"\"note\"\":\"\"=1\"\",\"\"x\"\":2}\""},
    };
    std::vector<CaseJson> rows;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        StudyRowFacts facts;
        facts.number = static_cast<long long>(i) + 1;
        facts.inputs = {{"=input", cases[i].value}};
        facts.status = "refused";
        rows.push_back(studyRow(facts));
    }
    const std::string csv = studyCsv(studyTable("f", CaseJson::object(), static_cast<long long>(rows.size()),
                                                1, 1, {"=input"}, std::move(rows)));
    EXPECT_EQ(csv.rfind("case,\"'=input\",status,", 0), 0u) << "an input's name is text too";
    std::vector<std::string> lines;
    for (std::size_t at = csv.find("\n") + 1; at < csv.size();) {
        // Each row starts with its case number; a quoted field may hold a line end.
        const std::size_t next = csv.find("\n" + std::to_string(lines.size() + 2) + ",", at);
        lines.push_back(csv.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
        at = next == std::string::npos ? csv.size() : next + 1;
    }
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value.dump());
        EXPECT_EQ(lines[i].rfind(std::to_string(i + 1) + "," + cases[i].field + ",refused,", 0), 0u)
            << lines[i];
    }
}

// A study whose case value is a formula and whose refused case has a CR in its reason (a pit's
// field named with one; a study's own input names are the format's, checked before it runs):
// read back as a spreadsheet reads it, each case is one record with the table's columns, the
// formula is text and the reason whole.
TEST(StudyCsv, AStudyReadsBackRowByRow) {
    TempDir dir;
    const std::string formula = "=HYPERLINK(\"http://example.invalid/\",\"open\")";
    nlohmann::json study = {{"base", {{"model", "pit"}}},
                            {"cases",
                             {{{"note", formula}},
                              {{"pits", {{{"x_ft", 25}, {"y\r_ft", 25}, {"suction_pa", 400}}}}},
                              {{"pits[0].suction_pa", -5}},
                              {{"note", "-the note, with a comma"}}}}};
    dir.put("formulas.json", study.dump());
    const BatchResult run =
        runRadonModel({"study", (dir / "formulas.json").string(), "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json table = nlohmann::json::parse(dir.read("study.json"));
    const std::vector<std::vector<std::string>> records = csvRecords(dir.read("study.csv"));
    ASSERT_EQ(records.size(), 5u) << "a header and four cases";
    const std::vector<std::string>& header = records[0];
    for (std::size_t r = 1; r < records.size(); ++r) {
        ASSERT_EQ(records[r].size(), header.size()) << "row " << r;
        EXPECT_EQ(records[r][0], std::to_string(r));
    }
    const auto column = [&header](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    ASSERT_LT(column("pits"), header.size());
    EXPECT_EQ(records[1][column("note")], "'" + formula);
    EXPECT_EQ(records[1][column("status")], "done");
    EXPECT_EQ(records[2][column("status")], "refused");
    const std::string reason = table["rows"][1]["reason"];
    ASSERT_NE(reason.find('\r'), std::string::npos) << reason;
    EXPECT_EQ(records[2][column("reason")], reason);
    EXPECT_EQ(records[2][column("pits")], study["cases"][1]["pits"].dump());
    EXPECT_EQ(records[3][column("pits[0].suction_pa")], "-5") << "a number as it is";
    EXPECT_EQ(records[4][column("note")], "'-the note, with a comma");
    EXPECT_EQ(records[1][column("flow_out_cm3s")], table["rows"][0]["flow_out_cm3s"].dump())
        << "negative figures as they are";
}

}  // namespace
}  // namespace radon
