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
#include "batch/progress_line.h"
#include "batch/run_output.h"
#include "model/fine_cases.h"
#include "model/fine_grid.h"
#include "model/grid_refinement.h"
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
};

// The physical memory of the machine, bytes (0 when it cannot be told).
double physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<double>(pages) * static_cast<double>(size) : 0;
}

std::string grouped(double value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    std::string text = digits;
    for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3)
        text.insert(static_cast<std::size_t>(at), ",");
    return text;
}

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

PressureMapData mapOf(const FineCase& c, const FineBox& box, const FineRun& run) {
    PressureMapData map;
    map.title = c.mapTitle;
    map.cellSize = static_cast<float>(run.cells.dx);
    map.rows = run.cells.ny;
    map.columns = run.cells.nx;
    map.pressure = run.top_Pa;
    for (const FineCavity& held : box.cavities) {
        const bool pit = held.shape == FineCavity::Shape::Hemisphere;
        const auto [rowFirst, rowLast] =
            cellsCovering(pit ? held.y - held.radius : held.y0, pit ? held.y + held.radius : held.y1,
                          run.cells.dy, map.rows);
        const auto [columnFirst, columnLast] =
            cellsCovering(pit ? held.x - held.radius : held.x0, pit ? held.x + held.radius : held.x1,
                          run.cells.dx, map.columns);
        map.suction.push_back({rowFirst, rowLast, columnFirst, columnLast});
    }
    return map;
}

FineGridFigures figuresOf(double cell, const FineRun& run) {
    FineGridFigures g;
    g.cell_cm = cell;
    g.cells = run.cells;
    g.iterations = run.iterations;
    g.relativeResidual = run.relativeResidual;
    g.converged = run.converged;
    g.flowIn_cm3s = run.openFlow_cm3s;
    g.flowOut_cm3s = run.cavityFlow_cm3s;
    g.efficiency = run.efficiency;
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
    const double memory = physicalMemory();
    const auto bytesOf = [&](double size) { return fineSolveBytes(fineCellsOf(c.boxOf(size)).cells()); };
    if (memory > 0 && bytesOf(cell) > memory)
        return messages.refused(name + ": cells of " + cellText(cell) + " make " +
                                grouped(fineCellsOf(c.boxOf(cell)).cells()) + " cells, about " +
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
            note += (note.empty() ? "" : ", then ") + grouped(fineCellsOf(c.boxOf(size)).cells()) +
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
        fine.grids.push_back(figuresOf(size, *finest));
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

int runFinePitBatch(const BatchRequest& request, const PitInputs& inputs, std::ostream& out,
                    std::ostream& err, const BatchSession& session) {
    FineCase c;
    c.model = BatchModel::Pit;
    if (request.cellCm) c.problem = finePitProblem(inputs, request.cellCm->exact);
    c.boxOf = [inputs](double cell) { return finePitBox(inputs, cell); };
    c.pressureFile = "contour.dat";
    c.mapTitle = "PITSIM: pressure under the slab";
    return runFine(request, c, out, err, session);
}

int runFineMatBatch(const BatchRequest& request, const MatInputs& inputs, std::ostream& out,
                    std::ostream& err, const BatchSession& session) {
    FineCase c;
    c.model = BatchModel::Mat;
    if (request.cellCm) c.problem = fineMatProblem(inputs, request.cellCm->exact);
    c.boxOf = [inputs](double cell) { return fineMatBox(inputs, cell); };
    c.pressureFile = "PRES.DAT";
    c.mapTitle = "MATSIM: pressure under the slab";
    return runFine(request, c, out, err, session);
}

}  // namespace radon
