// Cases that describe the building: read, refused off the fine grid, written back, varied by a
// study, the sources of the air in the summary, and the thin layer's cells against the grid error.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/case_file.h"
#include "batch/pressure_map.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

// A 20 x 20 ft slab with the default pit in its middle, on 20 cm cells.
const char* const kSmallSlab = R"("model": "pit", "solver": "converged", "grid": {"cell_cm": 20},
    "slab": {"length_ft": 20, "width_ft": 20}, "pits": [{"x_ft": 10, "y_ft": 10, "suction_pa": 400}])";

// The argument is spliced in after the slab's own members, so it is a list of JSON members without
// outer braces or a leading comma. An empty one gives the slab alone, with no dangling comma to
// break the parse.
std::string caseText(const std::string& building) {
    return std::string("{") + kSmallSlab + (building.empty() ? "" : ", " + building) + "}";
}

// The stream is a temporary that dies at the end of its statement, so the text is flushed and the
// file closed before the path reaches a run that reads it. Writing the same name again replaces
// the old text, which the loops below rely on.
std::string written(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path) << text;
    return path;
}

// Works only on a run given --json. The parse throws on anything else, so the callers assert the
// run's status first and a failed run shows its error text instead of an exception.
nlohmann::json summaryJson(const BatchResult& run) {
    return nlohmann::json::parse(run.out);
}

// Each case pairs a building with the whole error text expected, final newline included. The first
// three give no cell size and are turned away for that. The others start from the small slab on
// its 20 cm cells, so that only the field under test is at fault: the 20 x 8 ft footprint, for
// example, leaves out the pit at y = 10 ft.
TEST(BuildingBatch, TheBuildingNeedsTheFineGridAndNamesItsField) {
    TempDir cases, out;
    const struct {
        // Where the message names the case file, CASE holds its place, because the temporary path
        // is known only when the test runs.
        std::string text, error;
    } refused[] = {
        {R"({"model": "pit", "leaks": {"perimeter_gap_mm": 1}})",
         "radon-model run: refused: leaks: the exact solver keeps the models' uniform soil under a sealed "
         "rectangle; the building is described on the converged solver's fine grid (\"solver\": "
         "\"converged\" "
         "with grid.cell_cm)\n"},
        {R"({"model": "mat", "solver": "converged", "soil": {"layers": [{"thickness_cm": 10, "permeability_cm2": 1e-5}]}})",
         "radon-model run: refused: soil.layers: the building is described on the fine grid, not the models' "
         "own; give its cell (grid.cell_cm, or --cell-cm)\n"},
        {R"({"model": "pit", "solver": "converged", "slab": {"thickness_cm": 12}})",
         "radon-model run: refused: slab.thickness_cm: the building is described on the fine grid, not the "
         "models' own; give its cell (grid.cell_cm, or --cell-cm)\n"},
        {caseText(R"("ground": {"margn_ft": 10})"),
         "radon-model run: CASE: ground.margn_ft: unknown field (did you mean margin_ft?)\n"},
        {caseText(R"("ground": {"bottom": "shut"})"),
         "radon-model run: CASE: ground.bottom: \"shut\" is neither \"open\" nor \"closed\"\n"},
        {caseText(R"("leaks": {"openings": [{"x_ft": 5, "y_ft": 5}]})"),
         "radon-model run: CASE: leaks.openings[0]: give either leakage_area_cm2 or "
         "conductance_lps_per_pa\n"},
        {caseText(R"("soil": {"layers": [{"thickness_cm": 10}]})"),
         "radon-model run: CASE: soil.layers[0].permeability_cm2: missing\n"},
        {caseText(R"("footprint": [{"x_ft": 0, "y_ft": 0}, {"x_ft": 20, "y_ft": 0}, {"x_ft": 20, "y_ft": 8},
                      {"x_ft": 0, "y_ft": 8}])"),
         "radon-model run: refused: grid.cell_cm: pits[0]: not within the footprint\n"},
        {caseText(R"("ground": {"margin_ft": -1})"),
         "radon-model run: refused: grid.cell_cm: ground.margin_ft: give 0 to 1000 ft\n"},
        {caseText(R"("ground": {"margin_ft": 1e12})"),
         "radon-model run: refused: grid.cell_cm: ground.margin_ft: give 0 to 1000 ft\n"},
        {caseText(R"("ground": {"depth_ft": 1e30})"),
         "radon-model run: refused: grid.cell_cm: ground.depth_ft: give a depth above 0, up to 1000 ft\n"},
    };
    // All cases share one output directory, so a file left behind by one refusal also fails the
    // cases after it.
    for (const auto& c : refused) {
        const std::string path = written(cases, "case.json", c.text);
        const BatchResult run = runRadonModel({"run", path, "--out", out.path().string()});
        std::string error = c.error;
        // Only the first CASE is replaced, and the 4 is its length. Messages that begin with
        // "refused:" hold no such word and are compared as they stand.
        if (const std::size_t at = error.find("CASE"); at != std::string::npos) error.replace(at, 4, path);
        EXPECT_NE(run.status, 0) << c.text;
        EXPECT_EQ(run.err, error) << c.text;
        // A refusal has to come before any output is opened: a failing status with a file already
        // written would not pass.
        EXPECT_TRUE(testing::namesIn(out).empty()) << c.text;
    }
}

// Margin 0, no layers, no leaks, no footing: the models' box exactly, bit for bit.
TEST(BuildingBatch, ABuildingOfNothingIsTodaysFineGrid) {
    TempDir cases, plain, described;
    const BatchResult a = runRadonModel(
        {"run", written(cases, "a.json", caseText("")), "--json", "--out", plain.path().string()});
    // The zeros are written out rather than left off, so this case does describe a building and
    // takes that path, yet adds nothing to the box.
    const BatchResult b = runRadonModel(
        {"run", written(cases, "b.json", caseText(R"("ground": {"margin_ft": 0, "footing_depth_cm": 0},
                                                    "room_pressure_pa": 0, "leaks": {"perimeter_gap_mm": 0})")),
         "--json", "--out", described.path().string()});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(plain.read("contour.dat"), described.read("contour.dat"));
    const nlohmann::json ja = summaryJson(a), jb = summaryJson(b);
    // These are compared with no tolerance. Even the iteration count has to agree, which shows
    // that the solver took the same steps and did not merely land on a similar answer.
    for (const char* field :
         {"flow_in_cm3s", "flow_out_cm3s", "efficiency", "iterations", "relativeResidual"})
        EXPECT_EQ(ja.at(field), jb.at(field)) << field;
    // The sources appear only for a case that describes its building; the plain case's summary
    // stays without them.
    EXPECT_FALSE(ja.contains("sources"));
    ASSERT_TRUE(jb.contains("sources"));
    EXPECT_EQ(jb["sources"]["perimeter_gap"]["flow_cm3s"], 0);
    // With no margin and no gap, the bottom and the sides must supply the whole inflow. Sources
    // are counted positive while flow_in is negative, hence the minus sign. The small tolerance
    // leaves room for rounding in the sum.
    EXPECT_NEAR((jb["sources"]["bottom"]["flow_cm3s"].get<double>() +
                 jb["sources"]["sides"]["flow_cm3s"].get<double>()) /
                    -ja["flow_in_cm3s"].get<double>(),
                1, 1e-12);
}

// The case has one of every kind of source, so that each must show a flow above zero. It is run
// twice, once for the printed labels and once for the figures in JSON.
TEST(BuildingBatch, TheSummaryGivesWhereTheAirComesFrom) {
    TempDir cases, out;
    const std::string path = written(
        cases, "case.json",
        caseText(
            R"("soil": {"permeability_cm2": 1e-8, "layers": [{"thickness_cm": 10, "permeability_cm2": 1e-5}]},
                   "ground": {"margin_ft": 5}, "room_pressure_pa": -2,
                   "leaks": {"perimeter_gap_mm": 1, "walls": [0, 1],
                             "cracks": [{"x0_ft": 2, "y0_ft": 15, "x1_ft": 18, "y1_ft": 15, "width_mm": 0.5}],
                             "openings": [{"x_ft": 3, "y_ft": 3, "leakage_area_cm2": 5}]})"));
    const BatchResult text = runRadonModel({"run", path, "--out", out.path().string()});
    ASSERT_EQ(text.status, 0) << text.err;
    // The labels are matched with their exact spacing, but only up to the figure, so a change in
    // the flow does not break this part.
    for (const char* line :
         {"air from     the ground's surface beyond the slab: ", "             the bottom: ",
          "             the open sides: ", "             room air through the perimeter gap: ",
          "             room air through the cracks: ", "             room air through the openings: ",
          "             room air in all: "})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
    const BatchResult json = runRadonModel({"run", path, "--json", "--out", out.path().string()});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json s = summaryJson(json);
    double in = 0, room = 0;
    for (const char* source : {"ground_surface", "bottom", "sides", "perimeter_gap", "cracks", "openings"}) {
        const nlohmann::json& each = s["sources"][source];
        EXPECT_GT(each["flow_cm3s"].get<double>(), 0) << source;
        EXPECT_NEAR(each["flow_lps"].get<double>(), each["flow_cm3s"].get<double>() / 1000, 1e-12) << source;
        in += each["flow_cm3s"].get<double>();
        // The underscore picks out ground_surface and perimeter_gap, and cracks and openings are
        // named outright; bottom and sides fall through. The ground's surface then adds 0, so room
        // ends as gap plus cracks plus openings, the sum that room_air must equal.
        if (std::string(source).find('_') != std::string::npos || std::string(source) == "cracks" ||
            std::string(source) == "openings")
            room += std::string(source) == "ground_surface" ? 0 : each["flow_cm3s"].get<double>();
    }
    EXPECT_NEAR(s["sources"]["room_air"]["flow_cm3s"].get<double>(), room, 1e-9 * room);
    // What comes in is what the pit draws, to the solver's residual.
    EXPECT_NEAR(in / -s["flow_out_cm3s"].get<double>(), 1, 1e-6);
    // The share is a percentage of the flow drawn, not of the room's air or of the sources' sum.
    // The flow out is negative in the summary, so it is negated here too.
    const double share = s["sources"]["room_air"]["share_of_drawn_percent"].get<double>();
    EXPECT_NEAR(share, 100 * room / -s["flow_out_cm3s"].get<double>(), 1e-9);
}

TEST(BuildingBatch, SaveCaseWritesTheBuildingBack) {
    TempDir cases, out, again;
    // The slab is given here in full, and caseText is not used, because kSmallSlab already has a
    // slab member and the key would then stand twice in the object.
    const std::string building =
        R"("soil": {"permeability_cm2": 1e-8, "layers": [{"thickness_cm": 10, "permeability_cm2": 1e-5, "horizontal_to_vertical": 2}]},
           "slab": {"length_ft": 20, "width_ft": 20, "thickness_cm": 12},
           "ground": {"margin_ft": 3, "bottom": "closed", "depth_ft": 6},
           "footings": [{"x0_ft": 10, "y0_ft": 0, "x1_ft": 10, "y1_ft": 8, "depth_cm": 30}],
           "leaks": {"perimeter_gap_mm": 0.8}, "room_pressure_pa": -1.5)";
    const std::string saved = (cases / "saved.json").string();
    const std::string text = R"({"model": "pit", "solver": "converged", "grid": {"cell_cm": 20},
        "pits": [{"x_ft": 10, "y_ft": 10, "suction_pa": 400}], )" +
                             building + "}";
    const BatchResult first = runRadonModel(
        {"run", written(cases, "case.json", text), "--save-case", saved, "--out", out.path().string()});
    ASSERT_EQ(first.status, 0) << first.err;
    std::string problem;
    const std::optional<CaseJson> json = readJsonFile(saved, problem);
    ASSERT_TRUE(json) << problem;
    // A sample of the fields, one from each of several depths. The second run below covers the
    // rest, since a lost field that matters would change its results.
    EXPECT_EQ((*json)["slab"]["thickness_cm"], 12);
    EXPECT_EQ((*json)["soil"]["layers"][0]["horizontal_to_vertical"], 2);
    EXPECT_EQ((*json)["ground"]["bottom"], "closed");
    EXPECT_EQ((*json)["room_pressure_pa"], -1.5);
    // This run sees only the saved file. Its printed text can equal the first run's only while the
    // summary names neither the case file nor the output directory, as both differ between the two
    // runs.
    const BatchResult second = runRadonModel({"run", saved, "--out", again.path().string()});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(out.read("contour.dat"), again.read("contour.dat"));
}

// The places a fit or a study sets: each changes the run.
TEST(BuildingBatch, AStudyVariesTheBuildingsInputs) {
    TempDir dir;
    // The study has six cases over one base. The empty first one is the base itself, against which
    // the other rows are compared.
    const std::string study = written(
        dir, "building-study.json",
        std::string(R"({"base": )") +
            caseText(
                R"("soil": {"permeability_cm2": 1e-8, "layers": [{"thickness_cm": 10, "permeability_cm2": 1e-5}]},
                        "leaks": {"perimeter_gap_mm": 1})") +
            R"(, "cases": [{}, {"soil.layers[0].permeability_cm2": 1e-6}, {"leaks.perimeter_gap_mm": 0.5},
                           {"ground.margin_ft": 4}, {"room_pressure_pa": -3}, {"ground.footing_depth_cm": 40}]})");
    const BatchResult run = runRadonModel({"study", study, "--out", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string table = dir.read("study.csv");
    std::vector<std::string> rows;
    // Starts at the newline that ends the header, so the header is not taken as a row. For
    // "h\na\nb\n" it takes "a" between positions 1 and 3, then "b" between 3 and 5, and stops
    // because nothing follows the last newline.
    for (std::size_t at = table.find('\n'); at != std::string::npos && at + 1 < table.size();) {
        const std::size_t end = table.find('\n', at + 1);
        rows.push_back(table.substr(at + 1, end - at - 1));
        at = end;
    }
    ASSERT_EQ(rows.size(), 6u) << table;
    for (const std::string& row : rows) EXPECT_NE(row.find(",done,"), std::string::npos) << row;
    // Each row past the first holds a figure the first does not: the study reached the input.
    const std::string header = table.substr(0, table.find('\n'));
    // The column's number is the count of commas before its name: a header "a,b,flow_out" gives 2.
    const std::size_t flowColumn = [&] {
        std::size_t column = 0;
        for (std::size_t at = 0; at < header.find("flow_out"); ++at) column += header[at] == ',';
        return column;
    }();
    // Steps past one comma for each column skipped, then takes the text up to the next comma, or
    // to the row's end for the last column. The row must have that many commas, and each one
    // counts as a separator.
    const auto field = [](const std::string& row, std::size_t column) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < column; ++i) at = row.find(',', at) + 1;
        return row.substr(at, row.find(',', at) - at);
    };
    ASSERT_NE(header.find("flow_out"), std::string::npos) << header;
    // Rows 1 to 3 change the layer's permeability, the gap and the margin, and row 5 below the
    // footing's depth. Row 4, the room's pressure, is checked only for having run.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NE(field(rows[i], flowColumn), field(rows[0], flowColumn)) << rows[i];
    EXPECT_NE(field(rows[5], flowColumn), field(rows[0], flowColumn)) << rows[5];
}

// The map draws the footprint's walls and greys the cells outside the model; its pressures are
// the room's, so that the -4 Pa line is relative to the room.
TEST(BuildingBatch, TheMapDrawsTheBuilding) {
    TempDir cases, out;
    const std::string map = (out / "map.png").string();
    const BatchResult run = runRadonModel(
        {"run",
         written(
             cases, "case.json",
             caseText(R"("ground": {"margin_ft": 2, "beyond_footprint": "outside"}, "room_pressure_pa": -2,
                    "footprint": [{"x_ft": 0, "y_ft": 0}, {"x_ft": 20, "y_ft": 0}, {"x_ft": 20, "y_ft": 14},
                                  {"x_ft": 14, "y_ft": 14}, {"x_ft": 14, "y_ft": 20}, {"x_ft": 0, "y_ft": 20}])")),
         "--map", map, "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<testing::RgbPicture> picture = testing::readRgbPng(map);
    ASSERT_TRUE(picture);
    // 20 ft over 20 cm cells: 30 cells of 20.32 cm, and 3 of the margin on each side.
    const int rows = 36, columns = 36;
    // The layout is worked out from the counts of cells alone, so no pressures are filled in. The
    // counts must match the map's own, or the pixels sampled below fall in the wrong places.
    PressureMapData cells;
    cells.rows = rows;
    cells.columns = columns;
    cells.edgeCells = 0;  // the fine cells fill the box from its corner
    const PressureMapLayout layout = pressureMapLayout(cells);
    const int s = layout.cellPixels;
    // Both helpers take a distance in cells from the model's corner, margin included: a whole
    // number is an edge between cells, a half is a cell's centre. The picture's rows run downwards
    // and y runs upwards, so pixelY measures from the bottom of the plot.
    const auto pixelX = [&](double cells) { return static_cast<int>(layout.plotLeft + cells * s); };
    const auto pixelY = [&](double cells) { return static_cast<int>(layout.plotTop + rows * s - cells * s); };
    // The wall along y = 0 (the margin's 3 cells up), halfway along.
    const Rgb wall = picture->at(pixelX(18), pixelY(3));
    EXPECT_EQ(wall.red + wall.green + wall.blue, 0);
    // The cut-out's cells, the corner of the slab's rectangle: outside the model.
    const Rgb outside = picture->at(pixelX(3 + 28.5), pixelY(3 + 28.5));
    // A cell is 2/3 ft wide, so 28.5 cells is 19 ft along both axes, inside the corner cut out
    // beyond 14 ft.
    EXPECT_EQ(outside.red, 224);
    EXPECT_EQ(outside.green, 224);
    // The margin's ground is at the outdoors' 0 Pa, +2 Pa relative to the room: the scale's pale end.
    const Rgb ground = picture->at(pixelX(1.5), pixelY(18));
    EXPECT_GT(ground.red + ground.green + ground.blue, 600)
        << int(ground.red) << "," << int(ground.green) << "," << int(ground.blue);
}

// A 10 cm aggregate layer: --refine from 20 cm cells halves its cells with the rest (1, 2, 4); on
// the finest grid, twice its cells again moves the flow by less than the grid error stated.
TEST(BuildingBatch, AThinLayersCellsMoveTheFlowLessThanTheGridError) {
    TempDir cases, out;
    // Gives the small slab with a chosen cell size and a chosen number of cells through the
    // layer's thickness.
    const auto withCells = [&](const char* cell, int cells) {
        std::string text = caseText(
            R"("soil": {"permeability_cm2": 1e-8, "layers": [{"thickness_cm": 10, "permeability_cm2": 1e-6, "cells": )" +
            std::to_string(cells) + "}]}, \"leaks\": {\"perimeter_gap_mm\": 0.5}");
        // The 13 is the length of the text "cell_cm": 20 with its quotes. The search depends on
        // kSmallSlab spelling it exactly so; if it is not found, the replace throws.
        text.replace(text.find("\"cell_cm\": 20"), 13, std::string("\"cell_cm\": ") + cell);
        return text;
    };
    const BatchResult refined = runRadonModel({"run", written(cases, "r.json", withCells("20", 1)),
                                               "--refine", "--json", "--out", out.path().string()});
    ASSERT_EQ(refined.status, 0) << refined.err;
    const nlohmann::json r = summaryJson(refined);
    const double share = r["refined"]["flow_out_cm3s"]["gridSharePercent"].get<double>() / 100;
    // The grids are listed from coarse to fine, 20, 10 and 5 cm, so index 2 is the finest.
    const double finest = r["refined"]["grids"][2]["flow_out_cm3s"].get<double>();
    double flows[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const BatchResult run =
            runRadonModel({"run", written(cases, "c.json", withCells("5", i == 0 ? 4 : 8)), "--json", "--out",
                           out.path().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        flows[i] = summaryJson(run)["flow_out_cm3s"].get<double>();
    }
    // The finest grid of the refinement is the 5 cm grid with the layer in 4 cells.
    EXPECT_EQ(flows[0], finest);
    // Guards the next check: if the layer's cells setting never reached the grid, the two flows
    // would be equal and the comparison with the grid error would pass without testing anything.
    EXPECT_NE(flows[0], flows[1]);
    // The change is relative, so the sign of the flow cancels: -100 against -100.5 gives 0.005.
    // The share was divided by 100 above to be a fraction as well.
    EXPECT_LT(std::fabs(flows[1] / flows[0] - 1), share) << flows[0] << " " << flows[1] << " share " << share;
}

}  // namespace
}  // namespace radon
