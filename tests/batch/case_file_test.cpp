// Case files: a saved case runs to the same bits as the run it was saved from, and a case that
// cannot be run as written gets one line naming the place and the reason.
#include "batch/case_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::filesIn;
using testing::runRadonModel;
using testing::TempDir;

// Runs the options with --save-case, then the saved case: the files and the summary are the same.
void expectSavedCaseRunsTheSame(std::vector<std::string> options) {
    // The saved case gets a directory of its own, so that case.json does not show up in the two
    // listings compared below, and each run writes to an empty directory.
    TempDir fromOptions, fromCase, cases;
    const std::string caseFile = (cases / "case.json").string();
    std::vector<std::string> args = options;
    // The options come first and the same flags are added to each set, so the case file has to
    // carry only what the options said. The two --out paths differ, so the summaries can match
    // only if they do not name the output directory.
    args.insert(args.end(), {"--save-case", caseFile, "--json", "--out", fromOptions.path().string()});
    const BatchResult first = runRadonModel(args);
    // ASSERT_EQ in a helper returns from the helper, not from the test that called it. A failed
    // run therefore skips its own comparisons, and the caller's loop still goes on to the next set
    // of options.
    ASSERT_EQ(first.status, 0) << first.err;
    const BatchResult second = runRadonModel({"run", caseFile, "--json", "--out", fromCase.path().string()});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out) << cases.read("case.json");
    EXPECT_EQ(filesIn(fromCase), filesIn(fromOptions));
    // Two empty listings would compare equal, so the line above proves something only when the
    // first run wrote files.
    EXPECT_FALSE(filesIn(fromOptions).empty());
}

// The comparison is exact, with no tolerance. Values such as 12.3, 333.3 and 1.23456789e-8 have no
// exact binary form, so a case file that rounded them to a few digits would give the second run
// other inputs. The bare {"pit"} and {"mat"} entries check that defaults are saved as well.
TEST(CaseFile, SavedCaseRunsToTheSameBits) {
    const std::vector<std::vector<std::string>> runs = {
        {"pit"},
        {"pit", "--pit", "10,10,200", "--pit", "30,20,150", "--pit", "20,30,100"},
        {"pit", "--length", "60", "--width", "40", "--radius", "40", "--permeability", "1.23456789e-8"},
        {"pit", "--pit", "12.3,17.7,333.3"},
        {"mat"},
        {"mat", "--mat", "axial,30,10", "--mat", "transversal,20,15"},
        {"mat", "--mat-width", "40", "--length", "50.5", "--width", "30", "--pressure", "123.456"},
        {"pit", "--solver", "converged"},
        {"mat", "--solver", "converged", "--mat", "axial,30,10"},
    };
    for (const std::vector<std::string>& run : runs) expectSavedCaseRunsTheSame(run);
}

// A case of the converged solver says so, and --solver on the command line wins over it.
TEST(CaseFile, TheSolverIsPartOfTheCase) {
    // The converged directory only takes the output of the run that saves the case. The files
    // compared at the end are those of the exact and plain directories.
    TempDir cases, exact, converged;
    const std::string caseFile = (cases / "case.json").string();
    ASSERT_EQ(runRadonModel({"pit", "--solver", "converged", "--save-case", caseFile, "--out",
                             converged.path().string()})
                  .status,
              0);
    // The text searched for has a space after the colon, so this line depends on the layout of the
    // saved file as well as on its content. The compact dump() used in
    // SavedCaseNamesEveryInputWithItsUnit has no such space.
    EXPECT_NE(cases.read("case.json").find("\"solver\": \"converged\""), std::string::npos);
    const BatchResult overridden =
        runRadonModel({"run", caseFile, "--solver", "exact", "--json", "--out", exact.path().string()});
    ASSERT_EQ(overridden.status, 0) << overridden.err;
    // The word may not appear anywhere in the summary, so a summary that quoted the solver saved
    // in the case, even beside the one used, would fail here.
    EXPECT_EQ(overridden.out.find("converged"), std::string::npos) << overridden.out;
    // The reference run names no solver at all. Equal files therefore show two things at once:
    // that the override took full effect, and that exact is what a run without --solver uses.
    TempDir plain;
    ASSERT_EQ(runRadonModel({"pit", "--out", plain.path().string()}).status, 0);
    EXPECT_EQ(filesIn(exact), filesIn(plain));
}

TEST(CaseFile, InputsFromARecordAreSavedAsTheyAreRun) {
    // The first run only produces suctpit.tmp, which the second set of options reads back through
    // --from while --radius changes one input. The run from the case gets neither flag, so the
    // case must hold the inputs after both were applied: the pit at 20,30 with 250 Pa and the
    // radius of 35.
    TempDir record;
    ASSERT_EQ(runRadonModel({"pit", "--pit", "20,30,250", "--out", record.path().string()}).status, 0);
    expectSavedCaseRunsTheSame({"pit", "--from", (record / "suctpit.tmp").string(), "--radius", "35"});
}

TEST(CaseFile, SavedCaseNamesEveryInputWithItsUnit) {
    // The text is compared whole, so the order of the fields counts too. It is not alphabetical
    // (slab and soil come before pit_radius_cm), so CaseJson has to keep the order in which fields
    // were added; an object type that sorts its keys would fail here.
    const CaseJson json = pitCaseJson(defaultPitInputs());
    EXPECT_EQ(json.dump(),
              R"({"model":"pit","slab":{"length_ft":50,"width_ft":50},"soil":{"permeability_cm2":6e-07},)"
              R"("pit_radius_cm":46,"pits":[{"x_ft":25,"y_ft":25,"suction_pa":400}]})");
    EXPECT_EQ(
        matCaseJson(defaultMatInputs()).dump(),
        R"({"model":"mat","slab":{"length_ft":50,"width_ft":50},"soil":{"permeability_cm2":6e-07},)"
        R"("suction_pa":400,"mat_width_cm":48,"mats":[{"orientation":"axial","length_ft":25,"distance_ft":20}]})");
}

TEST(CaseFile, InputsLeftOutTakeTheirDefaults) {
    TempDir dir;
    // The one pit written out is the default pit, 25,25 at 400 Pa, so the slab, the soil and the
    // pit radius are what is left to the defaults. The plain pit run below is then the same run.
    dir.put("short.json", R"({"model": "pit", "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 400}]})");
    const BatchResult fromCase =
        runRadonModel({"run", (dir / "short.json").string(), "--json", "--out", dir.path().string()});
    EXPECT_EQ(fromCase.status, 0) << fromCase.err;
    // Both runs write to the same directory, which is fine here because only the captured
    // summaries are compared, not the files.
    EXPECT_EQ(fromCase.out, runRadonModel({"pit", "--json", "--out", dir.path().string()}).out);
}

struct BadCase {
    std::string json;
    std::string message;  // after "radon-model run: FILE: "
};

TEST(CaseFile, BadCasesNameThePlaceAndTheReason) {
    const BadCase cases[] = {
        {R"({"model": "pit", "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 400},
                                      {"x_ft": 72, "y_ft": 25, "suction_pa": 400}]})",
         "pits[1].x_ft: 72 is beyond the slab (0 to 50 ft)"},
        {R"({"model": "pit", "slab": {"width_ft": 40}, "pits": [{"x_ft": 25, "y_ft": 40.5, "suction_pa": 1}]})",
         "pits[0].y_ft: 40.5 is beyond the slab (0 to 40 ft)"},
        {R"({"model": "pit", "soil": {"permeabilty_cm2": 1e-7}})",
         "soil.permeabilty_cm2: unknown field (did you mean permeability_cm2?)"},
        {R"({"model": "pit", "pit_radius": 40})", "pit_radius: unknown field (did you mean pit_radius_cm?)"},
        {R"({"model": "pit", "colour": "red"})", "colour: unknown field"},
        {R"({"model": "mat", "pits": []})", "pits: unknown field (did you mean mats?)"},
        {R"({"model": "pit", "pit_radius_cm": "46"})", "pit_radius_cm: give a number, not \"46\""},
        {R"({"model": "pit", "pits": [{"x_ft": 25, "y_ft": 25}]})", "pits[0].suction_pa: missing"},
        {R"({"model": "pit", "pits": []})", "pits: give a list ([...]) of 1 to 3 pits"},
        {R"({"slab": {}})", "model: missing (\"pit\" or \"mat\")"},
        {R"({"model": "fan"})", "model: \"fan\" is neither \"pit\" nor \"mat\""},
        {R"({"model": "pit", "solver": "multigrid"})",
         "solver: \"multigrid\" is neither \"exact\" nor \"converged\""},
        {R"({"model": "mat", "mats": [{"orientation": "diagonal", "length_ft": 25, "distance_ft": 20}]})",
         "mats[0].orientation: \"diagonal\" is neither \"axial\" nor \"transversal\""},
        {R"({"model": "mat", "mats": [{"orientation": "transversal", "length_ft": 25, "distance_ft": 51}]})",
         "mats[0].distance_ft: 51 is beyond the slab (0 to 50 ft)"},
        {"{\"model\": \"pit\",\n \"pits\": [1,]}",
         "parse error at line 2, column 13: syntax error while parsing value - unexpected ']'; expected '[', "
         "'{', or a literal"},
        {"[1, 2]", "a case is an object ({...}), not [1,2]"},
        // A message shows a value, or a name, cut to 40 characters.
        {R"({"model": "pit", "pit_radius_cm": ")" + std::string(100000, '4') + "\"}",
         "pit_radius_cm: give a number, not \"" + std::string(36, '4') + "..."},
        {R"({"model": "pit", "slab": )" + std::string(60, '[') + std::string(60, ']') + "}",
         "slab: give an object ({...}), not " + std::string(37, '[') + "..."},
        {R"({"model": "pit", ")" + std::string(100000, 'x') + "\": 1}",
         std::string(37, 'x') + "...: unknown field"},
        {R"({"model": "pit", "project": {"clinet": "Doe"}})",
         "project.clinet: unknown field (did you mean client?)"},
        {R"({"model": "pit", "project": {"date": 20270101}})",
         "project.date: give text in quotes, not 20270101"},
        {R"({"model": "pit", "project": "Doe"})", "project: give an object ({...}), not \"Doe\""},
    };
    for (const BadCase& c : cases) {
        // Each case needs a new directory, since the last check of the loop expects case.json to
        // be the only name in it.
        TempDir dir;
        dir.put("case.json", c.json);
        const std::string file = (dir / "case.json").string();
        const BatchResult result = runRadonModel({"run", file, "--out", dir.path().string()});
        EXPECT_EQ(result.status, 1) << c.message;
        // A syntax error is the file's; the others are of the case in it.
        EXPECT_EQ(result.err, "radon-model run: " + file + ": " + c.message + "\n");
        // The output directory is the one that holds the case, so any file written before the
        // refusal would appear as a second name.
        EXPECT_EQ(testing::namesIn(dir), std::vector<std::string>{"case.json"}) << "nothing written";
    }
}

TEST(CaseFile, CasesPassTheChecksOfEveryRun) {
    TempDir dir;
    // These three cases are well formed and pass the reader; it is the values that a run does not
    // accept. That is why the messages start with "refused" or match those of the typed commands,
    // and do not name the case file.
    dir.put("range.json", R"({"model": "pit", "soil": {"permeability_cm2": 3.5}})");
    dir.put("edge.json", R"({"model": "pit", "pits": [{"x_ft": 1, "y_ft": 1, "suction_pa": 100}]})");
    dir.put("rules.json",
            R"({"model": "mat", "mats": [{"orientation": "axial", "length_ft": 48, "distance_ft": 20}]})");
    EXPECT_EQ(
        runRadonModel({"run", (dir / "range.json").string(), "--out", dir.path().string()}).err,
        "radon-model run: refused: permeability 3.5 cm2 is outside the range of the entry screen (above "
        "0 and up to 3 cm2)\n");
    const BatchResult edge =
        runRadonModel({"run", (dir / "edge.json").string(), "--out", dir.path().string()});
    EXPECT_EQ(edge.status, 1);
    // The same refusal, named by the command typed.
    const auto asRun = [](const std::string& err) { return "radon-model run" + err.substr(15); };
    // "radon-model pit" and "radon-model mat" are both 15 characters long, so asRun cuts off the
    // command and puts "radon-model run" in its place. A command name of another length would need
    // another number, and substr throws if the text is shorter than 15 characters, as it would be
    // if the run printed no error.
    EXPECT_EQ(edge.err, asRun(runRadonModel({"pit", "--pit", "1,1,100", "--out", dir.path().string()}).err));
    const BatchResult rules =
        runRadonModel({"run", (dir / "rules.json").string(), "--out", dir.path().string()});
    EXPECT_EQ(rules.status, 1);
    EXPECT_EQ(rules.err,
              asRun(runRadonModel({"mat", "--mat", "axial,48,20", "--out", dir.path().string()}).err));
    // This covers all five runs above, those from options included, as they share the directory.
    // The names are expected in sorted order, not in the order they were put there.
    EXPECT_EQ(testing::namesIn(dir), (std::vector<std::string>{"edge.json", "range.json", "rules.json"}));
}

// Each input may be named in the unit it was measured in (x_m, suction_inwc, pit_radius_in,
// mat_width_in, ...): the case runs as the one in the models' units, and a case that gives an
// input in both units, or under a name the format does not know, is refused.
TEST(CaseFile, InputsMayBeGivenInTheUnitsTheyWereMeasuredIn) {
    TempDir dir, metric, feet;
    // 15.24 m = 50 ft, 7.62 m = 25 ft, 6.096 m = 20 ft exactly.
    dir.put("metric.json", R"({"model": "pit", "slab": {"length_m": 15.24, "width_m": 15.24},
        "pits": [{"x_m": 7.62, "y_ft": 25, "suction_inwc": 1.6}], "pit_radius_in": 18})");
    // The factors are 2.54 cm to the inch, so 18 in is 45.72 cm, and 249.0889 Pa to the inch of
    // water, so 1.6 is 398.54224 Pa. The metric case gives x in metres and y in feet for one pit,
    // as the unit is chosen field by field.
    dir.put("feet.json", R"({"model": "pit", "slab": {"length_ft": 50, "width_ft": 50},
        "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 398.54224}], "pit_radius_cm": 45.72})");
    const BatchResult a =
        runRadonModel({"run", (dir / "metric.json").string(), "--json", "--out", metric.path().string()});
    const BatchResult b =
        runRadonModel({"run", (dir / "feet.json").string(), "--json", "--out", feet.path().string()});
    ASSERT_EQ(a.status, 0) << a.err;
    // Summaries and files must be identical, not merely close, so a conversion has to land on the
    // same printed results as the value written in the models' unit.
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(filesIn(metric), filesIn(feet));
    // The mat has its own fields for suction and width, so they are checked separately. 19 in is
    // 48.26 cm. The output directories are reused, so only the summaries are compared.
    dir.put("mat-metric.json", R"({"model": "mat", "suction_inwc": 1.6, "mat_width_in": 19,
        "mats": [{"orientation": "axial", "length_m": 7.62, "distance_m": 6.096}]})");
    dir.put("mat-feet.json", R"({"model": "mat", "suction_pa": 398.54224, "mat_width_cm": 48.26,
        "mats": [{"orientation": "axial", "length_ft": 25, "distance_ft": 20}]})");
    EXPECT_EQ(
        runRadonModel({"run", (dir / "mat-metric.json").string(), "--json", "--out", metric.path().string()})
            .out,
        runRadonModel({"run", (dir / "mat-feet.json").string(), "--json", "--out", feet.path().string()})
            .out);

    // Giving both units is refused even when they agree, as 25 ft and 7.62 m do. A value beyond
    // the slab is shown as it was written and then converted, because the limit is in feet: 22 /
    // 0.3048 is about 72.178 ft against 50.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"model": "pit", "pits": [{"x_ft": 25, "x_m": 7.62, "y_ft": 25, "suction_pa": 400}]})",
         "pits[0].x_ft and x_m: give one of them"},
        {R"({"model": "pit", "slab": {"length_ft": 50, "length_m": 15}})",
         "slab.length_ft and length_m: give one of them"},
        {R"({"model": "mat", "suction_pa": 400, "suction_inwc": 1.6})",
         "suction_pa and suction_inwc: give one of them"},
        {R"({"model": "pit", "pits": [{"x_m": 22, "y_ft": 25, "suction_pa": 400}]})",
         "pits[0].x_m: 22 m (72.17847 ft) is beyond the slab (0 to 50 ft)"},
        {R"({"model": "pit", "pits": [{"x_mm": 22, "y_ft": 25, "suction_pa": 400}]})",
         "pits[0].x_mm: unknown field (did you mean x_m?)"},
        {R"({"model": "pit", "pits": [{"x_m": "7", "y_ft": 25, "suction_pa": 400}]})",
         "pits[0].x_m: give a number, not \"7\""},
        {R"({"model": "pit", "pit_radius_mm": 460})",
         "pit_radius_mm: unknown field (did you mean pit_radius_cm?)"},
    };
    for (const auto& [json, message] : refused) {
        // The same file name serves every pass, so each text must replace the one before it.
        dir.put("bad.json", json);
        const BatchResult result =
            runRadonModel({"run", (dir / "bad.json").string(), "--out", dir.path().string()});
        EXPECT_EQ(result.status, 1) << json;
        EXPECT_EQ(result.err, "radon-model run: " + (dir / "bad.json").string() + ": " + message + "\n");
    }
}

TEST(CaseFile, MissingFileIsReported) {
    // No directory is set up, because the run has to stop at reading the file. The reason in
    // brackets is the system's text for a missing file, so the expected line follows the
    // platform's wording.
    const BatchResult result = runRadonModel({"run", "/nonexistent/case.json"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "radon-model run: /nonexistent/case.json: cannot be read (No such file or directory)\n");
}

}  // namespace
}  // namespace radon
