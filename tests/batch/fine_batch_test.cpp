// The fine grid of the converged solver from the command line and from case files: the refusals,
// the physical summary, the pressure file at the run's own resolution, and --refine.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/pressure_map.h"
#include "model/fine_cases.h"
#include "model/grid_refinement.h"
#include "model/plain_number.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

FineRun fineRun(const FineBox& box) {
    return *solveFineBox(box, FineControls{});
}

TEST(FineBatch, RefusesWhatTheFineGridCannotRun) {
    TempDir dir, cases;
    const std::string out = dir.path().string();
    const std::string exactCase = (cases / "exact.json").string();
    std::ofstream(exactCase) << R"({"model": "pit", "grid": {"cell_cm": 20}})";
    const std::string badField = (cases / "bad.json").string();
    std::ofstream(badField) << R"({"model": "pit", "solver": "converged", "grid": {"cell": 20}})";
    const std::string badRefine = (cases / "refine.json").string();
    std::ofstream(badRefine)
        << R"({"model": "mat", "solver": "converged", "grid": {"cell_cm": 20, "refine": 1}})";
    const struct {
        std::vector<std::string> args;
        std::string error;
    } refused[] = {
        {{"pit", "--cell-cm", "20"},
         "radon-model pit: refused: --cell-cm: the fine grid is the converged solver's; give --solver "
         "converged "
         "(or a case's \"solver\": \"converged\")\n"},
        {{"run", exactCase},
         "radon-model run: refused: grid.cell_cm: the fine grid is the converged solver's; give --solver "
         "converged (or a case's \"solver\": \"converged\")\n"},
        {{"pit", "--solver", "converged", "--refine"},
         "radon-model pit: refused: --refine: give the cell to start from (--cell-cm, or a case's "
         "grid.cell_cm)\n"},
        {{"pit", "--solver", "converged", "--cell-cm", "60"},
         "radon-model pit: refused: --cell-cm: cell 60 cm is not finer than the pit model's own 51.5659 "
         "cm\n"},
        {{"mat", "--solver", "converged", "--cell-cm", "50"},
         "radon-model mat: refused: --cell-cm: cell 50 cm is not finer than the mat model's own 48 cm (the "
         "mat "
         "width)\n"},
        // 3,048 x 3,048 x 1,524 cells: past any machine's memory, refused before anything is held.
        {{"pit", "--solver", "converged", "--cell-cm", "0.5"}, "beyond the machine's"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", out});
        const BatchResult result = runRadonModel(args);
        EXPECT_NE(result.status, 0) << c.args[0];
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(testing::namesIn(dir).empty());
    for (const std::string& file : {badField, badRefine}) {
        const BatchResult result = runRadonModel({"run", file, "--out", out});
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.err.find("grid"), std::string::npos) << result.err;
    }
}

// The summary's flows are the model's physical ones, and the pressure file keeps the models'
// format, a line a cell of the layer under the slab, at the fine grid's resolution.
TEST(FineBatch, PitRunGivesPhysicalFlowsAndItsOwnPressureFile) {
    TempDir dir, models;
    const BatchResult run = runRadonModel({"pit", "--solver", "converged", "--cell-cm", "20", "--out",
                                           dir.path().string(), "--map", (models / "fine.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The map is drawn from the fine grid's own cells.
    const std::optional<testing::RgbPicture> map = testing::readRgbPng(models / "fine.png");
    ASSERT_TRUE(map);
    std::filesystem::remove(models / "fine.png");
    const FineRun expected = fineRun(finePitBox(defaultPitInputs(), 20));
    EXPECT_NE(run.out.find("flow out     " + plainNumber(static_cast<float>(-expected.cavityFlow_cm3s)) +
                           " cm3/s drawn into the pits"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("grid         20 cm cells (20.05 x 20.05 cm, 38 layers): 76 x 76 x 38\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("efficiency   " + fixed(expected.efficiency, 3) + " %\n"), std::string::npos);
    // About twice the models' own figure (209.2339, a tenth of the physical flow), as the models'
    // grid is far from the physics.
    EXPECT_GT(-expected.cavityFlow_cm3s, 1.8 * 2092.339);

    EXPECT_EQ(testing::namesIn(dir), std::vector<std::string>{"contour.dat"});
    ASSERT_EQ(runRadonModel({"pit", "--out", models.path().string()}).status, 0);
    const std::string fine = dir.read("contour.dat"), own = models.read("contour.dat");
    std::istringstream lines(fine);
    std::string line, first;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        if (count == 0) first = line;
        ++count;
    }
    EXPECT_EQ(count, 76u * 76u);
    // The same columns as the models' file: row and column in the same fields, then the pressure.
    const std::string ownFirst = own.substr(0, own.find('\n'));
    EXPECT_EQ(first.substr(0, 28), ownFirst.substr(0, 28));
    EXPECT_FLOAT_EQ(std::stof(first.substr(28)), expected.top_Pa[0]);
}

// The fine cells fill the box from its corner: cell 1 lies at the plot's edge, with no strip
// before it, and a pit's white outline is centred on its place, with a margin of ground before the
// slab's edge as without.
TEST(FineBatch, TheMapDrawsEachFineCellWhereItIs) {
    for (const int marginFt : {0, 2}) {
        TempDir dir, cases;
        const std::string caseFile = (cases / "case.json").string();
        // 20 ft over 20 cm cells: 30 cells of 20.32 cm; the pit at 6 and 12 ft, 9 and 18 cells in.
        std::ofstream(caseFile)
            << R"({"model": "pit", "solver": "converged", "grid": {"cell_cm": 20}, "slab": {"length_ft": 20,
                  "width_ft": 20}, "pits": [{"x_ft": 6, "y_ft": 12, "suction_pa": 400}])"
            << (marginFt > 0 ? R"(, "ground": {"margin_ft": 2})" : "") << "}";
        const std::string png = (cases / "map.png").string();
        const BatchResult run = runRadonModel({"run", caseFile, "--map", png, "--out", dir.path().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::optional<testing::RgbPicture> picture = testing::readRgbPng(png);
        ASSERT_TRUE(picture);
        const int margin = marginFt * 3 / 2;  // 2 ft is 3 cells of 20.32 cm
        PressureMapData cells;
        cells.rows = cells.columns = 30 + 2 * margin;
        cells.edgeCells = 0;
        const PressureMapLayout layout = pressureMapLayout(cells);
        const int s = layout.cellPixels;
        // Cell 1 of row 1 at the plot's corner, in its pressure's colour (the box's corner, whose
        // pressure is the pressure file's first).
        std::vector<float> pressures;
        std::istringstream lines(dir.read("contour.dat"));
        for (std::string line; std::getline(lines, line);) pressures.push_back(std::stof(line.substr(28)));
        ASSERT_EQ(pressures.size(), static_cast<std::size_t>(cells.rows * cells.columns));
        cells.pressure = pressures;
        const Rgb corner = picture->at(layout.plotLeft + s / 2, layout.plotBottom() - s / 2);
        const Rgb expected = pressureColour(pressures[0], pressureScaleEnd(cells));
        EXPECT_EQ(corner.red, expected.red) << marginFt;
        EXPECT_EQ(corner.green, expected.green) << marginFt;
        EXPECT_EQ(corner.blue, expected.blue) << marginFt;
        // The axes read from the slab's edge: the 0 ft ticks stand at it, past the margin.
        const Rgb tickX = picture->at(layout.plotLeft + margin * s, layout.plotBottom() + 3);
        const Rgb tickY = picture->at(layout.plotLeft - 4, layout.plotBottom() - margin * s);
        EXPECT_EQ(tickX.red + tickX.green + tickX.blue, 0) << marginFt;
        EXPECT_EQ(tickY.red + tickY.green + tickY.blue, 0) << marginFt;
        // The white outline along the row through the pit's place: its middle is the pit's.
        const double pitX = layout.plotLeft + (margin + 9) * s,
                     pitY = layout.plotBottom() - (margin + 18) * s;
        std::vector<int> white;
        for (int x = layout.plotLeft; x < layout.plotLeft + layout.plotWidth; ++x) {
            const Rgb p = picture->at(x, static_cast<int>(pitY));
            if (p.red == 255 && p.green == 255 && p.blue == 255) white.push_back(x);
        }
        ASSERT_GE(white.size(), 2u) << marginFt;
        EXPECT_NEAR((white.front() + white.back()) / 2.0, pitX, 1.0) << marginFt;
        std::vector<int> whiteUp;
        for (int y = layout.plotTop; y < layout.plotBottom(); ++y) {
            const Rgb p = picture->at(static_cast<int>(pitX), y);
            if (p.red == 255 && p.green == 255 && p.blue == 255) whiteUp.push_back(y);
        }
        ASSERT_GE(whiteUp.size(), 2u) << marginFt;
        EXPECT_NEAR((whiteUp.front() + whiteUp.back()) / 2.0, pitY, 1.0) << marginFt;
    }
}

// --refine on the command line and as a case field: three grids, each as a run of its own would
// give, and the flow and efficiency extrapolated with the grid's share beside them.
TEST(FineBatch, RefineExtrapolatesToAZeroCellWithTheGridsShare) {
    TempDir dir, cases;
    const std::vector<std::string> options = {"--length", "20", "--width", "20", "--mat", "axial,8,10"};
    std::vector<std::string> args = {"mat",      "--solver", "converged", "--cell-cm",        "24",
                                     "--refine", "--json",   "--out",     dir.path().string()};
    args.insert(args.end(), options.begin(), options.end());
    const BatchResult run = runRadonModel(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    const nlohmann::json& grids = json.at("refined").at("grids");
    ASSERT_EQ(grids.size(), 3u);
    MatInputs inputs = defaultMatInputs();
    inputs.slabLength = inputs.slabWidth = 20;
    inputs.matLength[0] = 8, inputs.matDistance[0] = 10;
    std::vector<double> flows;
    for (std::size_t i = 0; i < 3; ++i) {
        const double cell = 24.0 / (1 << i);
        EXPECT_DOUBLE_EQ(grids[i].at("cell_cm").get<double>(), cell);
        flows.push_back(fineRun(fineMatBox(inputs, cell)).cavityFlow_cm3s);
        EXPECT_DOUBLE_EQ(grids[i].at("flow_out_cm3s").get<double>(), flows.back());
    }
    const Refined refined = refineToZeroCell(flows);
    const nlohmann::json& flow = json.at("refined").at("flow_out_cm3s");
    EXPECT_DOUBLE_EQ(flow.at("extrapolated").get<double>(), refined.value);
    EXPECT_DOUBLE_EQ(flow.at("gridSharePercent").get<double>(), 100 * refined.gridShare);
    EXPECT_GT(flow.at("gridSharePercent").get<double>(), 0);
    EXPECT_TRUE(json.at("refined").contains("efficiency"));
    // The pressure file is the finest grid's.
    const std::string pressures = dir.read("PRES.DAT");
    EXPECT_EQ(std::count(pressures.begin(), pressures.end(), '\n'), 102 * 102);

    const std::string caseFile = (cases / "mat.json").string();
    std::ofstream(caseFile)
        << R"({"model": "mat", "solver": "converged", "grid": {"cell_cm": 24, "refine": true},
        "slab": {"length_ft": 20, "width_ft": 20},
        "mats": [{"orientation": "axial", "length_ft": 8, "distance_ft": 10}]})";
    const BatchResult fromCase = runRadonModel({"run", caseFile, "--out", dir.path().string()});
    ASSERT_EQ(fromCase.status, 0) << fromCase.err;
    EXPECT_NE(fromCase.out.find("refined on 3 grids:\n"), std::string::npos) << fromCase.out;
    EXPECT_NE(fromCase.out.find("flow out     " + fixed(-refined.value, 1) + " cm3/s drawn"),
              std::string::npos)
        << fromCase.out;
    EXPECT_NE(fromCase.out.find("% from the grid (at a zero cell, order "), std::string::npos);
}

// A study's base case passes its grid on to every case, and the table names the solver.
TEST(FineBatch, AStudysBaseGivesItsGridToEveryCase) {
    TempDir dir;
    const std::string study = (dir / "grid-study.json").string();
    std::ofstream(study) << R"({"base": {"model": "pit", "solver": "converged", "grid": {"cell_cm": 25}},
        "cases": [{"pit_radius_cm": 40}]})";
    const BatchResult run = runRadonModel({"study", study, "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    PitInputs inputs = defaultPitInputs();
    inputs.pitRadius = 40;
    const FineBox box = finePitBox(inputs, 25);
    const std::string cells = std::to_string(static_cast<long long>(fineCellsOf(box).cells()));
    EXPECT_NE(dir.read("study.csv").find("\n1,40,done,converged," + cells + ",,"), std::string::npos)
        << dir.read("study.csv");
}

TEST(FineBatch, TheCellAndRefineAreOptionsOfTheRunCommands) {
    const ParsedCommandLine parsed =
        parseBatchArguments({"run", "case.json", "--cell-cm", "7.5", "--refine"});
    ASSERT_NE(parsed.command, BatchCommand::UsageError) << parsed.error;
    ASSERT_TRUE(parsed.request.cellCm);
    EXPECT_DOUBLE_EQ(parsed.request.cellCm->exact, 7.5);
    EXPECT_TRUE(parsed.request.refine);
    EXPECT_EQ(parseBatchArguments({"pit", "--cell-cm", "fine"}).error, "--cell-cm: 'fine' is not a number");
    EXPECT_EQ(parseBatchArguments({"study", "s.json", "--refine"}).command, BatchCommand::UsageError);
}

}  // namespace
}  // namespace radon
