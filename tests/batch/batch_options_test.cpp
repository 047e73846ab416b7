// The command line of radon-model: help, version, and the arguments it does not understand.
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// General help must equal batchUsageText() exactly, with nothing on the error output. The help of
// a single command is probed by fragments only, so its wording may change freely around them.
TEST(BatchOptions, HelpAndVersionPrintAndSucceed) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}}) {
        const BatchResult help = runRadonModel(args);
        EXPECT_EQ(help.status, 0) << args.back();
        EXPECT_EQ(help.out, batchUsageText());
        EXPECT_EQ(help.err, "");
    }
    EXPECT_NE(batchUsageText().find("--pit X,Y,PA"), std::string::npos);
    EXPECT_NE(batchUsageText().find("--mat POS,LEN,DIST"), std::string::npos);

    // Each command has its own help, even after a value it could not read.
    struct CommandHelp {
        std::vector<std::string> args;
        // A command's help must contain `has` and must lack `hasNot`. The general usage holds both
        // the --pit and the --mat form, so the pair shows that a command prints its own text and
        // not the general one.
        std::string has, hasNot;
    };
    const CommandHelp commands[] = {
        {{"pit", "--help"}, "--pit X,Y,PA", "--mat POS,LEN,DIST"},
        {{"mat", "--length", "x", "--help"}, "--mat POS,LEN,DIST", "--pit X,Y,PA"},
        {{"run", "-h"}, "Usage: radon-model run [OPTIONS] [CASE.json]", "--radius"},
        {{"study", "--help"}, "--shard K/N", "--map FILE.png"},
        {{"merge", "--help"}, "Usage: radon-model merge", "--fan"},
    };
    // In `mat --length x --help` the x is not a number, which alone would end with status 2 and
    // the usage. Help asked for later on the line wins over that error, so the status stays 0.
    for (const CommandHelp& c : commands) {
        const BatchResult help = runRadonModel(c.args);
        EXPECT_EQ(help.status, 0) << c.args[0];
        EXPECT_NE(help.out.find(c.has), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find(c.hasNot), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("Exit status"), std::string::npos) << help.out;
    }

    // Each command's help gives the default of every input a run takes without it, and the units
    // it may be typed in.
    const std::pair<std::vector<std::string>, std::vector<std::string>> defaults[] = {
        {{"pit", "--help"},
         {"(default 50 ft; or in m", "(default 6e-07 cm2)", "(default 46 cm; or in inches",
          "(default one pit, 25,25,400; X and Y also in m, PA also in in. w.c.: 4.9m,6m,1.6inwc)"}},
        {{"mat", "--help"},
         {"(default 50 ft; or in m", "(default 400 Pa; or in in. w.c.", "(default 48 cm; or in inches",
          "(default one mat, axial,25,20; LEN and DIST also in m)"}},
        {{"calibrate", "--help"}, {"(default 50 ft; or in m", "(the trial one; default 6e-07 cm2)"}},
        {{"study", "--help"},
         {"(default 1/1, every case)", "(0 to 100; default: none)", "(default: one per core)"}},
        {{"run", "--help"}, {"(default: the current directory)", "exact (default)"}},
        {{"merge", "--help"}, {"(default: the current directory)"}},
    };
    // runRadonModel is called anew for each fragment, so a failure names the command and the one
    // fragment that its help lacks.
    for (const auto& [args, parts] : defaults)
        for (const std::string& part : parts)
            EXPECT_NE(runRadonModel(args).out.find(part), std::string::npos) << args[0] << ": " << part;

    const BatchResult version = runRadonModel({"--version"});
    EXPECT_EQ(version.status, 0);
    // The three pieces are joined as adjacent string literals, so RADON_TEST_VERSION has to expand
    // to a quoted literal. A bare number or a variable there would not compile.
    EXPECT_EQ(version.out, "radon-model " RADON_TEST_VERSION "\n");
}

// `message` leaves out the leading "radon-model: ", which the loop adds before it compares. A new
// row therefore starts with the option or the command.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;  // the first line on the error output
};

// Status 2 stands for a command line that cannot be understood. Values that are understood but lie
// outside a model's limits end with status 1, as the refusal tests expect, so scripts can tell the
// two apart.
TEST(BatchOptions, ArgumentsNotUnderstoodGetTheUsage) {
    // Rows that look alike differ on purpose. `--length --out o` lacks a value because a following
    // option is never taken as one, while -5 after --target is taken and then found out of range.
    // `--map=` has no value, but `--map` with an empty argument has one that names no file.
    // 'fifty' is not a number, whereas 16cm starts with a number and fails on its unit. An option
    // of the other model is named as such instead of as unknown. The limits are 3 pits and 2 mats,
    // so the fourth and the third trip them.
    const UsageCase cases[] = {
        {{}, "say what to run: pit, mat, run, study, merge, calibrate or layout"},
        {{"pits"}, "unknown command pits (pit, mat, run, study, merge, calibrate or layout)"},
        {{"pit", "--lenght", "50"}, "unknown option --lenght"},
        {{"pit", "--bogus"}, "unknown option --bogus"},
        {{"mat", "-l", "50"}, "unexpected argument -l"},
        {{"pit", "50"}, "unexpected argument 50"},
        {{"pit", "--length"}, "--length needs a value"},
        {{"pit", "--length", "--out", "o"}, "--length needs a value"},
        {{"pit", "--length", "fifty"}, "--length: 'fifty' is not a number"},
        {{"pit", "--length=5O"}, "--length: '5O' is not a number"},
        {{"pit", "--width", "50", "--width=40"}, "--width is given twice"},
        {{"pit", "--json=yes"}, "--json takes no value"},
        {{"pit", "--pit", "25,25"},
         "--pit: '25,25' is not X,Y,PA (ft, ft, Pa), e.g. --pit 25,25,400 or --pit 4.9m,6m,1.6inwc"},
        {{"pit", "--pit", "25,25,4OO"},
         "--pit: '25,25,4OO' is not X,Y,PA (ft, ft, Pa), e.g. --pit 25,25,400 or --pit 4.9m,6m,1.6inwc"},
        {{"pit", "--pit", "10,10,1", "--pit", "20,20,1", "--pit", "30,30,1", "--pit", "40,40,1"},
         "--pit: at most 3 pits"},
        {{"pit", "--pressure", "400"}, "--pressure is an option of the mat model"},
        {{"pit", "--mat", "axial,25,20"}, "--mat is an option of the mat model"},
        {{"mat", "--radius", "46"}, "--radius is an option of the pit model"},
        {{"mat", "--pit", "25,25,400"}, "--pit is an option of the pit model"},
        {{"mat", "--mat", "diagonal,25,20"},
         "--mat: 'diagonal,25,20' is not POS,LEN,DIST (axial or transversal, ft, ft), e.g. --mat "
         "axial,25,20"},
        {{"mat", "--mat", "axial,25"},
         "--mat: 'axial,25' is not POS,LEN,DIST (axial or transversal, ft, ft), e.g. --mat axial,25,20"},
        {{"mat", "--mat", "axial,25,20", "--mat", "axial,25,30", "--mat", "axial,25,40"},
         "--mat: at most 2 mats"},
        {{"mat", "--out", ""}, "--out needs a directory"},
        {{"mat", "--map="}, "--map needs a value"},
        {{"mat", "--map", ""}, "--map needs a file name"},
        {{"mat", "--from", "a", "--from", "b"}, "--from is given twice"},
        {{"run"}, "run: give the case file"},
        {{"run", "a.json", "b.json"}, "unexpected argument b.json"},
        {{"run", "a.json", "--length", "50"},
         "--length is not an option of run (the case file gives the inputs)"},
        {{"study"}, "study: give the study file"},
        {{"calibrate"}, "calibrate: give the test file (--test TEST.csv)"},
        {{"calibrate", "--test", "t.csv", "--pit", "25,25,400"},
         "--pit is not an option of calibrate (the test file gives the test point)"},
        {{"calibrate", "--test", "t.csv", "--out", "d"}, "--out is not an option of calibrate"},
        {{"calibrate", "--test", "t.csv", "a.json", "b.json"}, "unexpected argument b.json"},
        {{"merge", "t.json", "--report", "r.html"}, "--report is not an option of merge"},
        {{"pit", "--report", "a.html", "--report", "b.html"}, "--report is given twice"},
        {{"study", "s.json", "--map", "m.png"}, "--map is not an option of study"},
        {{"study", "s.json", "--jobs", "0"}, "--jobs: '0' is not a count of 1 or more"},
        {{"study", "s.json", "--jobs", "two"}, "--jobs: 'two' is not a count of 1 or more"},
        {{"study", "s.json", "--shard", "4/3"},
         "--shard: '4/3' is not K/N, the K-th of N shares (1 <= K <= N), e.g. --shard 3/8"},
        {{"study", "s.json", "--shard", "1"},
         "--shard: '1' is not K/N, the K-th of N shares (1 <= K <= N), e.g. --shard 3/8"},
        {{"study", "s.json", "--target", "most"}, "--target: 'most' is not a number"},
        {{"study", "s.json", "--target", "150"}, "--target: '150' is not a share of the slab (0 to 100 %)"},
        {{"study", "s.json", "--target", "-5"}, "--target: '-5' is not a share of the slab (0 to 100 %)"},
        {{"pit", "--length", "16cm"}, "--length: '16cm': a unit not understood (ft or m, e.g. 16.5 or 4.9m)"},
        {{"pit", "--radius", "1.5ft"},
         "--radius: '1.5ft': a unit not understood (cm or in., e.g. 46 or 18in)"},
        {{"pit", "--pit", "25,25,1.6cm"},
         "--pit: '1.6cm': a unit not understood (Pa or in. w.c., e.g. 400 or 1.6inwc)"},
        {{"mat", "--mat", "axial,25cm,20"},
         "--mat: '25cm': a unit not understood (ft or m, e.g. 16.5 or 4.9m)"},
        {{"mat", "--pressure", "2m"},
         "--pressure: '2m': a unit not understood (Pa or in. w.c., e.g. 400 or 1.6inwc)"},
        {{"pit", "mat"}, "unexpected argument mat"},
        {{"merge"}, "merge: give the tables"},
        {{"merge", "a.json", "--fan", "f.csv"}, "--fan is not an option of merge"},
    };
    // Each row runs the whole program path, not just the parser, so the exit status and both
    // outputs are checked together.
    for (const UsageCase& c : cases) {
        const BatchResult result = runRadonModel(c.args);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.out, "");
        // If there is no line end, find returns npos and substr takes the whole text, so a message
        // without a newline is still compared in full.
        const std::string firstLine = result.err.substr(0, result.err.find('\n'));
        EXPECT_EQ(firstLine, "radon-model: " + c.message);
        // The synopsis may stand anywhere after the first line; only that line is compared
        // exactly.
        EXPECT_NE(result.err.find(batchUsageSynopsis()), std::string::npos) << "the usage follows";
    }
}

// These values are read by parseBatchArguments alone, without a run. Both `--name=value` and
// `--name value` are covered, as are numbers with a leading minus, which must not be mistaken for
// options.
TEST(BatchOptions, ValuesAreReadInEitherForm) {
    const ParsedCommandLine parsed =
        parseBatchArguments({"mat", "--length=60", "--width", "-40", "--mat", "Transversal,25,20.5", "--mat",
                             "-1,10,3E1", "--json"});
    // The test has to stop here if parsing failed, since the lines below reach through slabLength
    // and slabWidth and index the mats, which need to have been filled.
    ASSERT_EQ(parsed.command, BatchCommand::Run) << parsed.error;
    const BatchRequest& r = parsed.request;
    EXPECT_EQ(r.model, BatchModel::Mat);
    EXPECT_EQ(r.slabLength->value, 60.0f);
    // Parsing succeeds with a width of -40 ft, so the slab's range is not checked at this stage. A
    // test of a range belongs with the runs.
    EXPECT_EQ(r.slabWidth->value, -40.0f) << "a negative number is a value, not an option";
    ASSERT_EQ(r.mats.size(), 2u);
    // The position is kept as a number, 1 for axial and -1 for transversal. The word
    // "Transversal", capital included, and a typed -1 therefore end up the same.
    EXPECT_EQ(r.mats[0].position.value, -1.0f);
    // 20.5 and 30 have exact single-precision forms, so plain equality holds. The 30 was typed as
    // 3E1, which shows that exponents are read.
    EXPECT_EQ(r.mats[0].distance.value, 20.5f);
    EXPECT_EQ(r.mats[1].position.value, -1.0f);
    EXPECT_EQ(r.mats[1].distance.value, 30.0f);
    EXPECT_TRUE(r.json);
    // No --out was given, so this is the default, the current directory.
    EXPECT_EQ(r.outDir, ".");
}

TEST(BatchOptions, StudyOptionsAndTheFilesOfEachCommand) {
    // `--shard=2/5` fills two fields: shard 2, counted from 1, and shards 5. Note that --maps
    // belongs to study, whereas --map is refused there.
    const ParsedCommandLine study = parseBatchArguments(
        {"study", "s.json", "--jobs", "3", "--shard=2/5", "--target", "90", "--maps", "m", "--out", "o"});
    ASSERT_EQ(study.command, BatchCommand::Run) << study.error;
    EXPECT_EQ(study.task, BatchTask::Study);
    EXPECT_EQ(study.files, std::vector<std::string>{"s.json"});
    EXPECT_EQ(study.study.jobs, 3);
    EXPECT_EQ(study.study.shard, 2);
    EXPECT_EQ(study.study.shards, 5);
    EXPECT_EQ(study.study.target->exact, 90.0);
    EXPECT_EQ(study.study.mapsDir, "m");
    EXPECT_EQ(study.request.outDir, "o");

    const ParsedCommandLine merge = parseBatchArguments({"merge", "a/study.json", "b/study.json"});
    EXPECT_EQ(merge.task, BatchTask::Merge);
    // The parentheses around the vector keep the preprocessor from splitting the macro's arguments
    // at the comma inside the braces. The single-element list above needs none. The tables keep
    // the order in which they were typed.
    EXPECT_EQ(merge.files, (std::vector<std::string>{"a/study.json", "b/study.json"}));

    const ParsedCommandLine pit = parseBatchArguments({"pit", "--save-case", "c.json", "--fan", "f.csv"});
    EXPECT_EQ(pit.task, BatchTask::Model);
    EXPECT_EQ(pit.request.saveCase, "c.json");
    EXPECT_EQ(pit.request.fanCurve, "f.csv");
}

TEST(BatchOptions, ExactDecimalIsKeptBesideTheStoredValue) {
    // 75.000001 rounds to 75 in single precision, but lies above the entry screen's 75.
    const ParsedCommandLine parsed = parseBatchArguments({"pit", "--length", "75.000001"});
    ASSERT_EQ(parsed.command, BatchCommand::Run);
    // Single-precision numbers near 75 lie about 7.6e-6 apart, so a step of 1e-6 is lost in
    // `value`. Range checks have to use `exact`, or 75.000001 would pass as 75; `text` lets the
    // refusal quote what was typed.
    EXPECT_EQ(parsed.request.slabLength->value, 75.0f);
    EXPECT_GT(parsed.request.slabLength->exact, 75.0);
    EXPECT_EQ(parsed.request.slabLength->text, "75.000001");
}

}  // namespace
}  // namespace radon
