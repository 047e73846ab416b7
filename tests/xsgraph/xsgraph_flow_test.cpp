/*
 * Runs the whole XSGRAPH flow against files in a temporary directory and a console fed with
 * scripted keys. A script that ends with a final answer lets the flow finish and yield the name of
 * the next program. One that stops early makes the console throw ScriptExhausted, which leaves the
 * waiting screen in place to be examined. The tests follow a session from the questions through
 * the graph to the hand-back, including refused answers, pictures that cannot be saved and runs
 * that cannot be loaded.
 */
#include "xsgraph/xsgraph_flow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/memory_console.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xsgraph_fixture.h"

namespace radon {
namespace {

using testing::hasText;
using testing::TempDir;

// Gives each cell its own value as long as k stays below 100: cell (4, 7) holds -407 Pa. The
// largest grid used here, 31 by 63, reaches -3163 Pa and so stays inside the plotted range.
float cellCode(int j, int k) {
    return -100.0f * static_cast<float>(j) - static_cast<float>(k);
}

// The record left after a graph has been drawn: skip the title, and data are ready.
const std::string kHandBackFlags = "-1            -1 \r\n";

class XsgraphTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Takes its path from dir, which must therefore be declared first.
    DataFiles files{dir.path()};
    MemoryConsole console;

    std::string run() { return runFlow(console, files, runXsgraph); }
    // Runs until the script has no key left for the program, which then waits with its screen up.
    void runUntilWaiting() { EXPECT_THROW(run(), ScriptExhausted); }
    // Lists by extension alone, so a directory whose name ends in .png is included too. The names
    // are sorted because a directory iterator promises no order.
    std::vector<std::string> pngFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(XsgraphTest, QuestionScreenOfA31By63Grid) {
    // Width and length differ, so that a swap of the two shows up in the counts and in the ranges.
    writeRun(dir, 31, 63, cellCode);
    // Answers only the first question, so the flow stops at the slice question with both parts of
    // the screen visible.
    console.type("k");
    runUntilWaiting();
    EXPECT_EQ(console.text(6, 15, 39), "The number of cell along the length 63 ");
    EXPECT_EQ(console.text(8, 15, 38), "The number of cell along the width 31 ");
    EXPECT_EQ(console.text(11, 15, 35), "Choose k is for axial cross section");
    EXPECT_EQ(console.text(12, 15, 41), "Choose j is for transversal cross section");
    EXPECT_EQ(console.text(13, 15, 38), "    Your cross section (k/K or j/J)? k");
    EXPECT_EQ(console.text(16, 15, 34), "Slice position should be within : ");
    // The k range ends at the length and the j range at the width, since an axial slice fixes k
    // and a transversal one fixes j. The double blanks come from the blanks written around each
    // number.
    EXPECT_EQ(console.text(17, 15, 33), "    1 to  63  for k cross section");
    EXPECT_EQ(console.text(18, 15, 33), "    1 to  31  for j cross section");
    EXPECT_EQ(console.text(22, 15, 28), "locate your slice position? ");
    EXPECT_TRUE(console.picturesShown().empty());
}

TEST_F(XsgraphTest, SlicePositionsInsideTheirRangeAreDrawn) {
    struct Case {
        const char* axis;
        const char* position;
        const char* picture;
    };
    // Both ends of each range are accepted, and so are small and capital letters. Fractions go to
    // the nearest whole cell and halves to the even one, so 2.5 selects 2 and 3.5 selects 4.
    const Case cases[] = {
        {"k", "40", "cross-section-axial-k40"},       {"K", "1", "cross-section-axial-k1"},
        {"k", "63", "cross-section-axial-k63"},       {"j", "31", "cross-section-transversal-j31"},
        {"J", "1", "cross-section-transversal-j1"},   {"k", "2.5", "cross-section-axial-k2"},
        {"j", "3.5", "cross-section-transversal-j4"},
    };
    writeRun(dir, 31, 63, cellCode);
    for (const Case& c : cases) {
        // Each case gets its own console and file access, so that no keys, pictures or open files
        // carry over. The run in dir is shared.
        DataFiles freshFiles{dir.path()};
        MemoryConsole fresh;
        fresh.type(c.axis).type(c.position).type("n");
        EXPECT_EQ(runFlow(fresh, freshFiles, runXsgraph), "MATSIM") << c.axis << c.position;
        // Must stop the test when nothing was drawn, because back() may not be called on an empty
        // vector.
        ASSERT_FALSE(fresh.picturesShown().empty()) << c.axis << c.position;
        EXPECT_EQ(fresh.picturesShown().back().name, c.picture);
    }
}

TEST_F(XsgraphTest, SlicePositionsOutsideTheirRangeAreRefusedAndTheMessageStaysUp) {
    // The limits are tested before rounding: 0.9 and 63.1 are refused although they would round to
    // the valid cells 1 and 63. Position 40 is refused for j but would be accepted for k, whose
    // range ends at 63.
    const std::pair<const char*, const char*> cases[] = {
        {"k", "0"}, {"k", "64"}, {"j", "40"}, {"j", "32"}, {"j", "0.9"}, {"k", "63.1"}, {"k", "-5"},
    };
    writeRun(dir, 31, 63, cellCode);
    for (const auto& [axis, position] : cases) {
        DataFiles freshFiles{dir.path()};
        MemoryConsole fresh;
        fresh.type(axis).type(position);
        EXPECT_THROW(runFlow(fresh, freshFiles, runXsgraph), ScriptExhausted);
        // Waiting for the next cross-section answer, with the message still readable.
        EXPECT_EQ(fresh.text(15, 15, 27), "wrong position,...try again") << axis << position;
        EXPECT_EQ(fresh.cursorRow(), 13) << axis << position;
        // Columns 15 to 80 make 66 positions, the whole part of the row that the question and its
        // answer can fill.
        EXPECT_EQ(fresh.text(22, 15, 66), std::string(66, ' '))
            << "the refused answer goes: " << fresh.row(22);
        EXPECT_TRUE(fresh.picturesShown().empty());
    }
}

// XSGRAPH is started by MATSIM, whose text screen is light grey on blue: every text screen of it
// is so, the first question screen and the load problem as well as the questions after a graph.
TEST_F(XsgraphTest, TextScreensAreLightGreyOnBlue) {
    // Each entry brings the flow to a different waiting screen. In a 31 by 31 grid position 50 is
    // refused, while 15 is drawn and "y" leads back to the questions.
    const struct {
        const char* what;
        bool loadable;
        std::vector<std::string> answers;
        int row, column;  // a place of the text the screen waits on
    } cases[] = {
        {"first question", true, {}, 13, 19},
        {"slice question", true, {"k"}, 22, 15},
        {"after a refused slice", true, {"k", "50"}, 15, 15},
        {"after a graph", true, {"k", "15", "y"}, 13, 19},
        {"cannot be drawn", false, {}, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        // Without a run in the directory the flow ends up on the screen that reports the load
        // problem.
        if (c.loadable) writeRun(place, 31, 31, cellCode);
        MemoryConsole fresh;  // a new program: its console starts light grey on black
        DataFiles freshFiles(place.path());
        for (const std::string& answer : c.answers) fresh.type(answer);
        EXPECT_THROW(runFlow(fresh, freshFiles, runXsgraph), ScriptExhausted);
        EXPECT_FALSE(fresh.showingPicture());
        // Makes sure that the expected screen is up; otherwise the colours of a blank place would
        // be tested.
        EXPECT_NE(fresh.text(c.row, c.column, 1), " ") << fresh.screenText();
        // Two opposite corners are tested along with the text, so that colouring only the written
        // places is not enough.
        for (auto [row, column] : {std::pair{c.row, c.column}, {1, 1}, {25, 80}}) {
            EXPECT_EQ(fresh.cell(row, column).foreground, kLightGrey) << row << ", " << column;
            EXPECT_EQ(fresh.cell(row, column).background, kBlue) << row << ", " << column;
        }
    }
}

TEST_F(XsgraphTest, TheMessageGoesOnceTheNextAnswerIsGiven) {
    writeRun(dir, 31, 31, cellCode);
    // The empty third answer is refused in its turn, but it is still an answer and so takes the
    // message away.
    console.type("k").type("0").type("");
    runUntilWaiting();
    EXPECT_EQ(console.text(15, 15, 30), std::string(30, ' '));
    EXPECT_EQ(console.text(13, 15, 38), "    Your cross section (k/K or j/J)?  ");
}

TEST_F(XsgraphTest, AnswersOtherThanKOrJAreAskedAgain) {
    writeRun(dir, 31, 31, cellCode);
    // The answer is compared as a whole, so "kk" is refused although it starts with a valid
    // letter.
    for (const char* answer : {"", "x", "kk", "1"}) {
        DataFiles freshFiles{dir.path()};
        MemoryConsole fresh;
        fresh.type(answer);
        EXPECT_THROW(runFlow(fresh, freshFiles, runXsgraph), ScriptExhausted);
        EXPECT_EQ(fresh.cursorRow(), 13) << answer;
        // The refused answer has been wiped from behind the question.
        EXPECT_EQ(fresh.text(13, 15, 40), "    Your cross section (k/K or j/J)?    ") << answer;
        EXPECT_EQ(fresh.text(16, 15, 34), std::string(34, ' ')) << answer;  // no ranges shown
    }
    // After "x" the same question comes again, so "j" answers it and "7" is the slice position.
    console.type("x").type("j").type("7").type("n");
    EXPECT_EQ(run(), "MATSIM");
    EXPECT_EQ(console.picturesShown().back().name, "cross-section-transversal-j7");
}

TEST_F(XsgraphTest, AnotherSliceThenBackToMatsimWithoutItsTitle) {
    writeRun(dir, 31, 31, cellCode);
    // Both flags start at 0, so the -1 values found later must have been written by this run.
    dir.put("FLAG.TMP", " 0             0 \r\n");
    console.type("k").type("15").type("Y").type("j").type("12").type("n");
    EXPECT_EQ(run(), "MATSIM");
    EXPECT_EQ(dir.read("FLAG.TMP"), kHandBackFlags);
    EXPECT_EQ(pngFiles(),
              (std::vector<std::string>{"cross-section-axial-k15.png", "cross-section-transversal-j12.png"}));

    // The same slice again gets a file of its own.
    DataFiles againFiles{dir.path()};
    MemoryConsole again;
    // Only "y" and "Y" are seen to continue here; "anything" ends the session just as "n" does.
    again.type("k").type("15").type("y").type("k").type("15").type("anything");
    EXPECT_EQ(runFlow(again, againFiles, runXsgraph), "MATSIM");
    // The file of the first session is kept and the two new ones take the next free numbers, 2 and
    // 3. They sort ahead of the plain name because a hyphen comes before a full stop.
    EXPECT_EQ(pngFiles(),
              (std::vector<std::string>{"cross-section-axial-k15-2.png", "cross-section-axial-k15-3.png",
                                        "cross-section-axial-k15.png", "cross-section-transversal-j12.png"}));
    EXPECT_EQ(dir.read("FLAG.TMP"), kHandBackFlags);
}

TEST_F(XsgraphTest, TheQuestionOnTheGraphIsAnsweredOnThePicture) {
    writeRun(dir, 31, 31, cellCode);
    console.type("k").type("15").type("n");
    run();
    // The picture kept by the console includes the typed answer, which shows that the question was
    // asked while the graph was still up.
    const Picture& last = console.picturesShown().back();
    EXPECT_TRUE(hasText(last, 28, 5, "another cross section/slice position ? (y/n) :n"));
    EXPECT_FALSE(console.showingPicture());
}

TEST_F(XsgraphTest, AGraphThatCannotBeSavedIsToldOfBeforeTheNextQuestion) {
    writeRun(dir, 31, 31, cellCode);
    // A directory with the picture's name makes saving fail without any need to change
    // permissions.
    std::filesystem::create_directory(dir / "cross-section-axial-k15.png");
    console.type("k").type("15").type("y");
    runUntilWaiting();
    EXPECT_FALSE(console.showingPicture());
    const std::string message =
        "The picture could not be saved as cross-section-axial-k15.png: a directory has that name";
    // The message has 88 characters, so 80 of them fill row 11 and the last 8 run on into row 12.
    EXPECT_EQ(console.row(11) + console.row(12).substr(0, message.size() - 80), message);
    EXPECT_EQ(console.text(14, 1, 25), "Press any key to continue");
    EXPECT_EQ(console.cell(11, 1).background, kBlue);

    // After the key the next slice is asked for as always; the other graphs are saved.
    MemoryConsole again;
    DataFiles againFiles{dir.path()};
    // The single key pressed after "y" dismisses the message. If the message did not wait for it,
    // the key would go into the next answer.
    again.type("k").type("15").type("y").press("x").type("j").type("12").type("n");
    EXPECT_EQ(runFlow(again, againFiles, runXsgraph), "MATSIM");
    // No key may be left over: the failed save costs exactly one extra key.
    EXPECT_EQ(again.keysLeft(), 0u);
    // The first name is the directory made above, which pngFiles lists too; only the second is a
    // new picture.
    EXPECT_EQ(pngFiles(),
              (std::vector<std::string>{"cross-section-axial-k15.png", "cross-section-transversal-j12.png"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "cross-section-axial-k15.png"));
    EXPECT_EQ(dir.read("FLAG.TMP"), kHandBackFlags);
}

TEST_F(XsgraphTest, RunsThatCannotBeLoadedSendTheUserBackToMatsim) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> files;
        const char* problem;
    };
    // The cases follow the order of loading, from the grid through the file name to the pressures.
    // Each later one supplies what the earlier ones lacked, so that its own problem is the first
    // to be met.
    const Case cases[] = {
        {"no files", [](const TempDir&) {}, "MATDIM.TMP, the grid of the last analysis, is missing."},
        {"short grid", [](const TempDir& d) { d.put("MATDIM.TMP", " 15           31 \r\n"); },
         "MATDIM.TMP, the grid of the last analysis, ends early."},
        {"empty grid", [](const TempDir& d) { testing::writeGridRecord(d, 15, 0, 31); },
         "MATDIM.TMP, the grid of the last analysis, holds no usable grid."},
        {"no name", [](const TempDir& d) { testing::writeGridRecord(d, 15, 31, 31); },
         "NFILE.NMA, the name of the pressure file, is missing."},
        {"named file missing",
         [](const TempDir& d) {
             testing::writeGridRecord(d, 15, 31, 31);
             testing::writeFileName(d, "RUN1.DAT");
         },
         "The pressure file RUN1.DAT is missing."},
        {"file ends early",
         [](const TempDir& d) {
             testing::writeGridRecord(d, 15, 31, 31);
             testing::writeFileName(d, "PRES.DAT");
             // The grid asks for 31 by 31 pressures but only 30 by 31 are written, so the file
             // runs out.
             testing::writePressures(d, "PRES.DAT", 30, 31, cellCode);
         },
         "The pressure file PRES.DAT ends early."},
    };
    // The contents of FLAG.TMP before and after. The first flag always ends as -1, while the
    // second keeps its value; without a file it counts as 0.
    const std::pair<const char*, const char*> heldFlags[] = {
        {"-1            -1 \r\n", kHandBackFlags.c_str()},
        {"-1             0 \r\n", "-1             0 \r\n"},
        {nullptr, "-1             0 \r\n"},
    };
    for (const Case& c : cases) {
        for (const auto& [before, after] : heldFlags) {
            TempDir d;
            c.files(d);
            if (before) d.put("FLAG.TMP", before);
            DataFiles waitingFiles{d.path()};
            MemoryConsole waiting;
            // With no key scripted, the flow stops on the message, which can then be read.
            EXPECT_THROW(runFlow(waiting, waitingFiles, runXsgraph), ScriptExhausted);
            EXPECT_EQ(waiting.text(10, 10, 45), "The pressure extension graph cannot be drawn:") << c.what;
            // The length comes from the expected text, so each message is compared in full.
            EXPECT_EQ(waiting.text(12, 10, static_cast<int>(std::string(c.problem).size())), c.problem)
                << c.what;
            EXPECT_EQ(waiting.text(16, 10, 33), "Press any key to return to MATSIM") << c.what;

            DataFiles leavingFiles{d.path()};

            MemoryConsole leaving;
            // The second session supplies the key and gets as far as the hand-back, where FLAG.TMP
            // is written.
            leaving.press("x");
            EXPECT_EQ(runFlow(leaving, leavingFiles, runXsgraph), "MATSIM") << c.what;
            EXPECT_EQ(d.read("FLAG.TMP"), after) << c.what << " with " << (before ? before : "no FLAG.TMP");
            EXPECT_TRUE(leaving.picturesShown().empty());
        }
    }
}

}  // namespace
}  // namespace radon
