// The command line, fed random arguments made of its own words, numbers and rubbish: under the
// sanitizers (the test command's second build) no argument may reach undefined behaviour, and the
// parser must answer every line with a request or one usage message.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "tests/support/mutations.h"

namespace radon {
namespace {

constexpr int kRounds = 1000;

// clang-format off
const std::vector<std::string> kWords = {
    "pit", "mat", "run", "study", "merge", "--help", "--version", "--from", "--length", "--width",
    "--permeability", "--radius", "--pit", "--pressure", "--mat-width", "--mat", "--out", "--map", "--json",
    "--save-case", "--fan", "--solver", "--large", "--maps", "--files", "--jobs", "--shard", "--target",
    "exact", "converged", "axial", "transversal", "25,25,400", "1,25,20", "-1,30,10", "2/3", "0/0", "1/0",
    "4", "-1", "0", "1e-38", "1E38", "3.4028235E+38", "nan", "inf", "", "=", "--length=60", "--json=yes",
    "--", "-", "case.json", "/dev/null", "a,b,c", "1,,2", ",,,", "9999999999999999999999", "6.E-7",
    "\x1b[2J", "a\nb"};
// clang-format on

std::string randomArgument(testing::Mutator& mutator) {
    const std::string& word = kWords[static_cast<std::size_t>(mutator.pick(static_cast<int>(kWords.size())))];
    return mutator.pick(4) == 0 ? mutator.mutate(word) : word;
}

TEST(CommandLineFuzz, EveryLineGetsARequestOrOneUsageMessage) {
    testing::Mutator mutator(20261223);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::string> args;
        for (int i = mutator.pick(8); i >= 0; --i) args.push_back(randomArgument(mutator));
        const ParsedCommandLine parsed = parseBatchArguments(args);
        std::string line;
        for (const std::string& arg : args) line += "'" + arg + "' ";
        if (parsed.command == BatchCommand::UsageError) {
            EXPECT_FALSE(parsed.error.empty()) << line;
            EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << line;
            continue;
        }
        if (parsed.command != BatchCommand::Run) continue;
        // A request taken holds numbers that are numbers, and at most the points the models have.
        for (const auto* number : {&parsed.request.slabLength, &parsed.request.slabWidth,
                                   &parsed.request.permeability, &parsed.request.pressure}) {
            if (*number) {
                EXPECT_FALSE(std::isnan((*number)->exact)) << line;
            }
        }
        EXPECT_LE(parsed.request.pits.size(), 3u) << line;
        EXPECT_LE(parsed.request.mats.size(), 2u) << line;
        EXPECT_GE(parsed.study.shard, 1) << line;
        EXPECT_LE(parsed.study.shard, parsed.study.shards) << line;
    }
}

// What was typed is quoted in the message, but a control character in it is shown, not sent.
TEST(CommandLineFuzz, ControlCharactersInAMessageAreShownNotSent) {
    const ParsedCommandLine parsed = parseBatchArguments({"pit", "--length", "\x1b[2J\n"});
    ASSERT_EQ(parsed.command, BatchCommand::UsageError);
    EXPECT_EQ(parsed.error, "--length: '\\x1B[2J\\x0A' is not a number");
}

}  // namespace
}  // namespace radon
