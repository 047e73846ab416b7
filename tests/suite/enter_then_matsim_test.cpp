// ENTER and MATSIM on the same files: what ENTER confirms, MATSIM analyses without sending the
// user back.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory_console.h"
#include "enter/enter_flow.h"
#include "matsim/matsim_program.h"
#include "model/mat_inputs.h"
#include "records/data_files.h"
#include "records/handover_flags.h"
#include "records/mat_inputs_record.h"
#include "tests/enter/enter_console.h"
#include "tests/enter/enter_inputs.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

using testing::defaultsWith;
using testing::EnterConsole;
using testing::twoMats;

TEST(EnterThenMatsim, MatsimAnalysesTheConfirmedDataWithoutSendingThemBack) {
    const struct {
        const char* name;
        MatInputs inputs;
    } cases[] = {
        {"two mats", twoMats()},
        {"the nearest distance of the widest mat", defaultsWith([](MatInputs& in) {
             in.slabWidth = 10;
             in.slabLength = 10;
             in.matWidth = 60;
             in.matLength[0] = 2;
             in.matDistance[0] = 3.94f;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir caseDir;
        EnterConsole enter;
        DataFiles files(caseDir.path());
        ASSERT_TRUE(writeMatInputs(files, c.inputs));
        for (int i = 0; i < (c.inputs.matCount == 2 ? 12 : 9); ++i) enter.press(keys::kEnter);
        enter.type("Y");
        ASSERT_EQ(runFlow(enter, files, runEnter), "MATSIM");

        MemoryConsole matsim;
        matsim.press("3").press(keys::kEnter).press(" ");  // Data Analysis, and the key at its end
        matsim.press("5").press(keys::kEnter);             // then on to the graph
        // Inputs MATSIM refuses send the user back: it would start ENTER instead.
        EXPECT_EQ(runFlow(matsim, files, runMatsim), "XSGRAPH") << matsim.screenText();
        EXPECT_TRUE(caseDir.has("OUTP.TMP"));
        EXPECT_TRUE(caseDir.has("PRES.DAT"));
    }
}

// The way out of a record MATSIM refuses: its check sends the user to ENTER, Esc there comes
// back, and Data Analysis then offers the default inputs instead of refusing the record again.
TEST(EnterAndMatsim, EscAfterARefusedRecordLeadsToTheDefaultInputs) {
    testing::TempDir dir;
    MatInputs refused = defaultMatInputs();
    refused.matDistance[0] = 1.9f;  // nearer the edge than the mat program allows
    DataFiles files(dir.path());
    {
        MemoryConsole matsim;
        ASSERT_TRUE(writeHandoverFlags(files, HandoverFlags{-1, -1}));
        ASSERT_TRUE(writeMatInputs(files, refused));
        matsim.press("3").press(keys::kEnter).press(" ");  // Data Analysis, the check's message
        ASSERT_EQ(runFlow(matsim, files, runMatsim), "ENTER") << matsim.screenText();
    }
    {
        EnterConsole enter;
        enter.press(keys::kEscape);
        ASSERT_EQ(runFlow(enter, files, runEnter), "MATSIM");
        EXPECT_EQ(readHandoverFlags(files), (HandoverFlags{-1, 0}));
    }
    MemoryConsole matsim;
    bool offered = false;
    matsim.onScreenChange([&](MemoryConsole& c) {
        offered = offered || c.screenText().find("DO YOU WISH TO EDIT") != std::string::npos;
    });
    matsim.press("3").press(keys::kEnter).type("n").type("n");  // no edit, no analysis
    matsim.press("6").press(keys::kEnter);
    EXPECT_EQ(runFlow(matsim, files, runMatsim), "RADON") << matsim.screenText();
    EXPECT_TRUE(offered) << "the existing-data screen with the default inputs";
}

}  // namespace
}  // namespace radon
