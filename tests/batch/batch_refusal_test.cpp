// Inputs the interactive programs refuse are refused by radon-model too: one line on the error
// output, exit status 1, and nothing written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// `args` starts with the command, which expectRefused also puts into the expected text, so it must
// not be empty. The "refused: " is added there too and does not belong in `message`.
struct RefusalCase {
    std::vector<std::string> args;
    std::string message;  // the whole error output, without the program name and its line end
};

// Runs one case in a fresh directory and checks that it had no effect besides its message. Files
// of an earlier pit run and an earlier mat run are put there first, so either model would have
// something to overwrite.
void expectRefused(const RefusalCase& c) {
    TempDir out;
    out.put("CONTOUR.DAT", "earlier pit run\r\n");
    out.put("PRES.DAT", "earlier mat run\r\n");
    std::vector<std::string> args = c.args;
    // The destinations are appended here, so a case must not bring its own --out or --map:
    // repeated options such as --width end as a usage error with status 2. The map is asked for to
    // show that it is not written either.
    args.insert(args.end(), {"--out", out.path().string(), "--map", (out / "map.png").string()});
    const BatchResult result = runRadonModel(args);
    EXPECT_EQ(result.status, 1) << c.message;
    // Comparing the whole error output means that an extra warning or a second line fails the case
    // too.
    EXPECT_EQ(result.err, "radon-model " + c.args[0] + ": refused: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
    // The exact listing catches a map, a new result file or a scratch directory left behind, and
    // the two reads after it catch a changed old file.
    EXPECT_EQ(testing::namesIn(out), (std::vector<std::string>{"CONTOUR.DAT", "PRES.DAT"})) << c.message;
    EXPECT_EQ(out.read("CONTOUR.DAT"), "earlier pit run\r\n");
    EXPECT_EQ(out.read("PRES.DAT"), "earlier mat run\r\n");
}

TEST(BatchRefusals, PitInputsOutsideTheEntryScreenRanges) {
    // Each range is tried just outside a limit. Slab sizes and permeability must lie above 0, so 0
    // itself is refused, while positions may be 0. 75.000001 would be 75 in single precision and
    // pass, so the check must use the exact decimal. The hint about --large appears only for a
    // slab that is too big, since it would not help a width of 0. Points are counted from 1 in the
    // order typed.
    const RefusalCase cases[] = {
        {{"pit", "--length", "80"},
         "slab length 80 ft is outside the range of the entry screen (above 0 and up to 75 ft); give --large "
         "to run "
         "a larger slab"},
        {{"pit", "--length", "75.000001"},
         "slab length 75.000001 ft is outside the range of the entry screen (above 0 and up to 75 "
         "ft); give --large to run a larger slab"},
        {{"pit", "--width", "0"},
         "slab width 0 ft is outside the range of the entry screen (above 0 and up to 75 ft)"},
        {{"pit", "--permeability", "0"},
         "permeability 0 cm2 is outside the range of the entry screen (above 0 and up to 3 cm2)"},
        {{"pit", "--permeability", "3.5"},
         "permeability 3.5 cm2 is outside the range of the entry screen (above 0 and up to 3 cm2)"},
        {{"pit", "--radius", "29.9"},
         "pit radius 29.9 cm is outside the range of the entry screen (30 to 50 cm)"},
        {{"pit", "--radius", "0"}, "pit radius 0 cm is outside the range of the entry screen (30 to 50 cm)"},
        {{"pit", "--pit", "25,25,400", "--pit", "71,25,400"},
         "point 2 X position 71 ft is outside the range of the entry screen (0 to 70 ft)"},
        {{"pit", "--pit", "25,-1,400"},
         "point 1 Y position -1 ft is outside the range of the entry screen (0 to 70 ft)"},
        {{"pit", "--pit", "25,25,2001"},
         "point 1 applied pressure 2001 Pa is outside the range of the entry screen (0 to 2000 Pa)"},
    };
    for (const RefusalCase& c : cases) expectRefused(c);
}

// A pit off the slab is said to be off the slab, on the command line as in a case file, whatever
// unit its place was typed in; within the entry screen's 0 to 70 ft it used to be named a cell
// too near the edge.
TEST(BatchRefusals, APitBeyondTheSlabIsSaidToBeSo) {
    // 70 ft passes the entry screen's 0 to 70 ft but not a slab of 64 ft. 20 m is 20 / 0.3048 =
    // 65.6168 ft, so the message gives both the typed value and the feet it is compared in. In the
    // last row no pit is given: the default one at 25,25 falls off a slab of 20 ft.
    const RefusalCase cases[] = {
        {{"pit", "--length", "64", "--width", "40", "--pit", "70,20,250"},
         "point 1 X position 70 ft is beyond the slab (0 to 64 ft)"},
        {{"pit", "--length", "64", "--width", "40", "--pit", "30,45,250"},
         "point 1 Y position 45 ft is beyond the slab (0 to 40 ft)"},
        {{"pit", "--length", "64", "--width", "40", "--pit", "20,20,250", "--pit", "20m,5,250"},
         "point 2 X position 20 m (65.6168 ft) is beyond the slab (0 to 64 ft)"},
        {{"pit", "--length", "20"}, "point 1 X position 25 ft is beyond the slab (0 to 20 ft)"},
    };
    for (const RefusalCase& c : cases) expectRefused(c);
}

// A run of a case file is refused as `run`, the command typed, with the range in words.
TEST(BatchRefusals, ACaseFilesRefusalNamesTheCommandTyped) {
    TempDir dir;
    // Only the suction is wrong here: 2500 Pa against a limit of 2000 Pa. The place at 25,25 is
    // good, so the refusal cannot come from it.
    dir.put("c.json", R"({"model": "pit", "pits": [{"x_ft": 25, "y_ft": 25, "suction_pa": 2500}]})");
    dir.put("m.json", R"({"model": "mat", "suction_pa": -5})");
    dir.put("fan.csv", "static pressure (in. w.c.),flow (cfm)\n0,172\n2.6,0\n");
    // The prefix is "radon-model run" although the files name the models pit and mat. The second
    // row adds a valid fan curve and expects the same text, so a fan must not hide or alter the
    // refusal of the case's own suction.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"run", (dir / "c.json").string()},
         "radon-model run: refused: point 1 applied pressure 2500 Pa is outside the range of the entry "
         "screen (0 to 2000 Pa)\n"},
        {{"run", (dir / "c.json").string(), "--fan", (dir / "fan.csv").string()},
         "radon-model run: refused: point 1 applied pressure 2500 Pa is outside the range of the entry "
         "screen (0 to 2000 Pa)\n"},
        {{"run", (dir / "m.json").string()},
         "radon-model run: refused: pressure -5 Pa is an overpressure: the mat model analyses a suction, a "
         "pressure above 0 Pa\n"},
    };
    // The arguments are copied before --out is added, as the table is const. The expected texts
    // here are complete, prefix and line end included.
    for (const auto& [args, message] : cases) {
        std::vector<std::string> withOut = args;
        withOut.insert(withOut.end(), {"--out", dir.path().string()});
        const BatchResult result = runRadonModel(withOut);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, message);
    }
}

// Past the interactive programs' ranges a run asks for --large and says what it would take.
TEST(BatchRefusals, RunsBeyondTheInteractiveRangesNeedLarge) {
    // It is the range that decides, not the size of the run: a width of 61 cm gives just 6,912
    // cells, fewer than the default run's 14,415, and still needs --large. The memory named
    // depends on the solver, so the same 14,047,232 cells are put at 84.1 MB for the pressure
    // field and at about 1.2 GB for the converged solve.
    const RefusalCase cases[] = {
        {{"mat", "--mat-width", "5"},
         "a mat width of 5 cm is beyond the mat program's 20 to 60 cm (14,047,232 cells, 84.1 MB for the "
         "pressure "
         "field); give --large to run it"},
        {{"mat", "--length", "1000", "--width", "1000"},
         "a slab of 1000 x 1000 ft is beyond the mat program's 10 to 150 ft (127,420,052 cells, 764 MB for "
         "the "
         "pressure field); give --large to run it"},
        {{"mat", "--mat-width", "5", "--solver", "converged"},
         "a mat width of 5 cm is beyond the mat program's 20 to 60 cm (14,047,232 cells, about 1.2 GB for "
         "the converged solve); give --large to run it"},
        {{"mat", "--mat-width", "61"},
         "a mat width of 61 cm is beyond the mat program's 20 to 60 cm (6,912 cells, 40.3 kB for the "
         "pressure "
         "field); give --large to run it"},
    };
    for (const RefusalCase& c : cases) expectRefused(c);
    // With --large the larger slab runs; a pit may then stand beyond 70 ft.
    TempDir dir;
    // This run passes two limits at once: a length of 80 ft is over 75 and the pit's X of 72 ft is
    // over 70. The pit still stands on the slab, which --large does not waive.
    const BatchResult pit = runRadonModel({"pit", "--length", "80", "--width", "40", "--pit", "72,20,400",
                                           "--large", "--out", dir.path().string()});
    EXPECT_EQ(pit.status, 0) << pit.err;
    // The same 61 cm was refused in the table above; only --large has been added.
    const BatchResult mat =
        runRadonModel({"mat", "--mat-width", "61", "--large", "--out", dir.path().string()});
    EXPECT_EQ(mat.status, 0) << mat.err;
}

TEST(BatchRefusals, PitRunsTheInteractiveProgramRefuses) {
    // X and the slab length go with columns, Y and the width with rows, so `--length 5` leaves 2
    // columns. Suction cells may lie from 2 up to two less than the count, 29 - 2 = 27. For 2
    // columns that range would be 2 to 0, which is empty, so the message leaves it out. A pressure
    // of 0 Pa is within the entry range, but nothing would flow if every point had it. Points 0.3
    // ft apart fall into one cell and are refused even though their pressures differ.
    const RefusalCase cases[] = {
        // The default grid is 29 x 29 cells: a point at Y 3.3 ft lies in row 1, at 47.4 ft in row 28.
        {{"pit", "--pit", "25,3.3,400"},
         "Your suction location is too close (point 1 lies in cell row 1, column 14 of 29 x 29 cells; a "
         "suction cell needs rows 2 to 27 and columns 2 to 27)"},
        {{"pit", "--pit", "25,25,400", "--pit", "47.4,25,400"},
         "Your suction location is too close (point 2 lies in cell row 14, column 28 of 29 x 29 cells; a "
         "suction cell needs rows 2 to 27 and columns 2 to 27)"},
        {{"pit", "--length", "5", "--pit", "2,25,400"},
         "Your suction location is too close (point 1 lies in cell row 14, column 1 of 29 x 2 cells)"},
        {{"pit", "--pit", "25,25,0", "--pit", "15,15,0"}, "Your applied pressures are all 0 Pa"},
        {{"pit", "--pit", "25,25,400", "--pit", "25.3,25.3,300"}, "Two suction points share one cell"},
    };
    for (const RefusalCase& c : cases) expectRefused(c);
}

TEST(BatchRefusals, MatInputsThatBreakTheRules) {
    const std::string detected = "There has been an error detected: ";
    // On the default 50 ft slab the first mat may be 50 - 6 = 44 ft long and the second 50 - 5 =
    // 45 ft, so the allowance depends on the mat's place in the list. A transversal mat is
    // measured against the width: 30 - 6 = 24 ft. In the fifth row the first mat is exactly at its
    // limit, and the message is about the second. A length of exactly 44 ft passes this rule and
    // is stopped only by the check of the cells, tested below.
    const RefusalCase cases[] = {
        {{"mat", "--mat", "axial,45,20"},
         detected +
             "DRAINMAT (1) is 45 ft long: an axial mat may be at most the slab length less 6 ft, 44 ft"},
        {{"mat", "--width", "30", "--mat", "transversal,24.5,20"},
         detected + "DRAINMAT (1) is 24.5 ft long: a transversal mat may be at most the slab width less 6 "
                    "ft, 24 ft"},
        {{"mat", "--mat", "axial,25,1.9"},
         detected + "DRAINMAT (1) lies 1.9 ft from the slab edge: at least 2 ft is needed"},
        {{"mat", "--mat", "axial,0,20"}, detected + "DRAINMAT (1) has no length"},
        {{"mat", "--mat", "axial,44,20", "--mat", "axial,45.5,30"},
         detected +
             "DRAINMAT (2) is 45.5 ft long: an axial mat may be at most the slab length less 5 ft, 45 ft"},
        {{"mat", "--mat", "axial,25,20", "--mat", "transversal,25,1"},
         detected + "DRAINMAT (2) lies 1 ft from the slab edge: at least 2 ft is needed"},
    };
    for (const RefusalCase& c : cases) expectRefused(c);
}

TEST(BatchRefusals, MatRunsThatCouldNotBeRun) {
    const std::string detected = "There has been an error detected: ";
    // These inputs pass the length and edge rules or have none, and would fail in the analysis
    // itself. 49.5 ft is inside a 50 ft slab but not clear of its edge. 20 and 20.1 ft differ by
    // about 3 cm, far less than a cell, which is as wide as the mat, so both mats take the same
    // cells. The last two rows carry --large and are refused all the same: it lifts the
    // interactive ranges, not the need for enough cells or enough memory.
    const RefusalCase cases[] = {
        {{"mat", "--pressure", "0"},
         detected + "A PRESSURE OF 0 Pa DRAWS NO FLOW: THE ANALYSIS COULD NEVER END"},
        {{"mat", "--permeability", "0"},
         detected + "A PERMEABILITY OF 0 cm2 LETS NO FLOW: THE ANALYSIS COULD NEVER END"},
        {{"mat", "--mat", "0.5,25,20"},
         detected + "DRAINMAT (1) POSITION MUST BE 1 (AXIAL) OR -1 (TRANSVERSAL)"},
        {{"mat", "--mat", "axial,25,20", "--mat", "0,25,20"},
         detected + "DRAINMAT (2) POSITION MUST BE 1 (AXIAL) OR -1 (TRANSVERSAL)"},
        {{"mat", "--mat", "axial,25,60"},
         detected + "DRAINMAT (1) DOES NOT LIE WITHIN THE SLAB, CLEAR OF ITS EDGES"},
        {{"mat", "--mat", "axial,25,20", "--mat", "transversal,25,49.5"},
         detected + "DRAINMAT (2) DOES NOT LIE WITHIN THE SLAB, CLEAR OF ITS EDGES"},
        {{"mat", "--mat", "axial,44,20"},  // its first cell is on the open end k = 1
         detected + "DRAINMAT (1) DOES NOT LIE WITHIN THE SLAB, CLEAR OF ITS EDGES"},
        {{"mat", "--mat", "axial,25,20", "--mat", "axial,10,20.1"},
         detected + "THE TWO DRAINMATS LIE ON THE SAME CELLS: THE ANALYSIS COULD NEVER END"},
        {{"mat", "--mat-width", "500", "--large"},
         detected + "THE SLAB IS TOO SMALL FOR CELLS AS WIDE AS THE DRAINMAT"},
        {{"mat", "--length", "100000", "--width", "100000", "--large"},
         detected + "THE GRID HAS TOO MANY CELLS FOR THE MEMORY OF THIS COMPUTER"},
    };
    for (const RefusalCase& c : cases) expectRefused(c);
}

// Runs that would never stop: flows below the normal numbers of single precision freeze the
// balance, flows beyond the largest number make it infinite.
TEST(BatchRefusals, RunsWhoseFlowsCannotBeCounted) {
    // The prefix and the two texts are shared by the mat rows. The pit rows have a wording of
    // their own, without the prefix.
    const std::string detected = "There has been an error detected: ";
    const std::string tooSmall = detected + "PRESSURE AND PERMEABILITY ARE TOO SMALL TO DRAW ANY FLOW";
    const std::string tooLarge =
        detected + "PRESSURE AND PERMEABILITY ARE TOO LARGE: THE FLOWS WOULD BE INFINITE";
    // Single precision has normal numbers from about 1.18e-38 to 3.4028235e38, and 1.4e-45 is its
    // smallest positive value. 1e-38 is therefore above 0 and in the entry range, yet too small. A
    // pressure of 1e-35 and a permeability of 1e-12 are both normal numbers, but their product of
    // 1e-47 is below even 1.4e-45. At the other end 2e38 is still finite, so checking the inputs
    // alone for infinity would let it through.
    const RefusalCase cases[] = {
        {{"pit", "--pit", "25,25,1e-38"}, "Your applied pressures are too small to draw any flow"},
        {{"pit", "--pit", "25,25,1.4e-45"}, "Your applied pressures are too small to draw any flow"},
        {{"pit", "--pit", "25,25,1e-38", "--pit", "35,35,1.4e-45"},
         "Your applied pressures are too small to draw any flow"},
        {{"mat", "--permeability", "1e30"}, tooLarge},
        {{"mat", "--permeability", "1E38"}, tooLarge},
        {{"mat", "--pressure", "2e38"}, tooLarge},
        {{"mat", "--pressure", "3.4028235E+38"}, tooLarge},
        {{"mat", "--pressure", "1e-35", "--permeability", "1e-12"}, tooSmall},
        {{"mat", "--pressure", "1.4e-45", "--permeability", "3"}, tooSmall},
    };
    for (const RefusalCase& c : cases) expectRefused(c);
}

// MATSIM runs them for one sweep with positive flows, which are no suction design.
TEST(BatchRefusals, MatOverpressureAndNegativePermeability) {
    // The sign decides, not the size: -1.4e-45 Pa is called an overpressure, whereas +1.4e-45 Pa
    // above is too small to draw any flow. With both inputs negative the pressure is reported, so
    // its check has to come first. The numbers are quoted as typed, -1e-6 and not a reformatted
    // value.
    const RefusalCase cases[] = {
        {{"mat", "--pressure", "-400"},
         "pressure -400 Pa is an overpressure: the mat model analyses a suction, a pressure above 0 Pa"},
        {{"mat", "--pressure", "-1.4e-45"},
         "pressure -1.4e-45 Pa is an overpressure: the mat model analyses a suction, a pressure above 0 Pa"},
        {{"mat", "--permeability", "-1e-6"},
         "permeability -1e-6 cm2 is negative: a soil's permeability is above 0 cm2"},
        {{"mat", "--permeability", "-1e-6", "--pressure", "-400"},
         "pressure -400 Pa is an overpressure: the mat model analyses a suction, a pressure above 0 Pa"},
    };
    for (const RefusalCase& c : cases) expectRefused(c);
}

TEST(BatchRefusals, AMissingOutputDirectoryIsReported) {
    TempDir dir;
    for (const char* model : {"pit", "mat"}) {
        // expectRefused does not fit here: it supplies a directory that exists and expects the
        // word "refused", while this message names the option and the path.
        const BatchResult result = runRadonModel({model, "--out", (dir / "no-such-dir").string()});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::string("radon-model ") + model + ": --out " +
                                  (dir / "no-such-dir").string() + ": no such directory\n");
        // The listing is of the parent directory, so it also shows that the missing directory was
        // not created on the way.
        EXPECT_TRUE(testing::namesIn(dir).empty());
    }
}

}  // namespace
}  // namespace radon
