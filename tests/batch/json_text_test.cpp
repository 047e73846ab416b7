// JSON in and out: a file is refused, in one line with its line and column, when it holds what a
// file of ours may not (a number beyond double, deep nesting, a key given twice); a message shows
// a value cut to a few dozen characters, however large or deep; and what is written never stops
// at bytes that are not UTF-8.
#include "batch/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// Opens and closes the same number of lists, so nested(2) is "[[]]". The text is well formed at
// every depth above 0, which leaves depth as the one reason to refuse it: below, 64 is taken and
// 65 is not.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// One text and the whole message it must give. The message also decides the other check: an empty
// one means a value must come back, any other means none may.
struct JsonCase {
    const char* what;
    std::string text;
    std::string problem;  // "" when the text is taken
};

TEST(JsonText, RefusesWhatAFileOfOursMayNotHold) {
    // Columns count from 1 and point at the start of the offending token: in {"x_ft": 1e999} the
    // number begins at column 10, and for a repeated key it is the second key's opening quote.
    // Where a text has two faults, the one that comes first is reported. The last five rows lie
    // just inside the rules and guard against refusing too much, such as a zero with a huge
    // exponent or brackets within a string.
    const JsonCase cases[] = {
        {"a number beyond double", R"({"x_ft": 1e999})",
         "line 1, column 10: x_ft: 1e999 is too large a number"},
        {"a negative one in a list", "[1,\n -1E400]", "line 2, column 2: [1]: -1E400 is too large a number"},
        {"a whole number of 400 digits", "[" + std::string("1") + std::string(399, '0') + "]",
         "line 1, column 2: [0]: 1" + std::string(36, '0') + "... is too large a number"},
        {"a key given twice", "{\"model\": \"pit\",\n \"model\": \"mat\"}",
         "line 2, column 2: model: given twice in one object"},
        {"a key given twice in a nested object", R"({"slab": {"length_ft": 1, "length_ft": 2}})",
         "line 1, column 27: slab.length_ft: given twice in one object"},
        {"a key given twice in a list's object", R"({"pits": [{"x_ft": 1}, {"y_ft": 1, "y_ft": 2}]})",
         "line 1, column 36: pits[1].y_ft: given twice in one object"},
        {"the same key written with an escape", R"({"model": 1, "\u006dodel": 2})",
         "line 1, column 14: model: given twice in one object"},
        {"one level too deep", nested(65), "line 1, column 65: lists and objects nested more than 64 deep"},
        {"100,000 levels", std::string(100000, '['),
         "line 1, column 65: lists and objects nested more than 64 deep"},
        {"a syntax error before a key given twice", R"({"a": 1, "b": ], "a": 2})",
         "parse error at line 1, column 15: syntax error while parsing value - unexpected ']'; expected '[', "
         "'{', or a literal"},
        {"a key given twice before a syntax error", R"({"a": 1, "a": 2, ])",
         "line 1, column 10: a: given twice in one object"},
        {"a string that is not UTF-8", "[\"H\xff\"]",
         "parse error at line 1, column 4: syntax error while parsing value - invalid string: ill-formed "
         "UTF-8 "
         "byte; last read: '\"H\xff'"},
        {"64 levels", nested(64), ""},
        {"one key in two objects", R"({"a": {"b": 1}, "b": {"b": 2}, "c": [{"a": 1}, {"a": 1}]})", ""},
        {"keys that differ by an escaped quote", R"({"k\"": 1, "k": 2})", ""},
        {"a number too small to tell from 0", R"({"x": 1e-999, "y": -0.0000e+99999})", ""},
        {"digits inside strings", R"({"1e999": "1e999", "[[[": "[[["})", ""},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared anew for each case, so a message left by one text cannot pass for the next
        // one's.
        std::string problem;
        const std::optional<CaseJson> json = parseJsonText(c.text, problem);
        EXPECT_EQ(json.has_value(), c.problem.empty());
        // Compared for taken texts too, where the parser must leave the message empty.
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(JsonText, AParseErrorShowsTheTokenItReadCut) {
    // A string of a megabyte with a tab in it: the parser's message quotes the whole string read.
    const std::string text = "{\"note\": \"" + std::string(1 << 20, 'a') + "\t\"}";
    std::string problem;
    EXPECT_FALSE(parseJsonText(text, problem).has_value());
    // The column is that of the tab: 10 characters up to the string's opening quote, then 1048576
    // letters, so the tab is at 1048587. The quoted token is cut to its opening quote, 36 letters
    // and the dots, 40 characters in all.
    EXPECT_EQ(
        problem,
        "parse error at line 1, column 1048587: syntax error while parsing value - invalid string: control "
        "character U+0009 (HT) must be escaped to \\u0009 or \\t; last read: '\"" +
            std::string(36, 'a') + "...'");
}

TEST(JsonText, MessagesShowAValueCutToAFewDozenCharacters) {
    EXPECT_EQ(shownValue(CaseJson::parse(R"([1, 2])")), "[1,2]");
    EXPECT_EQ(shownValue(CaseJson("46")), "\"46\"");
    EXPECT_EQ(shownValue(CaseJson::parse(R"({"a": [true, null, 6e-07]})")), R"({"a":[true,null,6e-07]})");
    // The opening quote counts towards the 37 characters kept, hence 36 letters; the closing quote
    // is lost with the rest.
    EXPECT_EQ(shownValue(CaseJson(std::string(100000, 'x'))), "\"" + std::string(36, 'x') + "...");
    std::string twelves;
    for (int i = 0; i < 12; ++i) twelves += "12,";
    // The bracket and twelve times "12," make 1 + 36 = 37 characters, so the cut happens to fall
    // just after a comma.
    EXPECT_EQ(shownValue(CaseJson(std::vector<int>(5000, 12))), "[" + twelves + "...");
    // Deeper than dump() could go on the stack: made by moving, never copied.
    CaseJson deep = CaseJson::array();
    // Each turn wraps the value so far in one more list, 100001 levels at the end. Both moves
    // matter: a copy at each turn would walk all the levels built so far.
    for (int level = 0; level < 100000; ++level) {
        CaseJson outer = CaseJson::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_EQ(shownValue(deep), std::string(37, '[') + "...");
    // A long UTF-8 text is cut between characters, and bytes that are not UTF-8 do not stop it.
    const std::string cut = shownText(std::string(100, '\xc3') + "");
    // Each byte here starts a two-byte character that is not completed, so only the length is
    // checked: 37 bytes and the dots at most.
    EXPECT_LE(cut.size(), 40u);
    std::string accents;
    for (int i = 0; i < 30; ++i) accents += "\xc3\xa9";
    // Each accented letter takes two bytes, so a cut at 37 would split the nineteenth; 36 bytes,
    // eighteen whole letters, are kept.
    EXPECT_EQ(shownText(accents), accents.substr(0, 36) + "...");
    // The single-byte "a" shifts the letters by one, and now 1 + 36 = 37 bytes end on a whole
    // letter, so all 37 stay.
    EXPECT_EQ(shownText(std::string("a") + accents).substr(0, 37), "a" + accents.substr(0, 36));
    EXPECT_EQ(shownValue(CaseJson("H\xff")), "\"H\xef\xbf\xbd\"");
}

TEST(JsonText, OutputReplacesBytesThatAreNotUtf8) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\xff1"
    // would be read as one escape, not as a byte and the digit 1.
    const CaseJson json = {{"name",
                            "H\xff"
                            "1"},
                           {"file", "t\xfe.csv"}};
    // The bad byte becomes U+FFFD, the three bytes ef bf bd, and its neighbours stay. The keys
    // come out in the order given, "name" before "file", not sorted.
    EXPECT_EQ(jsonOutput(json),
              "{\"name\":\"H\xef\xbf\xbd"
              "1\",\"file\":\"t\xef\xbf\xbd.csv\"}");
    EXPECT_EQ(jsonOutput(json, 2),
              "{\n  \"name\": \"H\xef\xbf\xbd"
              "1\",\n  \"file\": \"t\xef\xbf\xbd.csv\"\n}");
}

// Each command that reads JSON: the arguments, with the file to read, and the start of its message.
struct JsonCommand {
    const char* name;
    // A plain function pointer, which a lambda converts to only when it captures nothing; whatever
    // a command line needs must therefore come in through these two arguments.
    std::vector<std::string> (*args)(const std::string& file, const TempDir& dir);
    std::string prefix;  // before the file's name
};

// A sound test sheet, so that the JSON file is what calibrate has to refuse. The holes come last
// and the text ends in a newline, which lets a test below append another hole as a plain row.
const char* const kTestFile =
    "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,46,250,1\n"
    "hole,x (ft),y (ft),vacuum (Pa)\nA,10,25,5\n";

TEST(JsonFiles, EveryCommandRefusesWhatItCannotHoldInOneLine) {
    const JsonCommand commands[] = {
        {"run",
         [](const std::string& file, const TempDir& dir) {
             return std::vector<std::string>{"run", file, "--out", (dir / "out").string()};
         },
         "radon-model run: "},
        {"study",
         [](const std::string& file, const TempDir& dir) {
             return std::vector<std::string>{"study", file, "--out", (dir / "out").string()};
         },
         "radon-model study: "},
        {"merge",
         [](const std::string& file, const TempDir& dir) {
             return std::vector<std::string>{"merge", file, "--out", (dir / "out").string()};
         },
         "radon-model merge: "},
        {"calibrate",
         [](const std::string& file, const TempDir& dir) {
             return std::vector<std::string>{"calibrate", file, "--test", (dir / "test.csv").string()};
         },
         "radon-model calibrate: "},
        {"calibrate --design",
         [](const std::string& file, const TempDir& dir) {
             return std::vector<std::string>{
                 "calibrate", "--test",      (dir / "test.csv").string(),          "--design",
                 file,        "--save-case", (dir / "out" / "saved.json").string()};
         },
         "radon-model calibrate: --design "},
    };
    const std::pair<std::string, std::string> files[] = {
        {R"({"model": "pit", "slab": {"length_ft": 1e999}})",
         "line 1, column 40: slab.length_ft: 1e999 is too large a number"},
        {R"({"model": "pit", "model": "mat"})", "line 1, column 18: model: given twice in one object"},
        {std::string(100000, '[') + std::string(100000, ']'),
         "line 1, column 65: lists and objects nested more than 64 deep"},
    };
    for (const JsonCommand& command : commands) {
        for (const auto& [text, reason] : files) {
            SCOPED_TRACE(std::string(command.name) + ": " + reason);
            // A fresh directory for each pair of command and file, so that output from one run
            // cannot be blamed on another.
            TempDir dir;
            // Made beforehand because is_empty throws on a path that does not exist.
            std::filesystem::create_directory(dir / "out");
            dir.put("test.csv", kTestFile);
            dir.put("bad.json", text);
            const std::string file = (dir / "bad.json").string();
            const BatchResult result = runRadonModel(command.args(file, dir));
            EXPECT_EQ(result.status, 1);
            // The whole error output is compared, so a second line or a further message would fail
            // too.
            EXPECT_EQ(result.err, command.prefix + file + ": " + reason + "\n");
            EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << "nothing written";
        }
    }
}

// A hole name and the test file's name that are not UTF-8 (a CSV and a file name can hold any
// bytes): calibrate --json prints its object and --save-case its case.
TEST(JsonFiles, NamesThatAreNotUtf8NeverStopTheOutput) {
    TempDir dir;
    const std::string testFile = (dir / "t\xfe.csv").string();
    std::string test = kTestFile;
    // Lands in the hole section as a second hole, after A.
    test +=
        "H\xff"
        "1,40,25,1\n";
    dir.put("t\xfe.csv", test);
    const std::string saved = (dir / "saved.json").string();
    const BatchResult result =
        runRadonModel({"calibrate", "--test", testFile, "--json", "--save-case", saved});
    ASSERT_EQ(result.status, 0) << result.err;
    // Parsing is itself a check, as the parser throws on bytes that are not UTF-8.
    const CaseJson json = CaseJson::parse(result.out);
    EXPECT_EQ(json["test"]["file"], (dir / "t\xef\xbf\xbd.csv").string());
    // Must stop the test when it fails: json is const, and reading past the end of a const list is
    // undefined.
    ASSERT_EQ(json["holes"].size(), 2u);
    EXPECT_EQ(json["holes"][1]["name"],
              "H\xef\xbf\xbd"
              "1");
    EXPECT_EQ(CaseJson::parse(dir.read("saved.json"))["model"], "pit");

    // A study's table names its fan curve's file.
    TempDir out;
    dir.put("f\xff.csv", "static pressure (in. w.c.),flow (cfm)\n0,172\n2.6,0\n");
    dir.put("study.json", R"({"base": {"model": "pit"}, "cases": [{"pits[0].suction_pa": 400}]})");
    // The results need a directory of their own, since the study read and the table written are
    // both called study.json.
    const BatchResult study = runRadonModel({"study", (dir / "study.json").string(), "--fan",
                                             (dir / "f\xff.csv").string(), "--out", out.path().string()});
    ASSERT_EQ(study.status, 0) << study.err;
    // The table gives the fan file's bare name, whereas calibrate's object above gives the path as
    // it was passed.
    EXPECT_EQ(CaseJson::parse(out.read("study.json"))["run"]["fan"]["file"], "f\xef\xbf\xbd.csv");
}

}  // namespace
}  // namespace radon
