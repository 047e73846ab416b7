// A batch run and an interactive run of the same inputs write the same files, byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/console.h"
#include "console/memory_console.h"
#include "matsim/matsim_program.h"
#include "model/mat_inputs.h"
#include "pitsim/pit_program.h"
#include "records/handover_flags.h"
#include "records/mat_inputs_record.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

const std::string kFinalPrompt = "Press any key to return to MAIN MENU";

MemoryConsole& choose(MemoryConsole& console, const char* digit) {
    return console.press(digit).press(keys::kEnter);
}

std::map<std::string, std::string> contentsOf(const TempDir& dir, std::initializer_list<const char*> names) {
    std::map<std::string, std::string> contents;
    for (const char* name : names) contents[name] = dir.read(name);
    return contents;
}

// PITSIM on its defaults: Data Analysis, "n" to editing, "Y" to analysing; the files are taken
// when the final prompt shows, as Quit removes the run record.
std::map<std::string, std::string> interactivePitDefaults(const TempDir& dir) {
    DataFiles files{dir.path()};
    MemoryConsole console;
    console.press(" ");  // the introduction
    choose(console, "2").type("n").type("Y").press(" ");
    choose(console, "4");
    std::map<std::string, std::string> written;
    console.onScreenChange([&](MemoryConsole& c) {
        if (written.empty() && c.text(22, 23, static_cast<int>(kFinalPrompt.size())) == kFinalPrompt)
            written = contentsOf(dir, {"contour.dat", "suctpit.tmp"});
    });
    EXPECT_EQ(runFlow(console, files, runPitsim), "RADON");
    return written;
}

// MATSIM's Data Analysis, then the graph item, which hands over to XSGRAPH and leaves the run files.
std::map<std::string, std::string> interactiveMatRun(MemoryConsole& console, DataFiles& files,
                                                     const TempDir& dir) {
    console.press(" ");  // the final key of the progress screen
    choose(console, "5");
    EXPECT_EQ(runFlow(console, files, runMatsim), "XSGRAPH");
    return contentsOf(dir, {"MATDIM.TMP", "PRES.DAT", "OUTP.TMP"});
}

void expectSameFiles(const std::map<std::string, std::string>& interactive, const TempDir& batchDir) {
    ASSERT_FALSE(interactive.empty());
    for (const auto& [name, contents] : interactive) {
        ASSERT_TRUE(batchDir.has(name)) << name;
        EXPECT_FALSE(contents.empty()) << name;
        EXPECT_TRUE(batchDir.read(name) == contents) << name << " differs";
    }
}

TEST(BatchAndInteractive, PitDefaultsWriteTheSameFiles) {
    TempDir interactiveDir, batchDir;
    const auto interactive = interactivePitDefaults(interactiveDir);
    const BatchResult batch = runRadonModel({"pit", "--out", batchDir.path().string()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    expectSameFiles(interactive, batchDir);
    EXPECT_EQ(testing::namesIn(batchDir), (std::vector<std::string>{"contour.dat", "suctpit.tmp"}))
        << "the scratch directory is gone";
}

TEST(BatchAndInteractive, PitRunRecordReadBackGivesTheSameFiles) {
    // The run record of an interactive run, given back with --from, is the same analysis.
    TempDir interactiveDir, batchDir;
    const auto interactive = interactivePitDefaults(interactiveDir);
    interactiveDir.put("case.tmp", interactive.at("suctpit.tmp"));
    const BatchResult batch = runRadonModel(
        {"pit", "--from", (interactiveDir / "case.tmp").string(), "--out", batchDir.path().string()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    expectSameFiles(interactive, batchDir);
}

TEST(BatchAndInteractive, MatDefaultsWriteTheSameFiles) {
    // A fresh start: title, introduction, the existing-data screen's "N" and "Y".
    TempDir interactiveDir, batchDir;
    DataFiles files{interactiveDir.path()};
    MemoryConsole console;
    console.press(" ");
    choose(console, "3").type("N").type("Y");
    const auto interactive = interactiveMatRun(console, files, interactiveDir);
    const BatchResult batch = runRadonModel({"mat", "--out", batchDir.path().string()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    expectSameFiles(interactive, batchDir);
    EXPECT_EQ(testing::namesIn(batchDir), (std::vector<std::string>{"MATDIM.TMP", "OUTP.TMP", "PRES.DAT"}));
}

TEST(BatchAndInteractive, TwoCrossingMatsWriteTheSameFiles) {
    // The inputs as ENTER leaves them: MATSIM.TMP and the flags of a return with data ready. The
    // pressure has more digits than MATSIM.TMP keeps: both runs analyse it as the file holds it.
    TempDir interactiveDir, batchDir;
    DataFiles files{interactiveDir.path()};
    MemoryConsole console;
    MatInputs inputs = defaultMatInputs();
    inputs.slabLength = 60;
    inputs.slabWidth = 40;
    inputs.pressure = 250.00001f;
    inputs.matCount = 2;
    inputs.matPosition = {kAxial, kTransversal};
    inputs.matLength = {40, 25};
    inputs.matDistance = {20, 30};
    ASSERT_TRUE(writeMatInputs(files, inputs));
    ASSERT_TRUE(writeHandoverFlags(files, {-1, -1}));
    choose(console, "3");
    const auto interactive = interactiveMatRun(console, files, interactiveDir);

    const BatchResult batch =
        runRadonModel({"mat", "--length", "60", "--width", "40", "--pressure", "250.00001", "--mat",
                       "axial,40,20", "--mat", "transversal,25,30", "--out", batchDir.path().string()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    expectSameFiles(interactive, batchDir);
}

TEST(BatchAndInteractive, MatInputsFileGivenWithFromIsTheSameAnalysis) {
    TempDir interactiveDir, batchDir;
    DataFiles files{interactiveDir.path()};
    MemoryConsole console;
    interactiveDir.put(
        "MATSIM.TMP",
        " 50            40            .000001       300           2             48            1"
        "             30            10           -1             20            12 \r\n");
    ASSERT_TRUE(writeHandoverFlags(files, {-1, -1}));
    choose(console, "3");
    const auto interactive = interactiveMatRun(console, files, interactiveDir);
    const BatchResult batch = runRadonModel(
        {"mat", "--from", (interactiveDir / "MATSIM.TMP").string(), "--out", batchDir.path().string()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    expectSameFiles(interactive, batchDir);
}

}  // namespace
}  // namespace radon
