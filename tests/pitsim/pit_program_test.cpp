/*
 * Runs the whole pit program on a recorded console and checks its screens, beeps and files. Keys
 * are queued before run() or from a screen-change callback, and the program takes them in order,
 * so a script must supply exactly the keys its screens ask for and normally ends with menu item 4.
 * Screens are examined afterwards in two ways: watched texts keep a copy of the screen on which
 * they appeared, and keysTakenOn finds the screens on which a key was read. Quit deletes the run
 * record, so tests that need its contents read it in a callback while the program is still
 * running.
 */
#include "pitsim/pit_program.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/screen_recorder.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

using testing::ScreenRecorder;
using testing::TempDir;

// These texts serve to recognise screens as well as to check them, so the spacing must match the
// screen exactly. The final prompt also stands on the screen that refuses missing results, but at
// another position, and the watch on row 22, column 23 does not confuse the two.
const std::string kFinalPrompt = "Press any key to return to MAIN MENU";
const std::string kExistingData = "E X I S T I N G   D A T A";
const std::string kNoResultsYet = "YOU HAVE TO RUN THE ANALYSIS PROCESS PRIOR TO THIS MENU";
const std::string kResults = "A N A L Y S I S    R E S U L T S";

// The menu takes the digit and then Enter, two keys for each choice.
void choose(MemoryConsole& console, int item) {
    console.press(std::to_string(item)).press(keys::kEnter);
}

// A console that keeps the progress screen's final state, the existing-data and results screens,
// with the key that leaves the introduction already scripted.
struct Pitsim {
    // The watches are set before the program runs because screens are kept as they appear. The
    // default directory suits scripts that never finish an analysis; a test that writes files
    // passes its own TempDir.
    explicit Pitsim(const std::filesystem::path& dir = ".") : files(dir) {
        console.watch(22, 23, kFinalPrompt);
        console.watch(19, 3, "DO YOU WISH TO EDIT THE EXISTING DATA ? (Y/N) : ");
        console.watch(21, 5, "Do you wish to rename the data file ? (Y/N): ");
        console.press(" ");
    }
    const std::vector<ScreenRecorder::Screen>& finalScreens() const {
        return console.appearances(22, 23, kFinalPrompt);
    }
    // Counts how often the screen was opened, not how often it was answered: a refused answer
    // leaves the question standing and adds no visit.
    std::size_t existingDataVisits() const {
        return console.appearances(19, 3, "DO YOU WISH TO EDIT THE EXISTING DATA ? (Y/N) : ").size();
    }
    const std::vector<ScreenRecorder::Screen>& resultScreens() const {
        return console.appearances(21, 5, "Do you wish to rename the data file ? (Y/N): ");
    }
    std::string run() { return runFlow(console, files, runPitsim); }
    DataFiles files;
    ScreenRecorder console;
};

// Data Analysis on the defaults: "n" to editing, "Y" to analysing, and a key typed during the
// run, which the final key press of the progress screen takes.
void analyseDefaults(MemoryConsole& console) {
    // This fits only while the program still offers the existing data. After enterData has
    // confirmed inputs, item 2 starts the run at once and the two answers would go to the wrong
    // screens.
    choose(console, 2);
    console.type("n").type("Y").press(" ");
}

// Counts newline characters, so a last line without one would not be included.
int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(PitProgram, StartsWithTitleIntroductionAndMenu) {
    Pitsim pit;
    pit.console.watch(16, 36, "indoor radon research");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");

    // The title page passes without reading a key, so keyScreens does not hold it and it has to be
    // caught by the watch. The first key read belongs to the introduction and the second to the
    // menu, which is why those are at(0) and at(1) below.
    const auto& titles = pit.console.appearances(16, 36, "indoor radon research");
    ASSERT_EQ(titles.size(), 1u);
    const auto& title = titles[0];
    EXPECT_TEXT(title, 7, 34, "SUCTION PIT");
    EXPECT_TEXT(title, 9, 34, "Version 2.1  July 1992");
    EXPECT_TEXT(title, 10, 29, "Sub-slab depressurization model");
    EXPECT_TEXT(title, 12, 32, "Radon mitigation engineering");
    EXPECT_TEXT(title, 14, 23, "Authors: the model development team");
    EXPECT_TEXT(title, 15, 36, "soil-gas flow modelling");
    EXPECT_EQ(title.cell(5, 15).character, 201);
    EXPECT_EQ(title.cell(18, 65).character, 188);
    EXPECT_EQ(title.cell(5, 15).foreground, kBlack);
    EXPECT_EQ(title.cell(5, 15).background, kLightGrey);
    EXPECT_EQ(title.cell(7, 34).foreground, kLightGrey);
    EXPECT_EQ(title.cell(7, 34).background, kBlue);
    EXPECT_EQ(title.cell(14, 23).foreground, kRed);
    EXPECT_EQ(title.cell(16, 36).foreground, kRed);
    EXPECT_EQ(title.cell(1, 1).background, kBlue);
    EXPECT_EQ(title.cell(10, 40).background, kBlue) << "the frame is not filled";
    // The title is held by a pause that the recorder counts instead of waiting, so its length can
    // be checked without slowing the test.
    EXPECT_EQ(pit.console.pausedSteps(), 100000);

    const auto& intro = pit.console.keyScreens().at(0);
    EXPECT_TEXT(intro, 3, 34, "INTRODUCTION");
    EXPECT_TEXT(intro, 4, 7, "------ COMPUTER MODELING OF SUB SLAB DEPRESSURIZATION SYSTEM ------");
    EXPECT_TEXT(intro, 12, 7, "volume, and finite difference techniques to solve the resulting ");
    EXPECT_TEXT(intro, 18, 7, "devault values of the data. The output of this program is automaticaly");
    EXPECT_TEXT(intro, 20, 7, "each input by typing F1.");
    EXPECT_TEXT(intro, 23, 7, "Press any key to continue...");
    EXPECT_EQ(intro.cell(2, 5).character, 201);
    EXPECT_EQ(intro.cell(22, 77).character, 188);
    EXPECT_EQ(intro.cell(10, 40).background, kBlue);
    EXPECT_EQ(intro.cell(10, 40).foreground, kLightGrey);

    const auto& menu = pit.console.keyScreens().at(1);
    EXPECT_TEXT(menu, 8, 36, "MAIN MENU");
    EXPECT_TEXT(menu, 10, 21, "[ 1 ]  Enter / Edit  Data");
    EXPECT_TEXT(menu, 11, 21, "[ 2 ]  Data Analysis");
    EXPECT_TEXT(menu, 12, 21, "[ 3 ]  Pressure Extension File");
    EXPECT_TEXT(menu, 13, 21, "[ 4 ]  Quit");
    EXPECT_EQ(menu.cell(10, 21).background, kLightGrey);
}

TEST(PitProgram, ResultsBeforeAnyAnalysisAreRefused) {
    TempDir dir;
    Pitsim pit(dir.path());
    choose(pit.console, 3);
    // This key has to be taken by the refusal screen. If that screen did not wait, the key would
    // reach the menu and the list below would be empty.
    pit.console.press("x");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    const auto refusal = pit.console.keysTakenOn(11, 7, kNoResultsYet);
    ASSERT_EQ(refusal.size(), 1u) << "one key leaves it";
    EXPECT_EQ(refusal[0].key, "x");
    EXPECT_TEXT(refusal[0], 12, 7, kFinalPrompt);
}

TEST(PitProgram, ExistingDataScreenShowsTheDefaults) {
    Pitsim pit;
    choose(pit.console, 2);
    pit.console.type("n").type("n");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    const auto screens = pit.console.keysTakenOn(3, 27, kExistingData);
    // Each answer is a letter and Enter, so two answers make four keys on this screen. Index 2 is
    // the first key of the second answer, when the question about analysing is already showing.
    ASSERT_EQ(screens.size(), 4u);
    const auto& s = screens.front();
    EXPECT_TEXT(s, 6, 5, "Slab length (ft)    :  50");
    EXPECT_TEXT(s, 6, 40, "Slab width (ft)    :  50");
    EXPECT_TEXT(s, 8, 5, "Permeability (cm2)  :  .0000006");
    EXPECT_TEXT(s, 8, 40, "Pit radius (cm)    :  46");
    EXPECT_TEXT(s, 10, 5, "No. suction points  :  1");
    EXPECT_TEXT(s, 14, 10, "Suction       X (ft)        Y (ft)     Applied Pressure (Pa)");
    EXPECT_TEXT(s, 15, 13, "1            25            25             400");
    EXPECT_TEXT(s, 19, 3, "DO YOU WISH TO EDIT THE EXISTING DATA ? (Y/N) : ");
    EXPECT_EQ(s.cell(17, 1).character, 199);
    EXPECT_EQ(s.cell(17, 40).character, 196);
    EXPECT_EQ(s.cell(17, 80).character, 182);
    EXPECT_EQ(s.cell(4, 3).character, 201);
    EXPECT_EQ(s.cell(12, 78).character, 188);
    EXPECT_EQ(s.cell(23, 80).character, 188);
    EXPECT_TEXT(screens[2], 20, 3, "DO YOU WANT TO CONTINUE ANALYZING THESE DATA ? (Y/N): ");
    EXPECT_EQ(pit.console.beeps(), 0);
}

TEST(PitProgram, OnlySingleLettersAnswerTheExistingDataQuestions) {
    Pitsim pit;
    choose(pit.console, 2);
    // The first question refuses "yes" and takes "n"; the second refuses "maybe" and an empty
    // answer and takes "N". That gives three beeps, and shows that both cases of the letter are
    // accepted.
    pit.console.type("yes").type("n").type("maybe").type("").type("N");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    EXPECT_EQ(pit.console.beeps(), 3);
    EXPECT_EQ(pit.existingDataVisits(), 1u) << "a refused answer is asked again on the same screen";
    EXPECT_TRUE(pit.finalScreens().empty());
}

TEST(PitProgram, DefaultsAnalysedThenOfferedAgain) {
    TempDir dir;
    Pitsim pit(dir.path());
    analyseDefaults(pit.console);
    choose(pit.console, 2);  // the existing-data screen again
    pit.console.type("N").type("N");
    choose(pit.console, 4);
    bool filesThere = false;
    // The check has to be made while the final prompt is up: Quit removes the run record, so after
    // run() it would be too late to see both files together.
    pit.console.onScreenChange([&](MemoryConsole& c) {
        if (c.text(22, 23, static_cast<int>(kFinalPrompt.size())) == kFinalPrompt)
            filesThere = dir.has("contour.dat") && dir.has("suctpit.tmp");
    });
    EXPECT_EQ(pit.run(), "RADON");
    EXPECT_EQ(pit.finalScreens().size(), 1u);
    EXPECT_TRUE(filesThere);
    EXPECT_EQ(pit.existingDataVisits(), 2u);
    EXPECT_FALSE(dir.has("suctpit.tmp")) << "Quit removes the run record";
    // The file has one line for each cell of a layer: 29 x 29 = 841.
    EXPECT_EQ(countLines(dir.read("contour.dat")), 841) << "CONTOUR.DAT is kept";
}

TEST(PitProgram, ProgressScreenOfTheDefaults) {
    TempDir dir;
    Pitsim pit(dir.path());
    // A fixed clock makes the time text predictable, so the watch on the next line can match it in
    // full.
    pit.console.setTime("09:30:15");
    pit.console.watch(20, 40, "FINAL TIME          : 09:30:15");
    choose(pit.console, 2);
    pit.console.type("n").type("Y");
    bool keysLeftAtEnd = true;
    pit.console.onScreenChange([&](MemoryConsole& c) {
        // The callback runs on many screen changes, so the flag keeps it from queueing the keys
        // again: once no key is left at the prompt it turns false and this branch is closed.
        if (c.text(22, 23, static_cast<int>(kFinalPrompt.size())) == kFinalPrompt && keysLeftAtEnd) {
            keysLeftAtEnd = c.keysLeft() != 0;
            c.press(" ");  // the final key, pressed only now: the screen must wait for it
            choose(c, 4);
        }
    });
    EXPECT_EQ(pit.run(), "RADON");
    EXPECT_FALSE(keysLeftAtEnd) << "the run took every waiting key";

    // The first appearance belongs to pass 1, whose flows and efficiency are still 0 because
    // nothing has been measured before it.
    const auto& firstPass = pit.console.appearances(20, 40, "FINAL TIME          : 09:30:15").at(0);
    EXPECT_TEXT(firstPass, 16, 7, "COUNTER             : 1 ");
    EXPECT_TEXT(firstPass, 16, 40, "FLOW IN (cm3/sec)   :  0 ");
    EXPECT_TEXT(firstPass, 18, 40, "FLOW OUT (cm3/sec)  :  0 ");
    EXPECT_TEXT(firstPass, 18, 7, "EFFICIENCY  (%)     :  0 ");
    EXPECT_TEXT(firstPass, 22, 26, "  CALCULATION  IN  PROGRESS");
    EXPECT_EQ(firstPass.cell(22, 28).foreground, kRed);
    EXPECT_EQ(firstPass.cell(16, 7).foreground, kLightGrey);

    const auto waited = pit.console.keysTakenOn(22, 23, kFinalPrompt);
    ASSERT_EQ(waited.size(), 1u) << "the final key press waits";
    const auto& s = waited[0];
    EXPECT_TEXT(s, 4, 7, "SLAB LENGTH (ft)    : 50 ");
    EXPECT_TEXT(s, 6, 7, "SLAB WIDTH (ft)     : 50 ");
    EXPECT_TEXT(s, 4, 40, "PERMEABILITY (cm2)  : .0000006 ");
    EXPECT_TEXT(s, 6, 40, "NO. SUCTION POINTS  : 1 ");
    EXPECT_TEXT(s, 8, 7, "PIT RADIUS (cm)     : 46 ");
    // 14 layers of 29 x 29 cells make 11774.
    EXPECT_TEXT(s, 8, 40, "NUMBER OF CELL      : 11774 ");
    EXPECT_TEXT(s, 20, 7, "INITIAL TIME        : 09:30:15");
    EXPECT_TEXT(s, 10, 7, "SUCTION 1 POSITION  :   25");
    EXPECT_TEXT(s, 10, 43, " 25");
    EXPECT_TEXT(s, 10, 57, " 400");
    // With one suction point the rows of the others stay blank.
    EXPECT_TEXT(s, 12, 7, std::string(20, ' '));
    EXPECT_TEXT(s, 16, 7, "COUNTER             : 427 ");
    EXPECT_TEXT(s, 16, 40, "FLOW IN (cm3/sec)   : -209.2");
    EXPECT_TEXT(s, 18, 40, "FLOW OUT (cm3/sec)  : -209.2");
    // The prompt covers columns 23 to 58 and the progress text before it columns 26 to 52, so
    // nothing of the old text shows at either end.
    EXPECT_TEXT(s, 22, 23, kFinalPrompt + "  ");  // covers the progress text
    EXPECT_TEXT(s, 21, 2, std::string(78, ' '));
    EXPECT_EQ(s.cell(2, 1).character, 201);
    EXPECT_EQ(s.cell(23, 80).character, 188);
}

// Every pass shows the efficiency whole: one number and blanks up to the flow out, never the
// last digits of a longer efficiency shown before it.
TEST(PitProgram, EveryPassShowsTheEfficiencyAlone) {
    for (const char* radius : {"46", "30", "50"}) {
        SCOPED_TRACE(radius);
        TempDir dir;
        Pitsim pit(dir.path());
        choose(pit.console, 1);
        // Three Enters keep length, width and permeability, then the radius is typed. The next
        // Enter takes a count of 1, "Y" confirms the upper part, and one row of X, Y and pressure
        // follows with its own "Y".
        pit.console.press(keys::kEnter).press(keys::kEnter).press(keys::kEnter).type(radius);
        pit.console.press(keys::kEnter).type("Y").type("25").type("25").type("400").type("Y");
        choose(pit.console, 2);
        pit.console.press(" ");
        choose(pit.console, 4);
        int screens = 0;
        std::vector<std::string> stale;
        pit.console.onScreenChange([&](MemoryConsole& c) {
            if (c.text(20, 40, 22) != "FINAL TIME          : ") return;  // the pass is drawn
            ++screens;
            const std::string value = c.text(18, 29, 10);
            const std::size_t end = value.find_last_not_of(' ');
            // The search starts at 1 to skip the place of the sign. A blank before the last digit
            // means leftovers: in " 5.1  37" the first blank is at 4 and the last digit at 7. In a
            // clean value the blanks come after the last digit, or there are none.
            if (end != std::string::npos && value.find(' ', 1) < end) stale.push_back(value);
        });
        EXPECT_EQ(pit.run(), "RADON");
        // Guards against an empty check: if the pass were never recognised, the list of stale
        // values would be empty for the wrong reason.
        EXPECT_GT(screens, 100);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(stale.empty()) << stale.size() << " screens, first " << stale.front();
    }
}

TEST(PitProgram, SecondAnalysisWritesTheSameRecord) {
    TempDir dir;
    Pitsim pit(dir.path());
    analyseDefaults(pit.console);
    analyseDefaults(pit.console);
    choose(pit.console, 4);
    std::vector<std::string> records;
    pit.console.onScreenChange([&](MemoryConsole& c) {
        // Each finished run shows the final prompt once its record is stored, and the record is
        // read there because the second run replaces it and Quit removes it.
        if (c.text(22, 23, static_cast<int>(kFinalPrompt.size())) == kFinalPrompt)
            records.push_back(dir.read("suctpit.tmp"));
    });
    EXPECT_EQ(pit.run(), "RADON");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], records[0]);
    // 427 is the sweep count of the default run, so the two records are equal and also those of a
    // complete run.
    EXPECT_NE(records[0].find(" 427 "), std::string::npos);
}

TEST(PitProgram, QuitRemovesScratchFilesAndPassesOverMissingOnes) {
    TempDir dir;
    dir.put("SUCTPIT.TMP", "old");
    dir.put("dim.tmp", "old");
    dir.put("CONTOUR.DAT", "kept");
    Pitsim withFiles(dir.path());
    choose(withFiles.console, 4);
    EXPECT_EQ(withFiles.run(), "RADON");
    EXPECT_FALSE(dir.has("SUCTPIT.TMP"));
    EXPECT_FALSE(dir.has("dim.tmp"));
    EXPECT_TRUE(dir.has("CONTOUR.DAT"));

    // The same directory again, now without the scratch files: Quit must not stumble over their
    // absence, and it leaves all 25 rows blank.
    Pitsim without(dir.path());
    choose(without.console, 4);
    EXPECT_EQ(without.run(), "RADON");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(without.console.row(row), std::string(80, ' '));
}

const std::string kAbandoned = "THE RUN WAS ABANDONED WITH Esc: NO FILE HAS BEEN WRITTEN";

TEST(PitProgram, EscAbandonsTheRun) {
    TempDir dir;
    Pitsim pit(dir.path());
    choose(pit.console, 2);
    // Esc is already waiting when the run starts. The space for the next screen and the later
    // choices stay in step only if the message takes exactly one key.
    pit.console.type("n").type("Y").press(keys::kEscape).press("x");  // "x" reads the message
    choose(pit.console, 3);  // nothing finished yet: the refusal screen
    pit.console.press(" ");
    choose(pit.console, 2);  // the defaults are offered again
    pit.console.type("n").type("n");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    EXPECT_FALSE(dir.has("contour.dat"));
    EXPECT_FALSE(dir.has("suctpit.tmp"));
    // The progress screen says so until the next key, which is taken there and not by the menu.
    const auto told = pit.console.keysTakenOn(21, 7, kAbandoned);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].key, "x");
    EXPECT_TEXT(told[0], 22, 23, kFinalPrompt);
    // Only the label is compared, since the number shown depends on when the run notices Esc.
    EXPECT_TEXT(told[0], 16, 7, "COUNTER             :") << "over the progress screen";
    EXPECT_EQ(told[0].cell(21, 7).foreground, kRed);
    // An abandoned first run leaves the program as if none had been made: item 3 refuses and item
    // 2 offers the defaults again.
    EXPECT_EQ(pit.console.keysTakenOn(11, 7, kNoResultsYet).size(), 1u);
    EXPECT_EQ(pit.existingDataVisits(), 2u);
    EXPECT_EQ(pit.console.beeps(), 0);
}

TEST(PitProgram, EscKeepsTheResultsOfAnEarlierRun) {
    TempDir dir;
    Pitsim pit(dir.path());
    analyseDefaults(pit.console);
    choose(pit.console, 2);
    pit.console.type("n").type("Y").press(keys::kEscape).press(" ");
    choose(pit.console, 3);
    pit.console.type("n");
    choose(pit.console, 4);
    std::string record, contour;
    bool unchanged = false;
    pit.console.onScreenChange([&](MemoryConsole& c) {
        // Taken once, at the end of the finished run. The abandoned run shows the same prompt, and
        // without the empty() test its files would replace the reference and the comparison would
        // prove nothing.
        if (record.empty() && c.text(22, 23, static_cast<int>(kFinalPrompt.size())) == kFinalPrompt) {
            record = dir.read("suctpit.tmp");
            contour = dir.read("contour.dat");
        }
        // The comparison is made on the results screen, after the abandoned run and before Quit
        // removes the record.
        if (c.text(3, 25, static_cast<int>(kResults.size())) == kResults)
            unchanged = dir.read("suctpit.tmp") == record && dir.read("contour.dat") == contour;
    });
    EXPECT_EQ(pit.run(), "RADON");
    EXPECT_TRUE(unchanged) << "the abandoned run wrote nothing";
    ASSERT_EQ(pit.resultScreens().size(), 1u) << "the earlier run still counts";
    EXPECT_TEXT(pit.resultScreens()[0], 10, 43, "Counter            :   427 ");
    // An abandoned run ends on the same prompt as a finished one, so it counts as a final screen
    // too; only the message on row 21 tells them apart.
    ASSERT_EQ(pit.finalScreens().size(), 2u) << "the finished run, then the abandoned one";
    EXPECT_TEXT(pit.finalScreens()[1], 21, 7, kAbandoned);
    EXPECT_NE(pit.finalScreens()[0].text(21, 7, 20), kAbandoned.substr(0, 20));
}

TEST(PitProgram, CtrlCDuringTheRunEndsTheProgram) {
    TempDir dir;
    Pitsim pit(dir.path());
    choose(pit.console, 2);
    // No further keys are scripted: the exception leaves run() from inside the analysis, so
    // neither the final prompt nor the menu is reached.
    pit.console.type("n").type("Y").press(keys::kCtrlC);
    EXPECT_THROW(pit.run(), ProgramInterrupted);
    EXPECT_FALSE(dir.has("contour.dat"));
}

TEST(PitProgram, ResultsThatCannotBeStoredAreReported) {
    struct Case {
        const char* blocked;
        const char* message;
    };
    const Case cases[] = {
        {"contour.dat", "CONTOUR.DAT COULD NOT BE WRITTEN: THE RESULTS ARE NOT STORED"},
        {"suctpit.tmp", "SUCTPIT.TMP COULD NOT BE WRITTEN: THE RESULTS ARE NOT STORED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        TempDir dir;
        // A directory with the name of the file makes the write fail in the same way for any user,
        // without touching permissions.
        std::filesystem::create_directory(dir / c.blocked);  // the file cannot take its place
        Pitsim pit(dir.path());
        analyseDefaults(pit.console);
        choose(pit.console, 3);
        pit.console.press(" ");
        choose(pit.console, 4);
        EXPECT_EQ(pit.run(), "RADON");
        ASSERT_EQ(pit.finalScreens().size(), 1u);
        const auto& final = pit.finalScreens()[0];
        EXPECT_TEXT(final, 21, 7, c.message);
        EXPECT_EQ(final.cell(21, 7).foreground, kRed);
        // The one beep goes with the failure message. The run itself is complete, yet item 3 must
        // behave as if there had been none.
        EXPECT_EQ(pit.console.beeps(), 1);
        EXPECT_EQ(pit.console.keysTakenOn(11, 7, kNoResultsYet).size(), 1u)
            << "no results are shown for a run that was not stored";
        // A plain test for existence would not do here: in the second case the blocking directory
        // has this very name. In the first case it shows that no record is written when the
        // contour file fails.
        EXPECT_FALSE(std::filesystem::is_regular_file(dir / "suctpit.tmp"));
    }
}

TEST(PitProgram, RecordThatNoLongerMatchesTheContourFileIsRemoved) {
    TempDir dir;
    Pitsim pit(dir.path());
    analyseDefaults(pit.console);
    // The second run's record cannot be stored: its CONTOUR.DAT is new, so the first record goes.
    choose(pit.console, 2);
    pit.console.type("n").type("Y").press(" ");
    choose(pit.console, 3);
    pit.console.press(" ");
    choose(pit.console, 4);
    bool blocked = false;
    pit.console.onScreenChange([&](MemoryConsole& c) {
        // From the first final prompt on, the first record is on the disk and can be moved away,
        // and the second run has not yet stored its own. The directory put in its place then
        // blocks the second record. The flag makes this happen once, as a repeat would move the
        // directory instead.
        if (!blocked && pit.finalScreens().size() == 1 && c.text(4, 7, 16) == "SLAB LENGTH (ft)") {
            blocked = true;
            std::filesystem::rename(dir / "suctpit.tmp", dir / "first.tmp");
            std::filesystem::create_directory(dir / "suctpit.tmp");
        }
    });
    EXPECT_EQ(pit.run(), "RADON");
    ASSERT_TRUE(blocked);
    EXPECT_TEXT(pit.finalScreens().at(1), 21, 7,
                "SUCTPIT.TMP COULD NOT BE WRITTEN: THE RESULTS ARE NOT STORED");
    // This message differs from the one for a session without results: the first run was stored,
    // but what item 3 now looks for cannot be read.
    const auto unreadable =
        pit.console.keysTakenOn(11, 7, "THE RESULTS OF THE LAST ANALYSIS COULD NOT BE READ");
    EXPECT_EQ(unreadable.size(), 1u);
}

// Enter / Edit Data: the upper fields keep the screen's start values (50 ft, 50 ft, 6E-07 cm2,
// 48 cm), the count is chosen with the cursor, one table row per point, both passes confirmed.
using Points = std::vector<std::array<std::string, 3>>;

// The count starts at 1 and each Right adds one, so three points need two presses. The list must
// hold one to three points: an empty one would still select a count of 1 and leave the script one
// table row short.
void enterData(MemoryConsole& console, const Points& points) {
    choose(console, 1);
    for (int field = 1; field <= 4; ++field) console.press(keys::kEnter);
    for (std::size_t i = 1; i < points.size(); ++i) console.press(keys::kRight);
    console.press(keys::kEnter);
    console.type("Y");
    for (const auto& [x, y, pressure] : points) console.type(x).type(y).type(pressure);
    console.type("Y");
}

const std::string kEditTitle = "E D I T  /  E N T R Y    D A T A   M E N U";

// The largest flows a run gives (the highest permeability and suction of the entry screen) are
// 13 characters long: the results screen puts the two flows one below the other and keeps both
// frames whole.
TEST(PitProgram, TheLargestFlowsKeepTheResultsFrameWhole) {
    TempDir dir;
    Pitsim pit(dir.path());
    choose(pit.console, 1);
    pit.console.press(keys::kEnter).press(keys::kEnter).type("3").press(keys::kEnter);  // permeability 3
    pit.console.press(keys::kEnter).type("Y").type("25").type("25").type("2000").type("Y");
    choose(pit.console, 2);
    pit.console.press(" ");
    choose(pit.console, 3);
    pit.console.type("n");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    ASSERT_EQ(pit.resultScreens().size(), 1u);
    const auto& s = pit.resultScreens()[0];
    EXPECT_TEXT(s, 8, 5, "Permeability (cm2)  :   3 ");
    EXPECT_TEXT(s, 16, 5, "Flow in total (cm3/sec):-5.461593E+09 ");
    EXPECT_TEXT(s, 17, 5, "Flow out total (cm3/sec):-5.461386E+09 ");
    // The flow out text takes columns 5 to 43 (25 for the label, 13 for the number and a blank),
    // so the 34 blanks checked from column 44 reach the frame at column 78.
    EXPECT_TEXT(s, 17, 44, std::string(34, ' ')) << "nothing else on the row";
    // The outer frame runs down columns 1 and 80, with other characters where the line on row 20
    // meets it. A number written too far would break one of these cells or the inner frame checked
    // after them.
    for (int row = 3; row <= 22; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(s.cell(row, 1).character, row == 20 ? 199 : 186);
        EXPECT_EQ(s.cell(row, 80).character, row == 20 ? 182 : 186);
    }
    for (int row = 5; row <= 17; ++row) EXPECT_EQ(s.cell(row, 78).character, 186) << row;
    EXPECT_EQ(s.cell(18, 3).character, 200);
    EXPECT_EQ(s.cell(18, 78).character, 188);
}

TEST(PitProgram, ConfirmedDataIsAnalysedAtOnceEveryTime) {
    TempDir dir;
    Pitsim pit(dir.path());
    enterData(pit.console, {{"25", "25", "400"}});
    choose(pit.console, 2);
    pit.console.press(" ");
    // Confirmed data stays ready after a run, so the second choice starts the analysis again
    // without a question.
    choose(pit.console, 2);
    pit.console.press(" ");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    EXPECT_EQ(pit.existingDataVisits(), 0u);
    ASSERT_EQ(pit.finalScreens().size(), 2u);
    for (const auto& final : pit.finalScreens()) {
        EXPECT_TEXT(final, 8, 7, "PIT RADIUS (cm)     : 48 ");
        EXPECT_TEXT(final, 8, 40, "NUMBER OF CELL      : 10976 ");  // 14 x 28 x 28
    }
    EXPECT_EQ(pit.finalScreens()[1].rows[16], pit.finalScreens()[0].rows[16]) << "the same run twice";
}

TEST(PitProgram, EditAnswerOpensTheEditScreenAtOnce) {
    Pitsim pit;
    choose(pit.console, 2);
    // "y" leads to the edit screen, where Esc leaves without confirming anything. The next choice
    // of item 2 therefore shows the existing data once more instead of starting a run.
    pit.console.type("y").press(keys::kEscape);
    choose(pit.console, 2);  // nothing was confirmed: the existing data again
    pit.console.type("n").type("n");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    const auto& keys = pit.console.keyScreens();
    std::size_t escape = 0;
    while (escape < keys.size() && keys[escape].key != keys::kEscape) ++escape;
    // Stops the test if no Esc was taken, since the index would then lie past the end.
    ASSERT_LT(escape, keys.size());
    EXPECT_TEXT(keys[escape], 3, 15, kEditTitle) << "no menu between the answer and the edit screen";
    EXPECT_EQ(pit.existingDataVisits(), 2u);
}

TEST(PitProgram, EscFromEditAfterConfirmedDataEndsInTheSuctionRefusal) {
    TempDir dir;
    Pitsim pit(dir.path());
    enterData(pit.console, {{"25", "25", "400"}});
    // Opening the edit screen again and leaving it with Esc does not withdraw the earlier
    // confirmation, so the analysis starts without questions but with the suction entries no
    // longer those typed before.
    choose(pit.console, 1);
    pit.console.press(keys::kEscape);
    choose(pit.console, 2);  // still ready, but point 1 now lies at 0 ft, 0 ft
    pit.console.press(" ");
    choose(pit.console, 3);
    pit.console.press(" ");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    const auto refused = pit.console.keysTakenOn(13, 20, " Your suction location is too close ");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TEXT(refused[0], 15, 20, " Press any key to main menu ");
    // Rows and columns are numbered from 1, so 0 lies outside the grid. The refusal names the
    // point, its cell and the permitted range, all worked out for the 28 x 28 cells of the 48 cm
    // radius.
    EXPECT_TEXT(refused[0], 17, 20, " Point 1 lies in cell row 0, column 0 of 28 x 28 cells ");
    EXPECT_TEXT(refused[0], 18, 20, " A suction cell needs rows 2 to 26 and columns 2 to 26 ");
    EXPECT_TEXT(refused[0], 2, 1, std::string(80, ' ')) << "on the cleared screen";
    EXPECT_EQ(pit.existingDataVisits(), 0u);
    EXPECT_EQ(pit.console.keysTakenOn(11, 7, kNoResultsYet).size(), 1u);
    EXPECT_FALSE(dir.has("contour.dat"));
}

TEST(PitProgram, RunsThatCouldNeverEndAreRefusedAndTheInputsKept) {
    struct Case {
        Points points;
        std::string message;
    };
    // With no suction both flows stay at 0, and the stop rule needs the inflow strictly below the
    // outflow, so such a run would go on for ever. The last case shows that points 1 and 3 are
    // compared as well as neighbours, and that a single pressure of 0 among others does not bring
    // the message about all of them.
    const Case cases[] = {
        {{{"25", "25", "0"}}, " Your applied pressures are all 0 Pa "},
        {{{"25", "25", "0"}, {"30", "30", "0"}}, " Your applied pressures are all 0 Pa "},
        // Flows below the normal numbers of single precision: the balance would freeze.
        {{{"25", "25", "1.E-38"}}, " Your applied pressures are too small to draw any flow "},
        {{{"25", "25", "1.4E-45"}, {"30", "30", "1.E-38"}},
         " Your applied pressures are too small to draw any flow "},
        {{{"25", "25", "400"}, {"25", "25", "300"}}, " Two suction points share one cell "},
        {{{"25", "25", "400"}, {"30", "30", "0"}, {"25", "25", "300"}},
         " Two suction points share one cell "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        Pitsim pit(dir.path());
        enterData(pit.console, c.points);
        choose(pit.console, 2);
        pit.console.press(" ");
        // A refusal must neither clear the inputs nor withdraw their confirmation: if the
        // existing-data screen came up here, the space would be taken by it and the second refusal
        // would be missing.
        choose(pit.console, 2);  // the same inputs, still ready, are refused again
        pit.console.press(" ");
        choose(pit.console, 3);
        pit.console.press(" ");
        choose(pit.console, 4);
        EXPECT_EQ(pit.run(), "RADON");
        const auto refused = pit.console.keysTakenOn(13, 20, c.message);
        ASSERT_EQ(refused.size(), 2u);
        EXPECT_TEXT(refused[0], 15, 20, " Press any key to main menu ");
        EXPECT_TRUE(pit.finalScreens().empty()) << "no run started";
        EXPECT_EQ(pit.console.keysTakenOn(11, 7, kNoResultsYet).size(), 1u);
        EXPECT_FALSE(dir.has("contour.dat"));
    }
}

TEST(PitProgram, TwoAndThreePointRunsShowEveryPoint) {
    TempDir dir;
    Pitsim pit(dir.path());
    // Three different pressures and positions make a row that repeats another point's values
    // visible. X and Y differ only for point 3, so its row is the one that would show them
    // exchanged.
    enterData(pit.console, {{"15", "15", "400"}, {"35", "35", "300"}, {"25", "40", "200"}});
    choose(pit.console, 2);
    pit.console.press(" ");
    choose(pit.console, 3);
    pit.console.type("n");
    choose(pit.console, 4);
    EXPECT_EQ(pit.run(), "RADON");
    ASSERT_EQ(pit.finalScreens().size(), 1u);
    const auto& progress = pit.finalScreens()[0];
    EXPECT_TEXT(progress, 10, 7, "SUCTION 1 POSITION  :   15");
    EXPECT_TEXT(progress, 12, 7, "SUCTION 2 POSITION  :   35");
    EXPECT_TEXT(progress, 14, 7, "SUCTION 3 POSITION  :   25");
    EXPECT_TEXT(progress, 14, 43, " 40");
    EXPECT_TEXT(progress, 14, 57, " 200");
    ASSERT_EQ(pit.resultScreens().size(), 1u);
    const auto& results = pit.resultScreens()[0];
    EXPECT_TEXT(results, 10, 5, "No. suction points  :   3 ");
    EXPECT_TEXT(results, 14, 13, "2            35 ");
    EXPECT_TEXT(results, 15, 13, "3            25 ");
}

}  // namespace
}  // namespace radon
