// The program flow of MATSIM: start-up, hand-over flags, menu guards, hand-overs and Quit.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/memory_console.h"
#include "matsim/matsim_program.h"
#include "model/mat_inputs.h"
#include "records/handover_flags.h"
#include "records/mat_inputs_record.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

// The checks read exactly 46 characters at row 12, column 17, which is the full length of this
// text; changing the wording means changing that length too.
constexpr const char* kMessageRow12 = "YOU HAVE TO ENTER DATA OR USE THE DEFAULT DATA";
// It is 55 characters long, the length read at row 11, column 7 in the tests that expect this
// refusal.
constexpr const char* kNoResults = "YOU HAVE TO RUN THE ANALYSIS PROCESS PRIOR TO THIS MENU";

// Each test first writes the files the program is to find, then queues all its keys and installs a
// screen callback. Only then does run() play the whole flow, so nothing queued or watched after
// run() has any effect on it.
class MatsimFlow : public ::testing::Test {
  protected:
    // Members are initialised in the order of their declaration, so dir has to stay above files,
    // which takes its path.
    MatsimFlow() : files(dir.path()) {}

    // ASSERT_TRUE needs a void function and leaves only this helper: a failed write marks the test
    // as failed, but the test body goes on.
    void flags(HandoverFlags f) { ASSERT_TRUE(writeHandoverFlags(files, f)); }
    void inputs(const MatInputs& in) { ASSERT_TRUE(writeMatInputs(files, in)); }
    // Returns the console so that the answers to the chosen screen can be chained on, as in
    // choose("3").type("N").
    MemoryConsole& choose(const char* digit) { return console.press(digit).press(keys::kEnter); }
    // Remembers every screen that showed the text at the place given.
    void watchFor(int row, int column, std::string text) {
        // The callback runs long after watchFor has returned, so row, column and text are captured
        // by value. The test for an empty seen keeps the first matching screen.
        console.onScreenChange([this, row, column, text](MemoryConsole& c) {
            if (c.text(row, column, static_cast<int>(text.size())) == text && seen.empty())
                seen = c.screenText();
        });
    }
    // The result is the name of the program handed over to, or an empty string when the program
    // ends without a successor.
    std::string run() { return runFlow(console, files, runMatsim); }

    testing::TempDir dir;
    DataFiles files;
    MemoryConsole console;
    std::string seen;
};

TEST_F(MatsimFlow, AFreshStartShowsTitleAndIntroduction) {
    // No FLAG.TMP at all counts as (0, 0).
    console.press(" ");
    // Item 5 hands over to XSGRAPH, which is how most of these tests leave the menu and let run()
    // return.
    choose("5");
    bool titleSeen = false, introSeen = false;
    console.onScreenChange([&](MemoryConsole& c) {
        if (c.text(7, 36, 8) == "DRAINMAT" && c.text(9, 34, 22) == "Version 2.1 April 1992") titleSeen = true;
        // The checks inside run at each change while the prompt is shown, so the text and frame
        // must be complete by the time the prompt appears.
        if (c.text(23, 7, 28) == "Press any key to continue...") {
            introSeen = true;
            EXPECT_EQ(c.text(3, 34, 12), "INTRODUCTION");
            EXPECT_EQ(c.text(5, 9, 63), "    This program predicts pressure field extension which result");
            EXPECT_EQ(c.text(19, 9, 46), "menu is provided for each input by typing F1. ");
            // 201 and 188 are C9 and BC in hexadecimal, the top left and bottom right corners of
            // the double-line frame.
            EXPECT_EQ(c.screenChar(2, 5), 201);
            EXPECT_EQ(c.screenChar(21, 76), 188);
        }
    });
    EXPECT_EQ(run(), "XSGRAPH");
    EXPECT_TRUE(titleSeen);
    EXPECT_TRUE(introSeen);
    // The pause belongs to the title: with the title skipped, the next test expects 0 steps.
    EXPECT_EQ(console.pausedSteps(), 99999);
}

TEST_F(MatsimFlow, TheMainMenu) {
    // The first flag is skipTitle and the second dataReady; -1 means set and 0 not set. With
    // skipTitle set, no key is queued for the introduction.
    flags({-1, 0});
    choose("5");
    // The 1 is the selection the menu offers by itself; the key queued is 5, so this catches the
    // menu before the choice is typed.
    watchFor(17, 30, "Enter Selection:   1");
    EXPECT_EQ(run(), "XSGRAPH");
    // The test must stop here if the menu was not seen, because substr beyond the end of an empty
    // string throws.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(console.pausedSteps(), 0) << "no title when skipTitle is -1";
    const char* items[] = {"[ 1 ]  Enter / Edit  Data",
                           "[ 2 ]  Slab Figure",
                           "[ 3 ]  Data Analysis",
                           "[ 4 ]  Pressure Extension File",
                           "[ 5 ]  Pressure Extension Graph",
                           "[ 6 ]  Quit"};
    for (int i = 0; i < 6; ++i) {
        const std::string item = items[i];
        // A row takes 81 characters in screenText, 80 columns and a separator. For i = 0 the
        // offset is 9 * 81 + 20 = 749, which is row 10, column 21.
        EXPECT_EQ(seen.substr(static_cast<std::size_t>((9 + i) * 81 + 20), item.size()), item);
    }
}

TEST_F(MatsimFlow, FlagsMinusOneZeroRefuseTheSlabFigureAndOfferTheDefaults) {
    flags({-1, 0});
    choose("2").press(" ");
    // The first N declines to edit the existing data and the second declines to run on them, which
    // leads back to the menu.
    choose("3").type("N").type("N");
    choose("5");
    bool existingData = false;
    console.onScreenChange([&](MemoryConsole& c) {
        // The test for an empty seen comes first, so message and prompt are checked together just
        // once, on the first refusal.
        if (seen.empty() && c.text(13, 17, 36) == "Press any key to return to MAIN MENU") {
            seen = c.screenText();
            EXPECT_EQ(c.text(12, 17, 46), kMessageRow12);
        }
        if (c.text(3, 27, 25) == "E X I S T I N G   D A T A") existingData = true;
    });
    EXPECT_EQ(run(), "XSGRAPH");
    // A non-empty seen also proves that the check of the message inside the callback was reached.
    EXPECT_FALSE(seen.empty());
    EXPECT_TRUE(existingData);
    EXPECT_TRUE(console.picturesShown().empty());
    EXPECT_FALSE(dir.has("MATSIM.TMP")) << "N and N write nothing";
}

TEST_F(MatsimFlow, ReturnFromTheGraphRefusesTheResultsOfAnEarlierRun) {
    // Both flags are set, as on a return from the graph, but no analysis has been made since this
    // start.
    flags({-1, -1});
    inputs(defaultMatInputs());
    // Both result files are put in place so that the refusal cannot come from a missing file.
    dir.put("OUTP.TMP", "-1167.336     -1167.256     231 \r\n");
    dir.put("PRES.DAT", " 1            1             0 \r\n");
    choose("4").press(" ");
    choose("5");
    std::string row11;
    console.onScreenChange([&](MemoryConsole& c) {
        if (row11.empty() && c.text(12, 7, 36) == "Press any key to return to MAIN MENU") {
            row11 = c.row(11);
            EXPECT_EQ(c.text(11, 7, 55), kNoResults);
        }
    });
    EXPECT_EQ(run(), "XSGRAPH");
    EXPECT_FALSE(row11.empty());
    // The refusal comes before the results screen, so no name of a pressure file is recorded.
    EXPECT_FALSE(dir.has("NFILE.NMA"));
}

TEST_F(MatsimFlow, TheDefaultsServeOneAnalysis) {
    // Data Analysis on the defaults, then Slab Figure is refused and Data Analysis offers the
    // defaults again.
    console.press(" ");  // the introduction
    // N declines editing, Y accepts the defaults for the run, and the blank is the key pressed at
    // the end of the analysis.
    choose("3").type("N").type("Y").press(" ");
    // The blank answers the refusal: the analysis has used up the defaults, so the slab figure
    // asks for data once more.
    choose("2").press(" ");
    choose("3").type("N").type("N");
    choose("4").type("N");
    choose("5");
    int existingData = 0;
    bool refused = false, onScreen = false;
    console.onScreenChange([&](MemoryConsole& c) {
        const bool shown = c.text(19, 3, 50) == "DO YOU WISH TO EDIT THESE EXISTING DATA ? (Y/N) : ";
        // The callback fires many times while the question stands, so only the change from hidden
        // to shown is counted. Item 3 is chosen twice, which gives 2.
        if (shown && !onScreen) ++existingData;
        onScreen = shown;
        if (c.text(12, 17, 46) == kMessageRow12) refused = true;
    });
    EXPECT_EQ(run(), "XSGRAPH");
    EXPECT_TRUE(refused);
    EXPECT_EQ(existingData, 2);
    EXPECT_TRUE(dir.has("PRES.DAT"));
    EXPECT_TRUE(dir.has("OUTP.TMP"));
    // The grid of the defaults is 15 by 31 by 31, or 14415 cells. Each of the first two numbers
    // fills 14 characters: 3 for " 15" and 11 blanks.
    EXPECT_EQ(dir.read("MATDIM.TMP"),
              " 15" + std::string(11, ' ') + " 31" + std::string(11, ' ') + " 31 \r\n");
    EXPECT_EQ(dir.read("NFILE.NMA"), "PRES.DAT\r\n") << "the results screen was shown after the analysis";
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{0, 0})) << "nothing wrote FLAG.TMP";
}

TEST_F(MatsimFlow, EditingTheDefaultsStartsEnter) {
    flags({-1, 0});
    // Y at the first question hands over to ENTER at once, without the second question and without
    // writing the defaults to MATSIM.TMP.
    choose("3").type("Y");
    EXPECT_EQ(run(), "ENTER");
    EXPECT_FALSE(dir.has("MATSIM.TMP"));
}

TEST_F(MatsimFlow, MenuItemsOneAndFiveHandOver) {
    flags({-1, 0});
    choose("1");
    EXPECT_EQ(run(), "ENTER");
    // The second start shares only the directory with the first, as a new process would. It queues
    // no key for an introduction, so it relies on the flags still skipping it.
    DataFiles secondFiles{dir.path()};
    MemoryConsole second;
    second.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(second, secondFiles, runMatsim), "XSGRAPH");
}

TEST_F(MatsimFlow, AMissingProgramIsReportedAndTheMenuComesBack) {
    flags({-1, 0});
    // Only RADON can be started, so items 1 and 5 each bring up a message that the blank
    // dismisses, and Quit is the way out.
    console.setStartablePrograms({"RADON"});
    choose("1").press(" ");
    choose("5").press(" ");
    choose("6");
    std::string message;
    console.onScreenChange([&](MemoryConsole& c) {
        // Item 1 fails first, with a message about another program, so the row is kept only once
        // it names XSGRAPH.
        if (message.empty() && c.row(11).find("XSGRAPH") != std::string::npos) message = c.row(11);
    });
    EXPECT_EQ(run(), "RADON");
    EXPECT_NE(message.find("The program XSGRAPH cannot be started"), std::string::npos);
}

TEST_F(MatsimFlow, QuitRemovesTheRunFilesAndKeepsTheResults) {
    flags({-1, -1});
    inputs(defaultMatInputs());
    for (const char* name : {"OUTP.TMP", "NFILE.NMA", "MATDIM.TMP", "PRES.DAT", "MINE.DAT"})
        dir.put(name, "x");
    choose("6");
    EXPECT_EQ(run(), "RADON");
    // Quit clears both flags, so the next start shows the title again.
    EXPECT_EQ(dir.read("FLAG.TMP"), " 0" + std::string(12, ' ') + " 0 \r\n");
    for (const char* name : {"OUTP.TMP", "NFILE.NMA", "MATSIM.TMP", "MATDIM.TMP"})
        EXPECT_FALSE(dir.has(name)) << name;
    EXPECT_TRUE(dir.has("PRES.DAT"));
    // MINE.DAT stands for results under a name of the user's own, which Quit must leave alone like
    // PRES.DAT.
    EXPECT_TRUE(dir.has("MINE.DAT"));
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(console.row(row), std::string(80, ' ')) << "cleared before RADON";
}

TEST_F(MatsimFlow, QuitPassesOverMissingRunFiles) {
    console.press(" ");  // the introduction
    choose("6");
    EXPECT_EQ(run(), "RADON");
    EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{0, 0}));
    // A missing FLAG.TMP also reads as (0, 0), so the check above passes without a file; this one
    // proves that Quit wrote it.
    EXPECT_TRUE(dir.has("FLAG.TMP"));
}

TEST_F(MatsimFlow, QuitWithoutRadonEndsTheProgram) {
    flags({-1, 0});
    console.setStartablePrograms({});
    // The blank dismisses the message that RADON cannot be started; after that no program is left
    // to name, hence the empty result.
    choose("6").press(" ");
    EXPECT_EQ(run(), "");
}

TEST_F(MatsimFlow, InputsThatBreakTheRulesGoBackToEnter) {
    flags({-1, -1});
    MatInputs in = defaultMatInputs();
    // dataReady says that inputs exist, not that they are valid, so the analysis has to check what
    // it reads from MATSIM.TMP.
    in.matDistance[0] = 1.9f;
    inputs(in);
    choose("3").press(" ");
    watchFor(20, 20, "There has been an error detected ");
    EXPECT_EQ(run(), "ENTER");
    EXPECT_FALSE(seen.empty());
    // The check comes before the grid record is written, so refused inputs leave no trace on disk.
    EXPECT_FALSE(dir.has("MATDIM.TMP"));
}

struct RefusalCase {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(MatInputs&);
    const char* message;
};

TEST_F(MatsimFlow, InputsThatCannotRunAreRefusedBeforeTheRun) {
    // Each case starts from the defaults and changes only what it names, so the message expected
    // can be put down to that change.
    const RefusalCase cases[] = {
        {"mat position 0", [](MatInputs& in) { in.matPosition[0] = 0; },
         "DRAINMAT (1) POSITION MUST BE 1 (AXIAL) OR -1 (TRANSVERSAL)"},
        {"pressure 0", [](MatInputs& in) { in.pressure = 0; },
         "A PRESSURE OF 0 Pa DRAWS NO FLOW: THE ANALYSIS COULD NEVER END"},
        {"permeability 0", [](MatInputs& in) { in.permeability = 0; },
         "A PERMEABILITY OF 0 cm2 LETS NO FLOW: THE ANALYSIS COULD NEVER END"},
        {"grid one layer deep", [](MatInputs& in) { in.matWidth = 400; },
         "THE SLAB IS TOO SMALL FOR CELLS AS WIDE AS THE DRAINMAT"},
        {"mat beyond the slab", [](MatInputs& in) { in.matDistance[0] = 60; },
         "DRAINMAT (1) DOES NOT LIE WITHIN THE SLAB, CLEAR OF ITS EDGES"},
        {"grid too large",
         [](MatInputs& in) {
             // A slab of 1E+06 ft is 30480000 cm long and, in cells 48 cm wide, holds 635000 along
             // each side: some 4E+11 cells in a single layer.
             in.slabLength = 1E+06f;
             in.slabWidth = 1E+06f;
         },
         "THE GRID HAS TOO MANY CELLS FOR THE MEMORY OF THIS COMPUTER"},
        // Flows beyond the largest number of single precision, or below its normal numbers: the
        // balance would be infinite, or freeze; either run would never stop.
        {"permeability 1E38", [](MatInputs& in) { in.permeability = 1E38f; },
         "PRESSURE AND PERMEABILITY ARE TOO LARGE: THE FLOWS WOULD BE INFINITE"},
        {"pressure 3.4028235E+38", [](MatInputs& in) { in.pressure = 3.4028235E+38f; },
         "PRESSURE AND PERMEABILITY ARE TOO LARGE: THE FLOWS WOULD BE INFINITE"},
        {"pressure 1.4E-45", [](MatInputs& in) { in.pressure = 1.4E-45f; },
         "PRESSURE AND PERMEABILITY ARE TOO SMALL TO DRAW ANY FLOW"},
    };
    for (const RefusalCase& c : cases) {
        // A directory and console of its own for each case keep files and keys from one case out
        // of the next.
        testing::TempDir place;
        DataFiles screenFiles{place.path()};
        MemoryConsole screen;
        writeHandoverFlags(screenFiles, {-1, -1});
        MatInputs in = defaultMatInputs();
        c.change(in);
        writeMatInputs(screenFiles, in);
        screen.press("3").press(keys::kEnter).press(" ");
        std::string row22, row23;
        screen.onScreenChange([&](MemoryConsole& s) {
            // The error line can be on screen before the rows below it, so the rows are taken only
            // once row 23 has text.
            if (s.text(20, 20, 33) == "There has been an error detected " && row22.empty() &&
                s.row(23).find_first_not_of(' ') != std::string::npos) {
                row22 = s.row(22);
                row23 = s.row(23);
            }
        });
        EXPECT_EQ(runFlow(screen, screenFiles, runMatsim), "ENTER") << c.what;
        const std::string message = c.message;
        // The message is centred in 80 columns. The 62 characters of the "pressure 0" text give
        // (80 - 62) / 2 = 9, so it starts in column 10.
        const std::size_t column = (80 - message.size()) / 2;
        EXPECT_EQ(row22.substr(column, message.size()), message) << c.what;
        EXPECT_NE(row23.find("Press any key to correct the data"), std::string::npos) << c.what;
        EXPECT_FALSE(place.has("MATDIM.TMP")) << c.what;
        EXPECT_FALSE(place.has("PRES.DAT")) << c.what;
    }
}

// A negative pressure in MATSIM.TMP is an overpressure: the run stops after one sweep, as ever,
// and the results screen says that it is no suction design.
TEST_F(MatsimFlow, AnOverpressureRunStopsAfterOneSweepAndIsShownAsNoSuctionDesign) {
    flags({-1, -1});
    MatInputs in = defaultMatInputs();
    in.pressure = -400;
    inputs(in);
    std::string results;
    console.onScreenChange([&](MemoryConsole& c) {
        // The question is awaited before the screen is copied, so the figures and notes above it
        // are already there.
        if (results.empty() && c.text(21, 5, 12) == "Do you wish ") results = c.screenText();
    });
    choose("3").press(" ");
    choose("4").type("N");
    choose("5");
    EXPECT_EQ(run(), "XSGRAPH");
    ASSERT_FALSE(results.empty());
    // Turns a row counted from 1 into its 80 characters; the substr offsets below count from 0, so
    // 39 is column 40.
    const auto row = [&results](int r) { return results.substr(static_cast<std::size_t>((r - 1) * 81), 80); };
    EXPECT_EQ(row(8).substr(39, 27), "Pressure   (Pa)    :  -400 ");
    EXPECT_EQ(row(10).substr(39, 25), "Counter            :   1 ");
    EXPECT_EQ(row(15).substr(4, 61), "OVERPRESSURE RUN (A NEGATIVE PRESSURE): NOT A SUCTION DESIGN ");
    EXPECT_EQ(row(19).substr(4, 54), "DATA RESULT HAS BEEN STORED IN A FILE NAMED : PRES.DAT");
    EXPECT_TRUE(dir.has("PRES.DAT"));
}

TEST_F(MatsimFlow, UnreadableInputsAreReportedAndNothingChanges) {
    flags({-1, -1});
    // The record breaks off after three numbers, so reading it fails although the file exists.
    dir.put("MATSIM.TMP", " 50  50  .0000006\r\n");
    dir.put("MATDIM.TMP", "earlier");
    choose("3").press(" ");
    choose("2");  // dataReady stays -1: the slab figure is offered
    console.press(" ");
    choose("5");
    watchFor(11, 7, "THE INPUTS COULD NOT BE READ FROM MATSIM.TMP");
    EXPECT_EQ(run(), "XSGRAPH");
    EXPECT_FALSE(seen.empty());
    // The inputs are read before the grid record is touched, so a failed read leaves the earlier
    // one as it was.
    EXPECT_EQ(dir.read("MATDIM.TMP"), "earlier");
    EXPECT_FALSE(dir.has("PRES.DAT"));
}

TEST_F(MatsimFlow, AnAnalysisReplacesTheFieldAndTheFilesOfTheLastOne) {
    flags({-1, -1});
    MatInputs small = defaultMatInputs();
    small.slabLength = 40;
    small.slabWidth = 40;
    // The mat is given a length and distance to suit the smaller slab, since a mat that does not
    // lie within it is refused.
    small.matLength[0] = 20;
    small.matDistance[0] = 15;
    inputs(small);
    choose("3").press(" ");
    choose("5");
    EXPECT_EQ(run(), "XSGRAPH");
    const std::string smallPressures = dir.read("PRES.DAT");
    // 40 ft is 1219.2 cm and holds 25 whole widths of 48 cm; the default 50 ft is 1524 cm and
    // holds 31. The two records therefore differ.
    EXPECT_EQ(dir.read("MATDIM.TMP"),
              " 12" + std::string(11, ' ') + " 25" + std::string(11, ' ') + " 25 \r\n");

    inputs(defaultMatInputs());
    DataFiles secondFiles{dir.path()};
    MemoryConsole second;
    // Item 3 is chosen twice within one start, so the second analysis also begins after a field
    // and files left by the first.
    second.press("3").press(keys::kEnter).press(" ").press("3").press(keys::kEnter).press(" ");
    second.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(second, secondFiles, runMatsim), "XSGRAPH");
    EXPECT_NE(dir.read("PRES.DAT"), smallPressures);
    EXPECT_EQ(dir.read("MATDIM.TMP"),
              " 15" + std::string(11, ' ') + " 31" + std::string(11, ' ') + " 31 \r\n");
}

TEST_F(MatsimFlow, ANewAnalysisIsWhatTheGraphShowsEvenAfterARename) {
    // An earlier visit of the results screen gave that run's pressures a name of their own.
    flags({-1, -1});
    inputs(defaultMatInputs());
    dir.put("RUN1.DAT", "pressures of an earlier run");
    dir.put("NFILE.NMA", "RUN1.DAT\r\n");
    // The results screen is not visited here, so it must be the analysis itself that points
    // NFILE.NMA back to PRES.DAT.
    choose("3").press(" ");
    choose("5");
    EXPECT_EQ(run(), "XSGRAPH");
    EXPECT_EQ(dir.read("NFILE.NMA"), "PRES.DAT\r\n");
    EXPECT_EQ(dir.read("RUN1.DAT"), "pressures of an earlier run");
}

TEST_F(MatsimFlow, ARunWhosePressuresCannotBeStoredIsNoCompletedAnalysis) {
    flags({-1, -1});
    inputs(defaultMatInputs());
    // This grid differs from the 15 by 31 by 31 of the defaults, so a record left over from the
    // failed run would show.
    dir.put("MATDIM.TMP", " 12            25            25 \r\n");
    // A directory cannot be opened for writing as a file, so storing the pressures fails after the
    // analysis itself has finished.
    std::filesystem::create_directory(dir / "PRES.DAT");  // in the way of the file
    choose("3").press(" ").press(" ");                    // the final key, then the message's
    choose("4").press(" ");                               // refused
    choose("5");
    std::string message;
    bool refused = false;
    console.onScreenChange([&](MemoryConsole& c) {
        if (message.empty() && c.text(24, 7, 8) == "PRES.DAT") message = c.row(24);
        if (c.text(11, 7, 55) == kNoResults) refused = true;
    });
    EXPECT_EQ(run(), "XSGRAPH");
    EXPECT_NE(message.find("PRES.DAT COULD NOT BE WRITTEN: THE RESULTS ARE NOT STORED"), std::string::npos);
    EXPECT_TRUE(refused);
    // Without stored pressures the other result file must not appear either, or the two would not
    // belong together.
    EXPECT_FALSE(dir.has("OUTP.TMP"));
    EXPECT_EQ(dir.read("MATDIM.TMP"), " 12            25            25 \r\n")
        << "it belongs to the PRES.DAT left";
}

}  // namespace
}  // namespace radon
