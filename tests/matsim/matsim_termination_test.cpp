// SIGTERM and SIGHUP during an analysis: the run unwinds as for a Ctrl+C, so that MATDIM.TMP of
// the earlier run is put back beside its PRES.DAT and OUTP.TMP, and the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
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

constexpr const char* kTrapMessage = "Key Ctrl C has been pressed.  Program has been terminated.";

// The files of an earlier, completed analysis of a smaller slab, as a return from the graph
// leaves them, and the default inputs ready for the next.
std::map<std::string, std::string> earlierRun(testing::TempDir& dir) {
    DataFiles files{dir.path()};
    MemoryConsole first;
    MatInputs small = defaultMatInputs();
    small.slabLength = 40;
    small.slabWidth = 40;
    small.matLength[0] = 20;
    small.matDistance[0] = 15;
    writeHandoverFlags(files, {-1, -1});
    writeMatInputs(files, small);
    first.press("3").press(keys::kEnter).press(" ").press("4").press(keys::kEnter).type("N");
    first.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(first, files, runMatsim), "XSGRAPH");
    std::map<std::string, std::string> earlier;
    for (const char* name : {"PRES.DAT", "OUTP.TMP", "MATDIM.TMP", "NFILE.NMA"})
        earlier[name] = dir.read(name);
    writeHandoverFlags(files, {-1, -1});
    writeMatInputs(files, defaultMatInputs());
    return earlier;
}

TEST(MatsimTermination, ASignalDuringARunPutsTheEarlierGridRecordBackAndEndsTheProgram) {
    struct Case {
        const char* what;
        int signal;
        // Whether the screen shows the moment the signal comes.
        bool (*now)(MemoryConsole&);
    };
    const Case cases[] = {
        {"SIGTERM at pass 5", SIGTERM,
         [](MemoryConsole& c) { return c.text(14, 7, 24) == "COUNTER            :  5 "; }},
        {"SIGHUP at pass 5", SIGHUP,
         [](MemoryConsole& c) { return c.text(14, 7, 24) == "COUNTER            :  5 "; }},
        // Noticed by the sweep itself, through the cancel flag.
        {"SIGTERM during the sweep of pass 3", SIGTERM,
         [](MemoryConsole& c) {
             return c.text(14, 7, 24) == "COUNTER            :  3 " &&
                    c.text(21, 27, 25) == "CALCULATION  IN  PROGRESS";
         }},
        // The new MATDIM.TMP is written, the run files not yet.
        {"SIGHUP at the final key", SIGHUP,
         [](MemoryConsole& c) {
             return c.screenText().find("Press any key to return to MAIN MENU") != std::string::npos;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const std::map<std::string, std::string> earlier = earlierRun(dir);
        DataFiles files{dir.path()};
        MemoryConsole console;
        bool sent = false, trapShown = false, guardedWhenSent = false;
        console.onScreenChange([&](MemoryConsole& s) {
            if (!sent && c.now(s)) {
                sent = true;
                guardedWhenSent = s.runGuarded();
                s.noteTermination(c.signal);  // as the terminal's handler does
            }
            if (s.text(23, 5, 58) == kTrapMessage) trapShown = true;
        });
        console.press("3").press(keys::kEnter).press(" ");
        console.press("5").press(keys::kEnter);
        int endedBy = 0;
        try {
            runFlow(console, files, runMatsim);
        } catch (const ProgramTerminated& terminated) {
            endedBy = terminated.signal;
        }
        EXPECT_TRUE(sent);
        EXPECT_TRUE(guardedWhenSent);
        EXPECT_EQ(endedBy, c.signal) << "the program ends with the signal";
        EXPECT_FALSE(trapShown) << "no Ctrl+C message, no menu";
        EXPECT_FALSE(console.runGuarded());
        for (const auto& [name, contents] : earlier)
            EXPECT_TRUE(dir.read(name) == contents) << name << " is not the earlier run's";
    }
}

// Only the analysis is guarded: at the menu a signal ends the program at once, as the terminal
// does with it outside a run.
TEST(MatsimTermination, OnlyTheAnalysisIsAGuardedRun) {
    testing::TempDir dir;
    DataFiles files{dir.path()};
    writeHandoverFlags(files, {-1, -1});
    writeMatInputs(files, defaultMatInputs());
    MemoryConsole console;
    bool guardedAtMenu = false, guardedInRun = false, runSeen = false, menuSeen = false;
    console.onScreenChange([&](MemoryConsole& s) {
        if (s.text(14, 7, 9) == "COUNTER  ") {
            runSeen = true;
            guardedInRun = s.runGuarded();
        }
        if (s.screenText().find("Enter Selection:") != std::string::npos) {
            menuSeen = true;
            guardedAtMenu = guardedAtMenu || s.runGuarded();
        }
    });
    console.press("3").press(keys::kEnter).press(" ");
    console.press("5").press(keys::kEnter);
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    EXPECT_TRUE(runSeen);
    EXPECT_TRUE(guardedInRun);
    EXPECT_TRUE(menuSeen);
    EXPECT_FALSE(guardedAtMenu);
    EXPECT_FALSE(console.runGuarded());
}

}  // namespace
}  // namespace radon
