/*
 * Runs the results screen against real files in a temporary directory, with scripted keys and a
 * recorded console. A test writes a run record and a contour file, queues the answers, calls the
 * screen, then checks both the pictures taken at each key and the files left behind. Keys must be
 * queued before the call that reads them. Picture indexes therefore count keys: type() adds Enter
 * after its text, so "y" takes pictures 0 and 1 and a following name starts at picture 2, while
 * press() and pressEach() add no Enter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "console/console.h"
#include "pitsim/results_screen.h"
#include "records/data_files.h"
#include "records/run_record.h"
#include "tests/support/screen_recorder.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

using testing::ScreenRecorder;
using testing::TempDir;

const std::string kRenamePrompt = "Do you wish to rename the data file ? (Y/N): ";
// The prompt is 56 characters long and starts at column 5, so a typed name begins at column 61.
const std::string kNamePrompt = "Enter filename (max. 6 characters, without extention) : ";

std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// The results screen is reached from the main menu, which leaves the colours 7 on 1.
ScreenRecorder& fromMenu(ScreenRecorder& console) {
    console.setColour(kLightGrey, kBlue);
    return console;
}

// The flows carry more digits than the screen shows: -209.244919 appears as -209.2449, at seven
// significant digits.
FlowSummary defaultFlows() {
    FlowSummary summary;
    summary.counter = 427;
    summary.flowIn = -209.244919f;
    summary.flowOut = -209.233902f;
    return summary;
}

// A directory as a finished default analysis leaves it.
struct AfterAnalysis {
    // The member dir is built before this body runs, although it is declared below. The write is
    // checked with EXPECT because the ASSERT macros return from the function, which a constructor
    // does not allow. Two files result, the run record and contour.dat, and later tests count on
    // that number.
    explicit AfterAnalysis(const PitInputs& inputs = defaultPitInputs()) {
        DataFiles files{dir.path()};
        EXPECT_TRUE(writeRunRecord(files, inputs, defaultFlows()));
        dir.put("contour.dat", " 1             1             0 \r\n");
    }
    TempDir dir;
};

TEST(PitResults, ShowsTheRunRecord) {
    AfterAnalysis after;
    DataFiles files{after.dir.path()};
    ScreenRecorder console;
    console.type("n");
    showPitResults(fromMenu(console), files);
    // The first picture is taken when the first answer key is awaited, so it shows the complete
    // screen with the question and no typed answer yet.
    const auto& s = console.keyScreens().at(0);
    EXPECT_TEXT(s, 3, 25, "A N A L Y S I S    R E S U L T S");
    EXPECT_TEXT(s, 6, 5, "Slab length (ft)    :   50 ");
    EXPECT_TEXT(s, 6, 43, "Slab width (ft)    :   50 ");
    EXPECT_TEXT(s, 8, 5, "Permeability (cm2)  :   .0000006 ");
    EXPECT_TEXT(s, 8, 43, "Pit radius (cm)    :   46 ");
    EXPECT_TEXT(s, 10, 5, "No. suction points  :   1 ");
    EXPECT_TEXT(s, 10, 43, "Counter            :   427 ");
    EXPECT_TEXT(s, 12, 10, "Suction       X (ft)        Y (ft)       Pressure (Pa)");
    // Each number brings its own blank on both sides: point number at column 13, then X digits
    // from column 26, Y digits from 40 and pressure digits from 54.
    EXPECT_TEXT(s, 13, 13, "1" + blanks(11) + " 25 " + blanks(10) + " 25 " + blanks(10) + " 400 ");
    EXPECT_TEXT(s, 14, 13, "   ") << "only point 1 with a count of 1";
    EXPECT_TEXT(s, 17, 5, "Flow in total (cm3/sec):-209.2449 ");
    EXPECT_TEXT(s, 17, 43, "Flow out total (cm3/sec):-209.2339 ");
    EXPECT_TEXT(s, 19, 5, "DATA RESULT HAS BEEN STORED IN A FILE NAMED : CONTOUR.DAT");
    EXPECT_TEXT(s, 21, 5, kRenamePrompt);
    EXPECT_EQ(s.cell(20, 1).character, 199);
    EXPECT_EQ(s.cell(20, 80).character, 182);
    EXPECT_EQ(s.cell(4, 3).character, 201);
    EXPECT_EQ(s.cell(18, 78).character, 188);
    EXPECT_EQ(s.cell(23, 1).character, 200);
    EXPECT_EQ(s.cell(12, 40).background, kBlue);
    EXPECT_TRUE(after.dir.has("contour.dat")) << "'n' keeps the name";
}

// Flows of every length numText gives: side by side on row 17 while the flow out ends before the
// inner frame (column 78), else one below the other at column 5; the frames stay whole.
TEST(PitResults, FlowsOfEveryLengthKeepTheFramesWhole) {
    // The flow out label fills columns 43 to 67, which leaves 68 to 77, ten characters, before the
    // frame. "-209.2339 " takes exactly ten and fits; "-1.234E-08 " takes eleven, so its last
    // blank would land on column 78 and the flows are stacked. The flow in never decides this: its
    // value starts at column 29, and the longest here, 14 characters, ends at 42.
    const struct {
        float flowIn, flowOut;
        std::string in, out;  // as shown
        bool sideBySide;
    } cases[] = {
        {-209.2449f, -209.2339f, "-209.2449 ", "-209.2339 ", true},
        {-1234567, -1234568, "-1234567 ", "-1234568 ", true},
        {-12345.67f, -.0001234f, "-12345.67 ", "-.0001234 ", true},
        {-12345678, -12345670, "-1.234568E+07 ", "-1.234567E+07 ", false},
        {-5.461593E+09f, -5.461386E+09f, "-5.461593E+09 ", "-5.461386E+09 ", false},
        {-209.2449f, -1.5E-08f, "-209.2449 ", "-1.5E-08 ", true},
        {-209.2449f, -1.234E-08f, "-209.2449 ", "-1.234E-08 ", false},  // its blank would be on the frame
        {5.461593E+09f, 5.461386E+09f, " 5.461593E+09 ", " 5.461386E+09 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        TempDir dir;
        FlowSummary flows = defaultFlows();
        flows.flowIn = c.flowIn;
        flows.flowOut = c.flowOut;
        DataFiles files(dir.path());
        ASSERT_TRUE(writeRunRecord(files, defaultPitInputs(), flows));
        ScreenRecorder console;
        console.type("n");
        showPitResults(fromMenu(console), files);
        const auto& s = console.keyScreens().at(0);
        if (c.sideBySide) {
            EXPECT_TEXT(s, 17, 5, "Flow in total (cm3/sec):" + c.in);
            EXPECT_TEXT(s, 17, 43, "Flow out total (cm3/sec):" + c.out);
            // Side by side, the row above must stay empty, so a flow in printed on both rows would
            // fail.
            EXPECT_TEXT(s, 16, 5, std::string(40, ' '));
        } else {
            EXPECT_TEXT(s, 16, 5, "Flow in total (cm3/sec):" + c.in);
            EXPECT_TEXT(s, 17, 5, "Flow out total (cm3/sec):" + c.out);
        }
        // Columns 78 and 80 are where an overlong value would first do damage. Column 1 is checked
        // one row lower, where text running past column 80 of a wrapping screen would carry on.
        for (int row = 5; row <= 17; ++row) {
            EXPECT_EQ(s.cell(row, 78).character, 186) << row;
            EXPECT_EQ(s.cell(row, 80).character, 186) << row;
            EXPECT_EQ(s.cell(row + 1, 1).character, 186) << row + 1;
        }
    }
}

// The longest counter drops the blank after it, which would stand on the frame.
TEST(PitResults, TheLongestCounterKeepsTheFrameWhole) {
    TempDir dir;
    FlowSummary flows = defaultFlows();
    // Eight digits force the exponent form. It starts at column 66 and its 12 characters end at
    // 77, so one more blank would replace the frame at 78.
    flows.counter = 12345678;
    DataFiles files(dir.path());
    ASSERT_TRUE(writeRunRecord(files, defaultPitInputs(), flows));
    ScreenRecorder console;
    console.type("n");
    showPitResults(fromMenu(console), files);
    const auto& s = console.keyScreens().at(0);
    EXPECT_TEXT(s, 10, 43, "Counter            :   1.234568E+07");
    EXPECT_EQ(s.cell(10, 78).character, 186);
}

TEST(PitResults, PointRowsFollowTheCount) {
    PitInputs inputs = defaultPitInputs();
    inputs.suctionX = {25, 15.5f, 35};
    inputs.suctionY = {25, 15, 35};
    inputs.appliedPressure = {400, 1250, 300};
    // The count is a float, and just the exact values 2 and 3 add rows. A count of 2.5 is neither
    // rounded nor cut to 2, and 4 is not capped at 3: both show point 1 alone.
    const std::pair<float, int> cases[] = {{1, 1}, {2, 2}, {3, 3}, {2.5f, 1}, {4, 1}};
    for (const auto& [count, rows] : cases) {
        SCOPED_TRACE(count);
        inputs.suctionCount = count;
        // Built inside the loop, after the count is set, because the constructor writes the record
        // from the inputs as they are at that moment.
        AfterAnalysis after(inputs);
        DataFiles files{after.dir.path()};
        ScreenRecorder console;
        console.type("N");
        showPitResults(fromMenu(console), files);
        const auto& s = console.keyScreens().at(0);
        EXPECT_EQ(s.text(14, 13, 1), rows >= 2 ? "2" : " ");
        EXPECT_EQ(s.text(15, 13, 1), rows >= 3 ? "3" : " ");
        if (rows >= 2) {
            EXPECT_TEXT(s, 14, 13, "2" + blanks(11) + " 15.5 " + blanks(10) + " 15 " + blanks(10) + " 1250 ");
        }
        if (rows >= 3) {
            EXPECT_TEXT(s, 15, 13, "3" + blanks(11) + " 35 " + blanks(10) + " 35 " + blanks(10) + " 300 ");
        }
    }
}

TEST(PitResults, RenamesTheContourFile) {
    AfterAnalysis after;
    DataFiles files{after.dir.path()};
    ScreenRecorder console;
    // The answer is accepted in either case, and the name is typed without an extension: the
    // screen adds .dat itself.
    console.type("Y").type("run1");
    showPitResults(fromMenu(console), files);
    EXPECT_TRUE(after.dir.has("run1.dat"));
    EXPECT_FALSE(after.dir.has("contour.dat"));
    EXPECT_EQ(console.beeps(), 0);
    // A successful rename returns at once. The last picture is therefore the one before the final
    // Enter, with the whole name still on the prompt line.
    EXPECT_EQ(console.keysLeft(), 0u);
    EXPECT_TEXT(console.keyScreens().back(), 22, 5, kNamePrompt + "run1");
}

TEST(PitResults, OnlySingleLettersAnswerTheRenameQuestion) {
    AfterAnalysis after;
    DataFiles files{after.dir.path()};
    ScreenRecorder console;
    // An answer counts only as a whole: "yes" begins with the right letter and is still turned
    // down. The two refused answers make the two beeps.
    console.type("x").type("yes").type("y").type("r2");
    showPitResults(fromMenu(console), files);
    EXPECT_EQ(console.beeps(), 2);
    EXPECT_TRUE(after.dir.has("r2.dat"));
    // The typed answer is blanked and the question asked at the same place.
    const auto& again = console.keyScreens().at(2);  // the first key of the second answer
    EXPECT_TEXT(again, 21, 5, kRenamePrompt + "    ");
}

TEST(PitResults, LongOrUnsafeNamesAreAskedAgainSayingWhy) {
    const std::string kEmpty = "The name is empty: choose a name of 1 to 6 characters.";
    const std::string kLong = "The name is longer than 6 characters: choose a shorter one.";
    const std::string kCharacters = "A name may not hold / \\ < > : \" | ? * or control characters.";
    // The names with forbidden characters are all 6 characters or shorter, so the length rule
    // cannot be what refuses them. Path separators and ".." are among them, which keeps a rename
    // inside the data directory.
    const std::pair<std::string, std::string> refused[] = {
        {"", kEmpty},           {"longname", kLong},  {"a/b", kCharacters},   {"../x", kCharacters},
        {"..\\x", kCharacters}, {"a*b", kCharacters}, {"a?", kCharacters},    {"<a>", kCharacters},
        {"a|b", kCharacters},   {"a:b", kCharacters}, {"\"q\"", kCharacters},
    };
    for (const auto& [name, reason] : refused) {
        SCOPED_TRACE(name);
        AfterAnalysis after;
        after.dir.put("run1.dat", "an earlier run");
        DataFiles files{after.dir.path()};
        ScreenRecorder console;
        // A taken name first: its message must give way to the reason of the next refusal.
        console.type("y").type("run1").type(name).type("ok");
        showPitResults(fromMenu(console), files);
        EXPECT_EQ(console.beeps(), 2);
        EXPECT_TRUE(after.dir.has("ok.dat"));
        // "y" and Enter are 2 keys, "run1" and Enter 5, and the refused name its length plus
        // Enter. For "longname" that gives 2 + 5 + 8 + 1 = picture 16. A name is judged at Enter,
        // not while it is typed.
        const auto& retyped = console.keyScreens().at(2 + 5 + name.size() + 1);  // first key of "ok"
        // The padding proves that the earlier message is wiped. The taken-name message has 58
        // characters and the one for an empty name 54, so without blanking its last four would
        // remain.
        EXPECT_TEXT(retyped, 21, 5, reason + std::string(74 - reason.size(), ' '));
        EXPECT_TEXT(retyped, 22, 61, std::string(13, ' ')) << "the typed name is blanked";
        // The three entries are the run record, the earlier run1.dat and ok.dat, which is the
        // contour file under its new name.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(after.dir.path()), {}), 3)
            << "nothing else was created";
    }
}

// Esc at the name prompt gives up the rename: at once, halfway through a name, or after a refusal.
TEST(PitResults, EscAtTheNamePromptKeepsTheName) {
    // The flag tells whether Enter follows the typed text. With it, "longname" is refused first
    // and Esc then meets the second prompt; without it, Esc arrives while the first name is still
    // open.
    const struct {
        const char* typed;
        bool entered;
    } cases[] = {{"", false}, {"ru", false}, {"longname", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        AfterAnalysis after;
        DataFiles files{after.dir.path()};
        ScreenRecorder console;
        console.type("y").pressEach(c.typed);
        if (c.entered) console.press(keys::kEnter);
        console.press(keys::kEscape);
        showPitResults(fromMenu(console), files);
        EXPECT_EQ(console.keysLeft(), 0u) << "back to the menu at once";
        EXPECT_TRUE(after.dir.has("contour.dat"));
        // Still the run record and contour.dat, so giving up leaves no partly named file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(after.dir.path()), {}), 2);
    }
}

TEST(PitResults, ExistingFileIsNeverOverwritten) {
    // The upper-case file shows that names are compared without regard to case, even where the
    // file system would let both exist side by side.
    for (const char* existing : {"run1.dat", "RUN1.DAT"}) {
        SCOPED_TRACE(existing);
        AfterAnalysis after;
        after.dir.put(existing, "an earlier run");
        DataFiles files{after.dir.path()};
        ScreenRecorder console;
        console.type("Y").type("run1").type("run2");
        showPitResults(fromMenu(console), files);
        EXPECT_EQ(after.dir.read(existing), "an earlier run");
        EXPECT_TRUE(after.dir.has("run2.dat"));
        EXPECT_FALSE(after.dir.has("contour.dat"));
        EXPECT_EQ(console.beeps(), 1);
        // Picture 7 follows the two keys of the answer and the five of the first name. The message
        // repeats the name as it was typed, in lower case, even when the file found is RUN1.DAT.
        const auto& told = console.keyScreens().at(2 + 5);  // the first key of the second name
        EXPECT_TEXT(told, 21, 5, "A file named run1.dat already exists: choose another name.");
        EXPECT_TEXT(told, 22, 5, kNamePrompt + std::string(13, ' '));
    }
}

TEST(PitResults, MissingContourFileIsReported) {
    AfterAnalysis after;
    // The run record stays, so the results still appear and the missing file matters only once a
    // rename is asked for.
    std::filesystem::remove(after.dir / "contour.dat");
    DataFiles files{after.dir.path()};
    ScreenRecorder console;
    // No name is queued: after the yes, the screen asks for none and waits for a single key
    // instead.
    console.type("y").press(" ");
    showPitResults(fromMenu(console), files);
    EXPECT_EQ(console.keysLeft(), 0u);
    const auto& told = console.keyScreens().back();
    EXPECT_TEXT(told, 21, 5, "CONTOUR.DAT is no longer there (renamed earlier): nothing to rename.");
    EXPECT_TEXT(told, 22, 5, "Press any key to return to MAIN MENU");
    EXPECT_EQ(console.beeps(), 1);
}

// One recorder serves three visits, so its pictures accumulate and back() belongs to the latest.
// The rename leaves the run record in place, which is why the results can be opened again.
TEST(PitResults, SecondVisitAfterARename) {
    AfterAnalysis after;
    DataFiles files{after.dir.path()};
    ScreenRecorder console;
    console.type("y").type("run1");
    showPitResults(fromMenu(console), files);
    console.type("n");
    showPitResults(fromMenu(console), files);
    console.type("y").press(" ");
    showPitResults(fromMenu(console), files);
    EXPECT_TRUE(after.dir.has("run1.dat"));
    EXPECT_EQ(console.keysLeft(), 0u);
    // The line about the stored file is fixed text and keeps the old name after a rename. The
    // message on row 21 is what tells the user that the file has gone.
    EXPECT_TEXT(console.keyScreens().back(), 19, 5,
                "DATA RESULT HAS BEEN STORED IN A FILE NAMED : CONTOUR.DAT");
    EXPECT_TEXT(console.keyScreens().back(), 21, 5, "CONTOUR.DAT is no longer there");
}

TEST(PitResults, MissingOrShortRunRecordIsReported) {
    // A null entry means that no record is written at all. The third entry holds 11 readable
    // numbers and is refused all the same, so an incomplete record is never shown in part.
    const char* contents[] = {nullptr, "", "50 50 6E-07 46 1 427 25 25 400 -209.2 -209.1\r\n", "garbage\r\n"};
    for (const char* content : contents) {
        SCOPED_TRACE(content == nullptr ? "missing" : content);
        TempDir dir;
        if (content != nullptr) dir.put("SUCTPIT.TMP", content);
        dir.put("contour.dat", "1 1 0\r\n");
        DataFiles files{dir.path()};
        ScreenRecorder console;
        console.press(" ");
        showPitResults(fromMenu(console), files);
        // One key is enough to leave, and the rename question is not asked when the record cannot
        // be read.
        ASSERT_EQ(console.keyScreens().size(), 1u);
        const auto& s = console.keyScreens()[0];
        EXPECT_TEXT(s, 11, 7, "THE RESULTS OF THE LAST ANALYSIS COULD NOT BE READ FROM SUCTPIT.TMP");
        EXPECT_TEXT(s, 12, 7, "Press any key to return to MAIN MENU");
        EXPECT_TEXT(s, 6, 5, std::string(20, ' ')) << "no figures";
        // A bad record must not cost the user the contour data.
        EXPECT_TRUE(dir.has("contour.dat"));
    }
}

TEST(PitResults, NoResultsYet) {
    ScreenRecorder console;
    // A letter other than y or n shows that any key will do. No data files are passed in, so the
    // caller decides when this message applies.
    console.press("q");
    showNoResultsYet(fromMenu(console));
    ASSERT_EQ(console.keyScreens().size(), 1u);
    const auto& s = console.keyScreens()[0];
    EXPECT_TEXT(s, 11, 7, "YOU HAVE TO RUN THE ANALYSIS PROCESS PRIOR TO THIS MENU");
    EXPECT_TEXT(s, 12, 7, "Press any key to return to MAIN MENU");
    EXPECT_EQ(s.cell(11, 7).foreground, kLightGrey);
}

}  // namespace
}  // namespace radon
