/*
 * Runs the results screen on the files a finished analysis leaves: the inputs come from
 * MATSIM.TMP, the two flows and the counter from OUTP.TMP, and PRES.DAT can be given another name
 * at the end. NFILE.NMA then receives the name under which the pressures are found. The tests
 * queue their answers, register a callback that copies rows while the screen is drawn, call
 * showMatResults, and compare rows and files afterwards. A refused answer rings the bell and is
 * asked again, so such tests queue a way out as well.
 */
#include "matsim/mat_results_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "model/mat_inputs.h"
#include "records/mat_inputs_record.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

// Flow in, flow out and counter start at positions 0, 14 and 28; the minus takes the sign place of
// the flows, and a blank takes that of 231.
constexpr const char* kSummary = "-1167.336     -1167.256      231 \r\n";
constexpr const char* kRenamePrompt = "Do you wish to rename the data file ? (Y/N): ";
constexpr const char* kNamePrompt = "Enter filename (max. 6 characters, without extention) : ";

class MatResults : public ::testing::Test {
  protected:
    // Leaves the folder as after a completed run with the default inputs, so a test changes just
    // the file it is about before it calls showMatResults.
    MatResults() : files(dir.path()) {
        console.setColour(kLightGrey, kBlue);
        writeMatInputs(files, defaultMatInputs());
        dir.put("OUTP.TMP", kSummary);
        dir.put("PRES.DAT", "pressures");
    }
    // The screen as it stands when the rename question is first asked.
    void watchQuestion() {
        console.onScreenChange([this](MemoryConsole& c) {
            // The test for an empty string keeps the first match: without it, later changes such
            // as the typed answer would replace the copy.
            if (question.empty() && c.text(21, 5, 45) == kRenamePrompt) question = c.screenText();
        });
    }
    std::string rowOf(int row) const { return question.substr(static_cast<std::size_t>((row - 1) * 81), 80); }
    // The question screen holds the text at the place given.
    void expectAt(int row, int column, const std::string& text) const {
        EXPECT_EQ(rowOf(row).substr(static_cast<std::size_t>(column - 1), text.size()), text)
            << "row " << row << ", column " << column;
    }

    testing::TempDir dir;
    DataFiles files;
    MemoryConsole console;
    std::string question;
};

TEST_F(MatResults, ShowsTheInputsAndFlowsOfTheRunWithOneMat) {
    watchQuestion();
    console.type("N");
    showMatResults(console, files);
    ASSERT_FALSE(question.empty());
    expectAt(3, 25, "A N A L Y S I S    R E S U L T S");
    expectAt(6, 5, "Slab length (ft)    :   50 ");
    expectAt(6, 40, "Slab width (ft)    :   50 ");
    expectAt(8, 5, "Permeability (cm2) :   .0000006 ");
    expectAt(8, 40, "Pressure   (Pa)    :   400 ");
    expectAt(10, 5, "Number of Drainmat :   1 ");
    expectAt(10, 40, "Counter            :   231 ");
    EXPECT_EQ(rowOf(12).substr(4, 73),
              "Drainmat     Position      Drainmat length (ft)   Distance from edge (ft)");
    EXPECT_EQ(rowOf(13).substr(7, 62), "1              1                25                         20 ");
    EXPECT_EQ(rowOf(14).substr(4, 73), std::string(73, ' ')) << "no second mat";
    // Pressure and permeability are both positive in the defaults, so the warning row stays blank
    // although both flows are negative: the signs of the inputs decide, not those of the flows.
    EXPECT_EQ(rowOf(15).substr(4, 73), std::string(73, ' ')) << "a suction run";
    expectAt(17, 5, "Flow in total (cm3/sec):-1167.336 ");
    expectAt(17, 40, "Flow out total (cm3/sec):-1167.256 ");
    expectAt(19, 5, "DATA RESULT HAS BEEN STORED IN A FILE NAMED : PRES.DAT");
    EXPECT_EQ(static_cast<unsigned char>(rowOf(20)[0]), 199);
    EXPECT_EQ(static_cast<unsigned char>(rowOf(18)[2]), 200);
    EXPECT_EQ(dir.read("NFILE.NMA"), "PRES.DAT\r\n");
    EXPECT_TRUE(dir.has("PRES.DAT"));
    EXPECT_EQ(console.keysLeft(), 0u) << "no key is awaited after the answer";
}

TEST_F(MatResults, ShowsTheSecondMatOfTwo) {
    MatInputs two = defaultMatInputs();
    two.matCount = 2;
    two.matPosition[1] = kTransversal;
    two.matLength[1] = 30;
    two.matDistance[1] = 12.5f;
    writeMatInputs(files, two);
    watchQuestion();
    console.type("n");
    showMatResults(console, files);
    expectAt(13, 8, "1              1                25                         20 ");
    // The minus of -1 stands in the sign place, one column to the left, so the digit stays below
    // the 1 of the first mat.
    expectAt(14, 8, "2             -1                30                         12.5 ");
}

// MATSIM runs a negative pressure (an overpressure) or permeability from its own record; such a
// run's positive flows are no suction design, and the screen says so between the mats and the flows.
TEST(MatResultsOfNoSuctionDesign, ANegativePressureOrPermeabilityIsSaidToBeNoSuctionDesign) {
    // The pressure is looked at first: with both values negative, its line is the one shown. The
    // smallest case is the float nearest to zero from below, so the sign has to survive being
    // written to MATSIM.TMP and read back.
    const struct {
        const char* what;
        float pressure, permeability;
        std::string line;
    } cases[] = {
        {"an overpressure", -400, 6E-07f, "OVERPRESSURE RUN (A NEGATIVE PRESSURE): NOT A SUCTION DESIGN"},
        {"the smallest overpressure", -1.4E-45f, 6E-07f,
         "OVERPRESSURE RUN (A NEGATIVE PRESSURE): NOT A SUCTION DESIGN"},
        {"a negative permeability", 400, -6E-07f,
         "NEGATIVE PERMEABILITY: THESE FLOWS ARE NOT A SUCTION DESIGN"},
        {"both negative", -400, -6E-07f, "OVERPRESSURE RUN (A NEGATIVE PRESSURE): NOT A SUCTION DESIGN"},
        {"a suction", 400, 6E-07f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        DataFiles files(dir.path());
        MatInputs in = defaultMatInputs();
        in.pressure = c.pressure;
        in.permeability = c.permeability;
        writeMatInputs(files, in);
        // The flows are the same positive numbers in every case, suction included, so a difference
        // on row 15 can come from the inputs alone.
        dir.put("OUTP.TMP", " 1167.336      1167.256      1 \r\n");
        dir.put("PRES.DAT", "pressures");
        MemoryConsole console;
        console.setColour(kLightGrey, kBlue);
        std::string row15, row17;
        console.onScreenChange([&](MemoryConsole& s) {
            if (row17.empty() && s.text(21, 5, 12) == "Do you wish ") {
                row15 = s.row(15);
                row17 = s.row(17);
            }
        });
        console.type("N");
        showMatResults(console, files);
        // Padding the expected text to 73 columns checks that nothing follows it up to the frame;
        // for the suction case the row has to be 73 blanks.
        EXPECT_EQ(row15.substr(4, 73), c.line + std::string(73 - c.line.size(), ' '));
        EXPECT_EQ(row17.substr(4, 34), "Flow in total (cm3/sec): 1167.336 ");
        EXPECT_EQ(static_cast<unsigned char>(row15[2]), 186) << "the frame stays whole";
        EXPECT_EQ(static_cast<unsigned char>(row15[77]), 186);
    }
}

TEST_F(MatResults, AWrongAnswerBeepsAndIsAskedAgain) {
    console.type("X").type("N");
    std::string afterBeep;
    console.onScreenChange([&](MemoryConsole& c) {
        // Takes the first change reported after the bell. The refused X has to be wiped by then,
        // which the four blanks at position 49, right behind the 45 characters of the prompt,
        // confirm.
        if (afterBeep.empty() && c.beeps() == 1) afterBeep = c.row(21);
    });
    showMatResults(console, files);
    EXPECT_EQ(console.beeps(), 1);
    EXPECT_EQ(afterBeep.substr(4, 45), kRenamePrompt);
    EXPECT_EQ(afterBeep.substr(49, 4), "    ");
    EXPECT_EQ(dir.read("NFILE.NMA"), "PRES.DAT\r\n");
}

TEST_F(MatResults, ANameOfSixCharactersIsTakenSevenAreNot) {
    console.type("Y").type("ABCDEFG").type("abcdef");
    std::string row22;
    console.onScreenChange([&](MemoryConsole& c) {
        if (row22.empty() && c.beeps() == 1) row22 = c.row(22);
    });
    showMatResults(console, files);
    EXPECT_EQ(console.beeps(), 1);
    EXPECT_EQ(row22.substr(4, 56), kNamePrompt);
    // The name is typed from position 60, where the prompt ends (4 + 56), so these blanks show
    // that the seven refused letters are gone.
    EXPECT_EQ(row22.substr(60, 13), std::string(13, ' '));
    EXPECT_FALSE(dir.has("PRES.DAT"));
    // The name is kept in the case in which it was typed, with .DAT added, both for the file and
    // in NFILE.NMA.
    EXPECT_EQ(dir.read("abcdef.DAT"), "pressures");
    EXPECT_EQ(dir.read("NFILE.NMA"), "abcdef.DAT\r\n");
    EXPECT_FALSE(dir.has("ABCDEFG.DAT"));
}

TEST_F(MatResults, AnEmptyNameIsAskedAgain) {
    console.type("y").type("").type("RUN1");
    showMatResults(console, files);
    EXPECT_EQ(console.beeps(), 1);
    // An empty name taken as it is would have moved the pressures to a file called just .DAT.
    EXPECT_FALSE(dir.has(".DAT"));
    EXPECT_EQ(dir.read("RUN1.DAT"), "pressures");
    EXPECT_EQ(dir.read("NFILE.NMA"), "RUN1.DAT\r\n");
}

TEST_F(MatResults, NamesThatAreNoPlainFileNameAreAskedAgainSayingWhy) {
    const std::string kCharacters = "A name may not hold / \\ < > : \" | ? * or control characters.";
    // The last three names fit within six characters, so it is what they contain that gets them
    // refused, and each has to be answered with its own reason.
    const std::pair<std::string, std::string> refused[] = {
        {"", "The name is empty: choose a name of 1 to 6 characters."},
        {"ABCDEFG", "The name is longer than 6 characters: choose a shorter one."},
        {"../x", kCharacters},
        {"a,b", "A name may not hold a comma: choose another name."},
        {"a*b", kCharacters},
    };
    console.type("Y");
    for (const auto& [name, reason] : refused) console.type(name);
    console.type("SAFE");
    std::vector<std::string> told;  // row 21 after each bell
    console.onScreenChange([&](MemoryConsole& c) {
        // A new bell opens a new entry and later changes overwrite it, so an entry ends as row 21
        // stood before the next bell, and the last one as it stood at the final change.
        if (static_cast<std::size_t>(c.beeps()) > told.size()) told.emplace_back();
        if (!told.empty()) told.back() = c.row(21);
    });
    showMatResults(console, files);
    // This stops the test on a mismatch, because the loop below uses the size of told to index
    // refused.
    ASSERT_EQ(told.size(), std::size(refused));
    for (std::size_t i = 0; i < told.size(); ++i) {
        const std::string& reason = refused[i].second;
        // The padding shows that a shorter reason wipes a longer one: the comma reason has 49
        // characters and follows one of 60, so 11 old characters would remain without it.
        EXPECT_EQ(told[i].substr(4, 74), reason + std::string(74 - reason.size(), ' ')) << refused[i].first;
    }
    EXPECT_EQ(dir.read("SAFE.DAT"), "pressures");
    // Joined to the folder, ../x with its extension would have landed one level above it.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x.DAT"));
}

// Esc at the name prompt gives up the rename: PRES.DAT keeps its name and NFILE.NMA names it.
TEST_F(MatResults, EscAtTheNamePromptKeepsPresDat) {
    dir.put("OLD.DAT", "mine");
    // The first name is refused because OLD.DAT exists. NE is keyed but not completed, so Esc
    // meets a half-typed name and has to drop it rather than use it.
    console.type("Y").type("old").pressEach("NE").press(keys::kEscape);
    showMatResults(console, files);
    EXPECT_EQ(console.keysLeft(), 0u);
    EXPECT_EQ(dir.read("PRES.DAT"), "pressures");
    EXPECT_EQ(dir.read("NFILE.NMA"), "PRES.DAT\r\n");
    EXPECT_FALSE(dir.has("NE.DAT"));
}

TEST_F(MatResults, AnExistingFileIsNeverOverwritten) {
    dir.put("OLD.DAT", "mine");
    // The typed name and OLD.DAT differ in case, yet the name counts as taken, whether or not the
    // file system itself tells the two apart.
    console.type("Y").type("old").type("NEW");
    std::string row21;
    console.onScreenChange([&](MemoryConsole& c) {
        if (row21.empty() && c.row(21).find("already exists") != std::string::npos) {
            row21 = c.row(21);
            // Checked inside the callback to fix the order: the bell has already rung once when
            // the message first shows.
            EXPECT_EQ(c.beeps(), 1);
        }
    });
    showMatResults(console, files);
    EXPECT_EQ(dir.read("OLD.DAT"), "mine");
    EXPECT_NE(row21.find("A file named old.DAT already exists: choose another name."), std::string::npos);
    EXPECT_EQ(dir.read("NEW.DAT"), "pressures");
    EXPECT_EQ(dir.read("NFILE.NMA"), "NEW.DAT\r\n");
}

TEST_F(MatResults, WhenPresDatIsGoneTheUserIsToldAndNfileKeepsItsName) {
    // An earlier visit moved PRES.DAT to MINE.DAT.
    console.type("Y").type("MINE");
    showMatResults(console, files);
    ASSERT_EQ(dir.read("NFILE.NMA"), "MINE.DAT\r\n");
    // N is tried as well as Y because it normally writes PRES.DAT to NFILE.NMA. With that file
    // gone, the entry MINE.DAT would be lost and NFILE.NMA would name nothing, so both answers
    // lead to the same message, one bell and a wait for a key.
    for (const char* answer : {"Y", "N"}) {
        DataFiles againFiles{dir.path()};
        MemoryConsole again;
        again.type(answer).press(" ");
        std::string row21;
        again.onScreenChange([&](MemoryConsole& c) {
            if (c.text(22, 5, 36) == "Press any key to return to MAIN MENU") row21 = c.row(21);
        });
        showMatResults(again, againFiles);
        EXPECT_NE(row21.find("PRES.DAT is no longer there: it was given a name of its own earlier."),
                  std::string::npos)
            << answer;
        EXPECT_EQ(again.beeps(), 1) << answer;
        EXPECT_EQ(again.keysLeft(), 0u) << answer;
        EXPECT_EQ(dir.read("NFILE.NMA"), "MINE.DAT\r\n") << answer;
        EXPECT_EQ(dir.read("MINE.DAT"), "pressures") << answer;
    }
}

TEST_F(MatResults, TheMessageNamesPresDatAfterARenameToo) {
    console.type("Y").type("MINE");
    showMatResults(console, files);
    // NFILE.NMA still says MINE.DAT from the first visit. The screen has to name the new PRES.DAT
    // all the same, and the N then brings NFILE.NMA back to it.
    dir.put("PRES.DAT", "newer pressures");  // a later analysis
    DataFiles againFiles{dir.path()};
    MemoryConsole again;
    again.type("N");
    std::string row19;
    again.onScreenChange([&](MemoryConsole& c) {
        if (row19.empty() && c.text(21, 5, 45) == kRenamePrompt) row19 = c.row(19);
    });
    showMatResults(again, againFiles);
    EXPECT_EQ(row19.substr(4, 54), "DATA RESULT HAS BEEN STORED IN A FILE NAMED : PRES.DAT");
    EXPECT_EQ(dir.read("NFILE.NMA"), "PRES.DAT\r\n");
}

TEST_F(MatResults, MissingOrShortFilesAreReportedAndNothingIsWritten) {
    // The short contents hold one number of three for OUTP.TMP and two of twelve for MATSIM.TMP;
    // each has to give the same message as a file that is absent.
    struct Case {
        const char* file;
        const char* contents;  // nullptr: removed
        const char* message;
    } cases[] = {
        {"OUTP.TMP", nullptr, "THE RESULTS OF THE LAST ANALYSIS COULD NOT BE READ FROM OUTP.TMP"},
        {"OUTP.TMP", "-1167.336\r\n", "THE RESULTS OF THE LAST ANALYSIS COULD NOT BE READ FROM OUTP.TMP"},
        {"MATSIM.TMP", nullptr, "THE INPUTS OF THE LAST ANALYSIS COULD NOT BE READ FROM MATSIM.TMP"},
        {"MATSIM.TMP", " 50  50\r\n", "THE INPUTS OF THE LAST ANALYSIS COULD NOT BE READ FROM MATSIM.TMP"},
    };
    for (const Case& c : cases) {
        // Each case has its own folder, so a file removed or cut short for one does not affect the
        // next.
        testing::TempDir place;
        DataFiles screenFiles{place.path()};
        MemoryConsole screen;
        writeMatInputs(screenFiles, defaultMatInputs());
        place.put("OUTP.TMP", kSummary);
        place.put("PRES.DAT", "pressures");
        if (c.contents == nullptr) {
            std::filesystem::remove(place / c.file);
        } else {
            place.put(c.file, c.contents);
        }
        // One key for the prompt on row 12 is enough: the rename question is not reached, so no
        // answer is queued for it.
        screen.press(" ");
        std::string row11;
        screen.onScreenChange([&](MemoryConsole& s) {
            if (s.text(12, 7, 36) == "Press any key to return to MAIN MENU") row11 = s.row(11);
        });
        showMatResults(screen, screenFiles);
        EXPECT_EQ(row11.substr(6, std::string(c.message).size()), c.message) << c.file;
        // PRES.DAT is there in all four cases, so its presence alone must not get its name
        // recorded when the inputs or the figures cannot be read.
        EXPECT_FALSE(place.has("NFILE.NMA")) << c.file;
        EXPECT_EQ(place.read("PRES.DAT"), "pressures") << c.file;
    }
}

}  // namespace
}  // namespace radon
