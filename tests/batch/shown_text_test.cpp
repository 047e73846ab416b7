// Names and values from files reach the terminal in summaries and messages: whatever radon-model
// prints shows a control character as \xNN (the line end as it is), and the progress lines still
// drive the terminal with their own carriage return and erase.
#include "batch/shown_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "batch/progress_line.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// The control bytes of a text other than the line end, as \xNN for a failure message.
std::string controlBytesIn(const std::string& text) {
    std::string found;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 32 && c != '\n') || c == 127)
            found += withoutControlCharacters({&c, 1});
    return found;
}

TEST(ShownText, ShowsEveryControlCharacterButTheLineEnd) {
    const struct {
        std::string written;
        std::string shown;    // through a ShownTextStream
        std::string oneLine;  // by withoutControlCharacters
    } cases[] = {
        {"plain text, 1.5 Pa", "plain text, 1.5 Pa", "plain text, 1.5 Pa"},
        {"T\x1b]0;OWNED\x07", "T\\x1B]0;OWNED\\x07", "T\\x1B]0;OWNED\\x07"},
        {"a\nb\n", "a\nb\n", "a\\x0Ab\\x0A"},
        {"over\rwritten", "over\\x0Dwritten", "over\\x0Dwritten"},
        {"\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H", "\\x1B[2J\\x1B[H"},
        {"tab\there", "tab\\x09here", "tab\\x09here"},
        {std::string("nul\0byte", 8), "nul\\x00byte", "nul\\x00byte"},
        {"del\x7f", "del\\x7F", "del\\x7F"},
        {"cm\u00b2 \u2212 caf\u00e9", "cm\u00b2 \u2212 caf\u00e9", "cm\u00b2 \u2212 caf\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(withoutControlCharacters(c.written));
        std::ostringstream target;
        {
            ShownTextStream shown(target);
            shown << c.written;
        }
        EXPECT_EQ(target.str(), c.shown);
        std::ostringstream byCharacter;
        {
            ShownTextStream shown(byCharacter);
            for (const char ch : c.written) shown.put(ch);
        }
        EXPECT_EQ(byCharacter.str(), c.shown) << "one character at a time";
        EXPECT_EQ(withoutControlCharacters(c.written), c.oneLine);
    }
}

// A JSON text stays valid: nlohmann escapes every control character but DEL, which can only
// stand inside a string, where its JSON escape keeps it.
TEST(ShownText, JsonOnTheOutputStaysJson) {
    std::ostringstream target;
    {
        ShownTextStream shown(target, ShownText::Json);
        shown << nlohmann::json{{"name", "H\x7f\x1b]0;X\x07"}}.dump() << "\n";
    }
    EXPECT_EQ(target.str(), "{\"name\":\"H\\u007F\\u001b]0;X\\u0007\"}\n");
    EXPECT_EQ(nlohmann::json::parse(target.str())["name"], "H\x7f\x1b]0;X\x07");

    TempDir dir;
    dir.put("t.csv",
            "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\nT,25,25,46,250,0.5\n"
            "hole,x (ft),y (ft),vacuum (Pa)\nH\x7f\x1b[2J,10.5,25.5,3\n");
    const BatchResult run = runRadonModel({"calibrate", "--test", (dir / "t.csv").string(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(controlBytesIn(run.out), "");
    EXPECT_EQ(nlohmann::json::parse(run.out)["holes"][0]["name"], "H\x7f\x1b[2J");
}

// The progress line writes its carriage return and erase past the filter, and only those.
TEST(ShownText, TheProgressLineStillDrivesTheTerminal) {
    std::ostringstream terminal;
    {
        ShownTextStream err(terminal);
        ProgressLine line(err, true, std::chrono::milliseconds(0));
        line.update({-209.2449f, -209.2339f, 12, 50});
        err << "a name \x1b]0;X\x07\n";
        line.finish();
    }
    EXPECT_EQ(
        terminal.str(),
        "\rsweep 12   flow in -2092.449   flow out -2092.339 cm3/s\x1b[Ka name \\x1B]0;X\\x07\n\r\x1b[K");
}

// Hostile names through every command that prints them: no control byte but the line end on
// either output, the name shown with \xNN in its place.
TEST(ShownText, NamesFromFilesReachTheTerminalShown) {
    TempDir dir;
    const std::string test = "point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm)\n";
    const std::string holes = "hole,x (ft),y (ft),vacuum (Pa)\n";
    dir.put("holes.csv",
            test + "T,25,25,46,250,0.5\n" + holes + "H\x1b]0;OWNED\x07,10.5,25.5,3\nB,17.5,25.5,10\n");
    dir.put("point.csv", test + "P\rX,25,25,46,250\n" + holes + "A,10.5,25.5,3\n");
    dir.put("key.json", R"({"model": "pit", "soil": {"permeability_cm2": 6e-07, "p\u001b[2J": 1}})");
    dir.put("c\x1b[31m.json", R"({"model": "pit", "colour": 5})");
    dir.put("value.json", R"({"base": {"model": "pit"}, "cases": [{"note": "n\u001b]0;X\u0007"}]})");
    dir.put("vary.json", R"({"base": {"model": "pit"}, "vary": {"slab.w\u001bidth_ft": []}})");
    const std::string out = dir.path().string();
    TempDir tables;
    const struct {
        std::vector<std::string> args;
        std::string shown;  // in the output or the error output
    } cases[] = {
        {{"calibrate", "--test", (dir / "holes.csv").string()}, "H\\x1B]0;OWNED\\x07 "},
        {{"calibrate", "--test", (dir / "point.csv").string()}, "point P\\x0DX at"},
        {{"calibrate", "--test", (dir / "point.csv").string(), "--report", (dir / "r\x1b.html/x").string()},
         "r\\x1B.html"},
        {{"run", (dir / "key.json").string(), "--out", out}, "soil.p\\x1B[2J: unknown field"},
        {{"run", (dir / "c\x1b[31m.json").string(), "--out", out}, "c\\x1B[31m.json: "},
        {{"run", (dir / "missing\x07.json").string()}, "missing\\x07.json"},
        {{"study", (dir / "value.json").string(), "--out", tables.path().string()}, "(note n\\x1B]0;X\\x07)"},
        {{"study", (dir / "vary.json").string(), "--out", out}, "vary.slab.w\\x1Bidth_ft: give"},
        {{"merge", (tables / "study.json").string(), "--out", out}, "(note n\\x1B]0;X\\x07)"},
        {{"merge", (dir / "gone\x1b[A.json").string(), "--out", out}, "gone\\x1B[A.json"},
        {{"pit", "--out", out, "--save-case", (dir / "no\rdir/c.json").string()}, "no\\x0Ddir"},
    };
    for (const auto& c : cases) {
        std::string command;
        for (const std::string& arg : c.args) command += " " + arg;
        SCOPED_TRACE(withoutControlCharacters(command));
        const BatchResult run = runRadonModel(c.args);
        EXPECT_EQ(controlBytesIn(run.out), "") << run.out;
        EXPECT_EQ(controlBytesIn(run.err), "") << run.err;
        EXPECT_NE((run.out + run.err).find(c.shown), std::string::npos) << run.out << run.err;
    }
}

// A study's bar on a terminal: its carriage returns and erases reach the terminal as they are,
// while the names in the same error output are shown.
TEST(ShownText, TheStudyBarStillShows) {
    TempDir dir;
    dir.put("s.json",
            R"({"base": {"model": "pit"}, "cases": [{"slab.length_ft": 40}, {"slab.length_ft": 30}]})");
    BatchSession session;
    session.showProgress = true;
    const BatchResult run =
        runRadonModel({"study", (dir / "s.json").string(), "--out", dir.path().string()}, session);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("\r[##############################] 2/2 cases"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(run.err.find("\\x"), std::string::npos) << "the bar's own bytes are not shown as text";
}

}  // namespace
}  // namespace radon
