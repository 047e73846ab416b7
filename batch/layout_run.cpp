/*
 * Turns a case into a picture of its plan without running the model. runLayoutCommand reads the
 * case into a request and hands it to drawLayout, which has layoutPlanOf fill a LayoutPlan through
 * pitPlan or matPlan, adds the holes of a field test when one is given, renders the plan and
 * writes the PNG. A step that fails returns false, or no value, with the reason in problem, which
 * travels up to the one message the command prints.
 */
#include "batch/layout_run.h"

#include <cstdio>
#include <filesystem>

#include "batch/batch_run.h"
#include "batch/case_file.h"
#include "batch/mat_batch.h"
#include "batch/pit_batch.h"
#include "batch/test_file.h"
#include "model/mat_grid.h"
#include "model/pit_grid.h"
#include "model/units.h"
#include "picture/picture_png.h"

namespace radon {

namespace {

std::string shortText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The model's cells from first to last (1-based, whole numbers) as feet from the slab edge: cell c
// covers c to c + 1 cell sizes, as the map draws it.
double cellFt(double cell, float cellSizeCm) {
    // With cells of 15.24 cm, cell 4 starts at 60.96 cm, or 2 ft. A cell's far edge is asked for
    // as the start of the next one.
    return cell * cellSizeCm / kCmPerFootExact;
}

std::string pipeText(const std::string& name, const PipeRun& pipe) {
    std::string text =
        name + ": " + shortText(pipe.lengthFt) + " ft of " + shortText(pipe.insideDiameterIn) + " in. bore";
    const auto elbows = [](int count, const char* angle) {
        return ", " + std::to_string(count) + (count == 1 ? " elbow of " : " elbows of ") + angle;
    };
    // Parts that are zero are left out, so a plain pipe reads "pipe of pit 1: 20 ft of 4 in.
    // bore".
    if (pipe.elbows90 != 0) text += elbows(pipe.elbows90, "90");
    if (pipe.elbows45 != 0) text += elbows(pipe.elbows45, "45");
    if (pipe.otherLossCoefficient != 0) text += ", other K " + shortText(pipe.otherLossCoefficient);
    return text;
}

void addPipes(const BatchRequest& request, LayoutPlan& plan) {
    if (!request.pipes) {
        plan.key.push_back("pipes: none in the case");
        return;
    }
    const PipeNetwork& pipes = *request.pipes;
    if (pipes.riser.lengthFt != 0 || pipes.riser.elbows90 != 0 || pipes.riser.elbows45 != 0)
        plan.key.push_back(pipeText("riser to the fan", pipes.riser));
    // In the pit model branch i is named after pit i + 1; with mats the branches share one name.
    for (std::size_t i = 0; i < pipes.branches.size(); ++i)
        plan.key.push_back(pipeText(request.model == BatchModel::Pit ? "pipe of pit " + std::to_string(i + 1)
                                                                     : std::string("pipe of the mats"),
                                    pipes.branches[i]));
}

bool pitPlan(const BatchRequest& request, LayoutPlan& plan, std::string& problem) {
    PitInputs inputs;
    // The options go over the loaded inputs before the grid is set up, so that the grid is
    // computed from the settled values.
    if (!loadPitInputs(request, inputs, problem) || !applyPitOptions(request, inputs, problem)) return false;
    const PitGrid grid = setUpPitGrid(inputs);
    // The one refusal that stops the plan, as cells without a size cannot be drawn; with any other
    // the plan is still made.
    if (grid.refusal == PitRefusal::NoCellSize) {
        problem = "a pit radius of 0 gives cells of no size";
        return false;
    }
    plan.lengthFt = inputs.slabLength;
    plan.widthFt = inputs.slabWidth;
    for (int i = 0; i < grid.activePoints; ++i) {
        PlanPit pit;
        pit.xFt = inputs.suctionX[i];
        pit.yFt = inputs.suctionY[i];
        pit.radiusCm = inputs.pitRadius;
        pit.label = "pit " + std::to_string(i + 1) + ", " + shortText(inputs.appliedPressure[i]) + " Pa";
        // Columns run along x and rows along y; the + 1 gives the far edge, as the pit holds a
        // single cell.
        const int column = grid.suctionColumn[i], row = grid.suctionRow[i];
        pit.cell = {cellFt(column, grid.cellSize), cellFt(row, grid.cellSize),
                    cellFt(column + 1, grid.cellSize), cellFt(row + 1, grid.cellSize)};
        plan.pits.push_back(pit);
    }
    plan.key.push_back("pits: radius " + shortText(inputs.pitRadius) +
                       " cm; grey square: the model's cell of " + shortText(grid.cellSize) +
                       " cm held at the suction");
    return true;
}

bool matPlan(const BatchRequest& request, LayoutPlan& plan, std::string& problem) {
    MatInputs inputs;
    if (!loadMatInputs(request, inputs, problem)) return false;
    applyMatOptions(request, inputs);
    plan.lengthFt = inputs.slabLength;
    plan.widthFt = inputs.slabWidth;
    const MatGrid grid = matGridOf(inputs);
    // Any count other than 1 is drawn as two mats.
    const int mats = inputs.matCount == 1 ? 1 : 2;
    for (int m = 1; m <= mats; ++m) {
        const MatCells cells = placeMat(inputs, m, grid.cellSize);
        PlanMat mat;
        // The first and last cells both belong to the mat: cells 5 to 7 reach from 5 to 8 cell
        // sizes. k runs along the length, j across the width.
        mat.cells = {cellFt(cells.kFirst, grid.cellSize), cellFt(cells.jFirst, grid.cellSize),
                     cellFt(cells.kLast + 1, grid.cellSize), cellFt(cells.jLast + 1, grid.cellSize)};
        mat.label = "mat " + std::to_string(m) + ", " + shortText(inputs.pressure) + " Pa";
        plan.mats.push_back(mat);
    }
    plan.key.push_back("mats: " + shortText(inputs.matWidth) + " cm wide, drawn over the model's cells");
    return true;
}

}  // namespace

bool layoutPlanOf(const BatchRequest& request, LayoutPlan& plan, std::string& problem) {
    // Clears what the caller's plan held, since the steps below append to it. After a false return
    // it may be partly filled.
    plan = LayoutPlan{};
    plan.title = "Plan of " + (request.caseName ? *request.caseName : std::string("the run")) + ", to scale";
    if (!(request.model == BatchModel::Pit ? pitPlan(request, plan, problem)
                                           : matPlan(request, plan, problem)))
        return false;
    addPipes(request, plan);
    return true;
}

bool drawLayout(const BatchRequest& request, const std::optional<std::string>& testFile,
                const std::string& file, std::string& problem) {
    LayoutPlan plan;
    if (!layoutPlanOf(request, plan, problem)) return false;
    if (testFile) {
        FieldTest test;
        // Read before the picture is written, so a test file that cannot be read leaves the
        // picture file untouched.
        if (!readFieldTest(*testFile, test, problem)) return false;
        plan.holes.push_back({test.xFt, test.yFt, test.pointName.empty() ? "test point" : test.pointName});
        for (const TestHole& hole : test.holes) plan.holes.push_back({hole.xFt, hole.yFt, hole.name});
        plan.key.push_back("blue dots: the test point and holes of " +
                           std::filesystem::path(*testFile).filename().string());
    }
    const PngWrite written = writeRgbPng(renderLayout(plan), file);
    if (!written.written()) problem = file + ": " + written.problem;
    return written.written();
}

int runLayoutCommand(const std::string& caseFile, const BatchRequest& options,
                     const std::optional<std::string>& testFile, std::ostream& out, std::ostream& err) {
    std::string problem;
    const std::optional<CaseJson> json = readJsonFile(caseFile, problem);
    // Starts as a copy of the options; caseToRequest then brings in the case.
    BatchRequest request = options;
    // When the case file could not be read, problem already holds the reason and both ifs are
    // passed over.
    if (json && !caseToRequest(*json, request, problem)) problem = caseFile + ": " + problem;
    if (json && problem.empty()) {
        request.caseName = std::filesystem::path(caseFile).filename().string();
        // The caller must have set options.mapFile, which is dereferenced here.
        if (drawLayout(request, testFile, *options.mapFile, problem)) {
            out << "layout       " << *options.mapFile << "\n";
            return kExitDone;
        }
    }
    err << "radon-model layout: " << problem << "\n";
    return kExitRefused;
}

}  // namespace radon
