// Every reader of the suite's data files, fed damaged copies of good files: under the sanitizers
// (the test command's second build) any out-of-bounds access, overflow or undefined conversion is a
// failure; here each reader must also keep what it promises of what it returns.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "model/mat_inputs.h"
#include "model/pit_inputs.h"
#include "records/data_files.h"
#include "records/handover_flags.h"
#include "records/mat_grid_record.h"
#include "records/mat_inputs_record.h"
#include "records/mat_run_files.h"
#include "records/result_name_file.h"
#include "records/run_record.h"
#include "records/top_layer.h"
#include "solver/relaxation.h"
#include "tests/support/mutations.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

constexpr int kRounds = 400;

struct ReaderCase {
    const char* name;
    // Writes good files of the kind into the directory.
    std::function<void(DataFiles&)> writeGood;
    const char* damagedFile;  // the file the rounds damage
    // Reads with the reader under test and checks what it returned.
    std::function<void(DataFiles&)> readAndCheck;
};

void writeText(const testing::TempDir& dir, const std::string& name, const std::string& text) {
    dir.put(name, text);
}

std::vector<ReaderCase> readerCases() {
    return {
        {"MATSIM.TMP", [](DataFiles& files) { writeMatInputs(files, defaultMatInputs()); }, "MATSIM.TMP",
         [](DataFiles& files) { (void)readMatInputs(files); }},
        {"MATDIM.TMP",
         [](DataFiles& files) {
             writeMatGridRecord(files, {15, 31, 31});
         },
         "MATDIM.TMP",
         [](DataFiles& files) {
             if (const auto counts = readMatGridRecord(files)) {
                 // Counts that size a field never overflow an int.
                 EXPECT_LT(std::abs(static_cast<long long>(counts->nDepth)),
                           std::numeric_limits<int>::max() / 2);
             }
         }},
        {"SUCTPIT.TMP",
         [](DataFiles& files) {
             PitInputs inputs;
             inputs.slabLength = 50;
             inputs.slabWidth = 50;
             inputs.permeability = 6E-07f;
             inputs.pitRadius = 46;
             inputs.suctionCount = 1;
             writeRunRecord(files, inputs, FlowSummary{-209.2f, -209.1f, 427, 58.5f});
         },
         "SUCTPIT.TMP", [](DataFiles& files) { (void)readRunRecord(files); }},
        {"FLAG.TMP",
         [](DataFiles& files) {
             writeHandoverFlags(files, {-1, -1});
         },
         "FLAG.TMP",
         [](DataFiles& files) {
             const HandoverFlags flags = readHandoverFlags(files);
             EXPECT_TRUE(flags.skipTitle == 0 || flags.skipTitle == -1);
             EXPECT_TRUE(flags.dataReady == 0 || flags.dataReady == -1);
         }},
        {"OUTP.TMP",
         [](DataFiles& files) {
             PressureField field(3, 4, 5);
             writeMatRunFiles(files, field, FlowSummary{-1167.3f, -1167.2f, 231, 91.2f});
         },
         "OUTP.TMP", [](DataFiles& files) { (void)readMatRunSummary(files); }},
        {"NFILE.NMA", [](DataFiles& files) { writeResultFileName(files, "PRES.DAT"); }, "NFILE.NMA",
         [](DataFiles& files) { (void)readResultFileName(files); }},
        {"PRES.DAT for the graph",
         [](DataFiles& files) {
             PressureField field(3, 6, 7);
             for (int j = 1; j <= 6; ++j)
                 for (int k = 1; k <= 7; ++k) field.at(1, j, k) = -static_cast<float>(j * k);
             writeMatRunFiles(files, field, FlowSummary{-1, -1, 1, 1});
             writeMatGridRecord(files, {3, 6, 7});
             writeResultFileName(files, "PRES.DAT");
         },
         "PRES.DAT",
         [](DataFiles& files) {
             const TopLayerLoad load = loadTopLayer(files);
             if (load.layer) {
                 EXPECT_EQ(load.layer->pressure.size(), static_cast<std::size_t>(load.layer->width) *
                                                            static_cast<std::size_t>(load.layer->length));
             } else {
                 EXPECT_FALSE(load.problem.empty());
             }
         }},
    };
}

TEST(ReadersFuzz, DamagedFilesNeverBreakAReader) {
    std::uint32_t seed = 1;
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        DataFiles files(dir.path());
        c.writeGood(files);
        files.closeAll();
        const std::optional<std::filesystem::path> written = files.findFile(c.damagedFile);
        ASSERT_TRUE(written.has_value());
        const std::string name = written->filename().string();
        const std::string good = dir.read(name);
        ASSERT_FALSE(good.empty());
        testing::Mutator mutator(seed++);
        for (int round = 0; round < kRounds; ++round) {
            writeText(dir, name, mutator.mutate(good));
            c.readAndCheck(files);
            files.closeAll();
        }
    }
}

// The grid record as the graph reads it, damaged so that its counts are large: the graph refuses
// them instead of taking all memory.
TEST(ReadersFuzz, HugeGridCountsAreRefusedByTheGraphReader) {
    testing::TempDir dir;
    DataFiles files(dir.path());
    writeResultFileName(files, "PRES.DAT");
    for (const char* counts :
         {"15 1E9 1E9\r\n", "15 65536 65536\r\n", "15 3.4028235E+38 2\r\n", "15 NaN 4\r\n"}) {
        writeText(dir, "MATDIM.TMP", counts);
        writeText(dir, "PRES.DAT", " 1  1 -1\r\n");
        const TopLayerLoad load = loadTopLayer(files);
        EXPECT_FALSE(load.layer.has_value()) << counts;
    }
}

}  // namespace
}  // namespace radon
