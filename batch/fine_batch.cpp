#include "batch/fine_batch.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_finish.h"
#include "batch/batch_messages.h"
#include "batch/memory_limit.h"
#include "batch/progress_line.h"
#include "batch/run_output.h"
#include "batch/run_size.h"
#include "model/fine_cases.h"
#include "model/fine_grid.h"
#include "model/grid_refinement.h"
#include "model/units.h"
#include "records/data_files.h"
#include "records/separator.h"

namespace radon {

namespace {

// What the fine grid needs of a model's case.
struct FineCase {
    BatchModel model = BatchModel::Pit;
    std::string problem;  // why the fine grid cannot hold it at the asked cell, or ""
    std::function<FineBox(double cell_cm)> boxOf;
    std::string pressureFile;
    std::string mapTitle;
    bool building = false;  // the case describes the building around the slab
};

// The physical memory of the machine, bytes (0 when it cannot be told).
std::string gigabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    return text;
}

std::string cellText(double cell) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g cm", cell);
    return text;
}

// The layer under the slab in the models' format: row, column and pressure (Pa), a line a cell.
bool writePressureFile(DataFiles& files, const std::string& name, const FineRun& run) {
    if (!files.openForWriting(1, name)) return false;
    const FineCells& c = run.cells;
    for (int w = 0; w < c.ny; ++w)
        for (int l = 0; l < c.nx; ++l) {
            const float p = run.top_Pa[static_cast<std::size_t>(l) +
                                       static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(w)];
            if (!files.writeItems(
                    1, {numberItem(static_cast<float>(w + 1)), numberItem(static_cast<float>(l + 1)),
                        numberItem(p, Separator::LineEnd)})) {
                files.abandonFile(1);
                return false;
            }
        }
    return files.closeFile(1);
}

// The cells (1-based) that an extent in cm covers along an axis of cells of `size`.
std::pair<int, int> cellsCovering(double from, double to, double size, int count) {
    const int first = std::clamp(static_cast<int>(std::floor(from / size)), 0, count - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(to / size)) - 1, first, count - 1);
    return {first + 1, last + 1};
}

// The building on the map, in cells from the corner of the box: the outline and the gaps on the
// faces between cells, as the grid holds them.
BuildingMarks buildingMarksOf(const FineBox& box, const FineRun& run) {
    BuildingMarks marks;
    const FineBuilding& b = box.building;
    const FineCells& c = run.cells;
    const auto cx = [&](double x) { return c.marginX + x / c.dx; };
    const auto cy = [&](double y) { return c.marginY + y / c.dy; };
    const auto face = [](double cells) { return std::round(cells); };
    std::vector<double> xs = b.footprintX, ys = b.footprintY;
    if (xs.empty()) xs = {0, box.length_cm, box.length_cm, 0}, ys = {0, 0, box.width_cm, box.width_cm};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const std::size_t j = (i + 1) % xs.size();
        marks.walls.push_back({face(cx(xs[i])), face(cy(ys[i])), face(cx(xs[j])), face(cy(ys[j]))});
    }
    for (const FineBarrier& bar : b.barriers) {
        if (bar.alongLength)
            marks.footings.push_back(
                {cx(bar.from_cm), face(cy(bar.at_cm)), cx(bar.to_cm), face(cy(bar.at_cm))});
        else
            marks.footings.push_back(
                {face(cx(bar.at_cm)), cy(bar.from_cm), face(cx(bar.at_cm)), cy(bar.to_cm)});
    }
    for (const FineLeak& leak : b.leaks) {
        if (leak.kind == FineLeak::Kind::Opening) {
            marks.openings.push_back({cx(leak.x0), cy(leak.y0)});
        } else if (leak.kind == FineLeak::Kind::PerimeterGap) {
            marks.gaps.push_back(
                {face(cx(leak.x0)), face(cy(leak.y0)), face(cx(leak.x1)), face(cy(leak.y1))});
        } else {
            marks.cracks.push_back({cx(leak.x0), cy(leak.y0), cx(leak.x1), cy(leak.y1)});
        }
    }
    if (std::find(run.columns.begin(), run.columns.end(), -1) != run.columns.end())
        for (const signed char kind : run.columns) marks.outside.push_back(kind < 0);
    return marks;
}

PressureMapData mapOf(const FineCase& c, const FineBox& box, const FineRun& run) {
    PressureMapData map;
    map.title = c.mapTitle;
    map.cellSize = static_cast<float>(run.cells.dx);
    map.rows = run.cells.ny;
    map.columns = run.cells.nx;
    map.pressure = run.top_Pa;
    // The fine cells fill the box from its corner, the margin's ground before the slab's edge.
    map.edgeCells = 0;
    map.marginColumns = run.cells.marginX;
    map.marginRows = run.cells.marginY;
    map.slabLengthFt = box.length_cm / kCmPerFootExact;
    map.slabWidthFt = box.width_cm / kCmPerFootExact;
    if (c.building) {
        // Relative to the room, so that the map's -4 Pa line marks the area as practice measures it.
        const double room_Pa = box.building.roomPressure_dyncm2 / 10;
        for (float& p : map.pressure) p = static_cast<float>(p - room_Pa);
        map.building = buildingMarksOf(box, run);
    }
    for (const FineCavity& held : box.cavities) {
        const bool pit = held.shape == FineCavity::Shape::Hemisphere;
        // The held regions' places are the slab's; the margin's cells come before it.
        const double ox = run.cells.marginX * run.cells.dx, oy = run.cells.marginY * run.cells.dy;
        const auto [rowFirst, rowLast] =
            cellsCovering(oy + (pit ? held.y - held.radius : held.y0),
                          oy + (pit ? held.y + held.radius : held.y1), run.cells.dy, map.rows);
        const auto [columnFirst, columnLast] =
            cellsCovering(ox + (pit ? held.x - held.radius : held.x0),
                          ox + (pit ? held.x + held.radius : held.x1), run.cells.dx, map.columns);
        map.suction.push_back({rowFirst, rowLast, columnFirst, columnLast});
        if (pit) map.pits.push_back({held.x / kCmPerFootExact, held.y / kCmPerFootExact});
    }
    return map;
}

FineGridFigures figuresOf(double cell, const FineRun& run, bool building) {
    FineGridFigures g;
    g.cell_cm = cell;
    g.cells = run.cells;
    g.iterations = run.iterations;
    g.relativeResidual = run.relativeResidual;
    g.converged = run.converged;
    g.flowIn_cm3s = run.openFlow_cm3s;
    g.flowOut_cm3s = run.cavityFlow_cm3s;
    g.efficiency = run.efficiency;
    g.building = building;
    g.surface_cm3s = run.surfaceFlow_cm3s;
    g.bottom_cm3s = run.bottomFlow_cm3s;
    g.sides_cm3s = run.sidesFlow_cm3s;
    g.gap_cm3s = run.gapFlow_cm3s;
    g.cracks_cm3s = run.crackFlow_cm3s;
    g.openings_cm3s = run.openingFlow_cm3s;
    return g;
}

int runFine(const BatchRequest& request, const FineCase& c, std::ostream& out, std::ostream& err,
            const BatchSession& session) {
    BatchMessages messages(err, commandName(request));
    if (!request.cellCm)
        return messages.refused(
            "--refine: give the cell to start from (--cell-cm, or a case's grid.cell_cm)");
    const std::string& name = request.cellCmName;
    if (request.solver != BatchSolver::Converged)
        return messages.refused(name +
                                ": the fine grid is the converged solver's; give --solver converged (or a "
                                "case's \"solver\": \"converged\")");
    if (!c.problem.empty()) return messages.refused(name + ": " + c.problem);

    const double cell = request.cellCm->exact;
    // The memory this process can have: the machine's, or less where a cgroup or ulimit says so.
    const double memory = (session.memoryLimit ? *session.memoryLimit : processMemoryLimit()).bytes;
    const auto bytesOf = [&](double size) { return fineSolveBytes(fineCellsOf(c.boxOf(size)).cells()); };
    if (memory > 0 && bytesOf(cell) > memory)
        return messages.refused(name + ": cells of " + cellText(cell) + " make " +
                                groupedWhole(fineCellsOf(c.boxOf(cell)).cells()) + " cells, about " +
                                gigabytes(bytesOf(cell)) + " for the converged solve, beyond the machine's " +
                                gigabytes(memory));
    std::vector<double> sizes{cell};
    // The finer grids as memory allows: each is about eight times the one before, so one that
    // would take more than three quarters of the machine is left out, as is every finer one.
    while (request.refine && sizes.size() < 3 && (memory == 0 || bytesOf(sizes.back() / 2) <= 0.75 * memory))
        sizes.push_back(sizes.back() / 2);
    if (request.refine && sizes.size() < 2)
        return messages.refused("--refine: cells of " + cellText(cell / 2) + " would take about " +
                                gigabytes(bytesOf(cell / 2)) + ", beyond three quarters of the machine's " +
                                gigabytes(memory) + "; give a larger --cell-cm");
    if (session.showProgress) {
        std::string note;
        for (double size : sizes)
            note += (note.empty() ? "" : ", then ") + groupedWhole(fineCellsOf(c.boxOf(size)).cells()) +
                    " cells of " + cellText(size) + ", about " + gigabytes(bytesOf(size));
        messages.note(note + " for the converged solve");
    }

    RunOutput output(request.outDir);
    if (!output.ready()) return messages.failed(output.problem());
    ProgressLine progress(err, session.showProgress);
    FineSummary fine;
    std::optional<FineRun> finest;
    FineBox finestBox;
    for (double size : sizes) {
        FineControls controls;
        controls.cancel = session.cancel;
        controls.iterationDone = [&](int iteration, double residual) {
            progress.update(iteration, residual);
            return !cancelled(session);
        };
        finestBox = c.boxOf(size);
        finest = solveFineBox(finestBox, controls);
        if (!finest || cancelled(session)) {
            progress.finish();
            return messages.interrupted();
        }
        fine.grids.push_back(figuresOf(size, *finest, c.building));
    }
    progress.finish();
    if (request.refine) {
        std::vector<double> flows, efficiencies;
        for (const FineGridFigures& g : fine.grids) {
            flows.push_back(g.flowOut_cm3s);
            efficiencies.push_back(g.efficiency);
        }
        fine.flow = refineToZeroCell(flows);
        fine.efficiency = refineToZeroCell(efficiencies);
    }
    if (!writePressureFile(output.files(), c.pressureFile, *finest))
        return messages.failed(c.pressureFile + " could not be written; no files written");

    const FineGridFigures& first = fine.grids.front();
    RunSummary printed;
    printed.model = c.model;
    printed.cells = static_cast<long long>(first.cells.cells());
    // The models' own unit, a tenth of the physical flow, as every run's flows are held.
    const double flowOut = fine.flow ? fine.flow->value : first.flowOut_cm3s;
    printed.flows.flowIn = static_cast<float>(first.flowIn_cm3s / 10);
    printed.flows.flowOut = static_cast<float>(flowOut / 10);
    printed.flows.counter = static_cast<float>(first.iterations);
    printed.flows.efficiency =
        static_cast<float>(fine.efficiency ? fine.efficiency->value : first.efficiency);
    printed.fine = fine;
    // What reads a converged run's figures (a study's table, the report) reads these alike.
    ConvergedRun converged;
    converged.iterations = first.iterations;
    converged.relativeResidual = first.relativeResidual;
    converged.converged = first.converged;
    converged.fixedCellFlow = flowOut / 10;
    converged.openFaceFlow = first.flowIn_cm3s / 10;
    converged.efficiency = printed.flows.efficiency;
    converged.relaxationMeasures = printed.flows;
    printed.converged = converged;
    return finishBatchRun(output, {c.pressureFile}, request, mapOf(c, finestBox, *finest), printed, out,
                          messages, session);
}

}  // namespace

std::string buildingGridProblem(const BatchRequest& request) {
    if (!request.building) return "";
    const std::string& field = request.building->fields.front();
    if (request.solver != BatchSolver::Converged)
        return field +
               ": the exact solver keeps the models' uniform soil under a sealed rectangle; the building is "
               "described on the converged solver's fine grid (\"solver\": \"converged\" with grid.cell_cm)";
    if (!request.cellCm)
        return field +
               ": the building is described on the fine grid, not the models' own; give its cell "
               "(grid.cell_cm, or --cell-cm)";
    return "";
}

namespace {

// The building's problem at the asked cell, or the case's own.
std::string withBuilding(const BatchRequest& request, const std::function<FineBox(double)>& boxOf,
                         std::string problem) {
    if (!problem.empty() || !request.building || !request.cellCm) return problem;
    FineBox box = boxOf(request.cellCm->exact);
    return applyBuilding(*request.building, box);
}

// The boxes of the building at each cell size. A layer's cells are set at the asked cell and
// doubled with each halving of it, so that a refinement refines the layers with the rest.
std::function<FineBox(double)> buildingBoxes(const BatchRequest& request,
                                             std::function<FineBox(double)> boxOf) {
    if (!request.building || !request.cellCm) return boxOf;
    return [boxOf, building = *request.building, asked = request.cellCm->exact](double cell) {
        BuildingInputs scaled = building;
        const int times = std::max(1, static_cast<int>(std::lround(asked / cell)));
        for (BuildingLayer& layer : scaled.layers) {
            const int cells =
                layer.cells > 0 ? layer.cells
                                : std::max(1, static_cast<int>(std::ceil(layer.thickness_cm / asked - 1e-9)));
            layer.cells = cells * times;
        }
        FineBox box = boxOf(cell);
        applyBuilding(scaled, box);
        return box;
    };
}

// A run of either model on the fine grid: its boxes (with the building), the reason it cannot be
// run, its pressure file and the program whose map title it takes.
template <typename BoxOf, typename ProblemOf>
int runFineModel(const BatchRequest& request, BatchModel model, const BoxOf& boxOf,
                 const ProblemOf& problemOf, const char* pressureFile, const char* program, std::ostream& out,
                 std::ostream& err, const BatchSession& session) {
    FineCase c;
    c.model = model;
    c.building = request.building.has_value();
    c.boxOf = buildingBoxes(request, boxOf);
    if (request.cellCm) c.problem = withBuilding(request, boxOf, problemOf(request.cellCm->exact));
    c.pressureFile = pressureFile;
    c.mapTitle = std::string(program) + ": pressure under the slab";
    return runFine(request, c, out, err, session);
}

}  // namespace

int runFinePitBatch(const BatchRequest& request, const PitInputs& inputs, std::ostream& out,
                    std::ostream& err, const BatchSession& session) {
    return runFineModel(
        request, BatchModel::Pit, [inputs](double cell) { return finePitBox(inputs, cell); },
        [&inputs](double cell) { return finePitProblem(inputs, cell); }, "contour.dat", "PITSIM", out, err,
        session);
}

bool finePitResponse(const BatchRequest& request, const PitInputs& inputs, const BatchSession& session,
                     std::vector<std::vector<double>>& flowPerPa, std::string& problem) {
    problem = "";
    if (!request.cellCm || request.solver != BatchSolver::Converged) return false;
    const auto boxOf = [inputs](double cell) { return finePitBox(inputs, cell); };
    if (!withBuilding(request, boxOf, finePitProblem(inputs, request.cellCm->exact)).empty()) return false;
    const FineBox box = buildingBoxes(request, boxOf)(request.cellCm->exact);
    const std::size_t pits = box.cavities.size();
    flowPerPa.assign(pits, std::vector<double>(pits, 0.0));
    FineControls controls;
    controls.cancel = session.cancel;
    controls.iterationDone = [&](int, double) { return !cancelled(session); };
    for (std::size_t j = 0; j < pits; ++j) {
        FineBox unit = box;
        unit.building.roomPressure_dyncm2 = 0;
        for (std::size_t i = 0; i < pits; ++i) unit.cavities[i].pressure_dyncm2 = i == j ? -10.0 : 0.0;
        const std::optional<FineRun> run = solveFineBox(unit, controls);
        if (!run || cancelled(session)) {
            problem = "stopped";
            return false;
        }
        // Into a held region under suction the flow is negative; the response counts it as drawn.
        for (std::size_t i = 0; i < pits; ++i) flowPerPa[i][j] = -run->eachCavityFlow_cm3s[i];
    }
    return true;
}

int runFineMatBatch(const BatchRequest& request, const MatInputs& inputs, std::ostream& out,
                    std::ostream& err, const BatchSession& session) {
    return runFineModel(
        request, BatchModel::Mat, [inputs](double cell) { return fineMatBox(inputs, cell); },
        [&inputs](double cell) { return fineMatProblem(inputs, cell); }, "PRES.DAT", "MATSIM", out, err,
        session);
}

}  // namespace radon
