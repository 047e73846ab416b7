#include "matsim/mat_analysis.h"

#include <unistd.h>

#include <new>
#include <optional>

#include "console/console.h"
#include "matsim/mat_check_screen.h"
#include "matsim/mat_progress_screen.h"
#include "model/mat_grid.h"
#include "model/mat_model.h"
#include "model/mat_run_check.h"
#include "records/data_files.h"
#include "records/mat_grid_record.h"
#include "records/mat_inputs_record.h"
#include "records/mat_run_files.h"
#include "records/result_name_file.h"

namespace radon {

namespace {

constexpr const char* kGridFile = "MATDIM.TMP";

// MATDIM.TMP is written before the run but belongs to the PRES.DAT of the last completed run
// (the graph viewer reads both): unless the run completes, the earlier record is put back.
class GridRecordGuard {
  public:
    explicit GridRecordGuard(DataFiles& files) : files_(files), earlier_(readMatGridRecord(files)) {}
    ~GridRecordGuard() {
        if (kept_) return;
        files_.abandonFile(1);  // nothing of the run is to be put in place by the write below
        if (earlier_) {
            writeMatGridRecord(files_, *earlier_);
        } else {
            files_.deleteFile(kGridFile);
        }
    }
    GridRecordGuard(const GridRecordGuard&) = delete;
    GridRecordGuard& operator=(const GridRecordGuard&) = delete;
    void keep() { kept_ = true; }

  private:
    DataFiles& files_;
    std::optional<MatGridCounts> earlier_;
    bool kept_ = false;
};

MatGrid gridOfCounts(const MatInputs& inputs, const MatGridCounts& counts) {
    MatGrid grid;
    grid.cellSize = inputs.matWidth;
    grid.nDepth = static_cast<float>(counts.nDepth);
    grid.nWidth = static_cast<float>(counts.nWidth);
    grid.nLength = static_cast<float>(counts.nLength);
    return grid;
}

void showFilesNotStored(Console& console, MatRunFilesResult result) {
    console.beep();
    console.setColour(kRed, kBlue);
    console.moveTo(24, 7);
    console.write(result == MatRunFilesResult::PressuresNotStored
                      ? "PRES.DAT COULD NOT BE WRITTEN: THE RESULTS ARE NOT STORED"
                      : "OUTP.TMP COULD NOT BE WRITTEN: THE RESULTS ARE NOT STORED");
    console.setColour(kLightGrey, kBlue);
    console.waitKey();
}

// The progress screen around the model, the final key and the run files. A Ctrl+C noticed by the
// model or between its steps leaves by CtrlCTrapSprung before anything is written; nothing is
// returned only if the run stopped without one.
std::optional<MatRunFilesResult> runWithProgressScreen(Console& console, DataFiles& files,
                                                       const MatInputs& inputs, PressureField& field) {
    const MatProgressScreen screen = progressScreenFor(inputs);
    const float cellCount =
        static_cast<float>(static_cast<double>(field.depth()) * field.width() * field.length());
    drawMatProgressFixedPart(console, screen, inputs, cellCount);
    MatRunWatcher watcher;
    watcher.passStarted = [&](const FlowSummary& summary) {
        console.checkTrap();
        drawMatProgressPass(console, screen, summary);
    };
    watcher.sweepDone = [&] {
        console.checkTrap();
        eraseMatProgressMessage(console, screen);
    };
    // A pass the terminal would not show is not drawn (nor its figures worked out).
    watcher.passSeen = [&console] { return console.presentDue(); };
    const std::atomic<bool>* cancel = &console.ctrlCFlag();
    const std::optional<FlowSummary> summary = screen == MatProgressScreen::SingleMat
                                                   ? solveSingleMat(inputs, field, watcher, cancel)
                                                   : solveTwoMats(inputs, field, watcher, cancel);
    console.checkTrap();
    if (!summary) return std::nullopt;
    showMatProgressEnd(console, screen);
    console.waitKey();
    return writeMatRunFiles(files, field, *summary);
}

}  // namespace

double matFieldCellLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 1 << 28;
    return static_cast<double>(pages) * static_cast<double>(pageSize) / 2 / sizeof(float);
}

MatAnalysisOutcome runMatAnalysis(Console& console, DataFiles& files, MatInputs& current,
                                  PressureField& field) {
    console.armCtrlCTrap(true);
    const std::optional<MatInputs> read = readMatInputs(files);
    if (!read) {
        showMatFileProblem(console, "THE INPUTS COULD NOT BE READ FROM MATSIM.TMP");
        return MatAnalysisOutcome::NotRun;
    }
    current = *read;
    if (checkMatInputs(console, current)) return MatAnalysisOutcome::Refused;
    const double maxCells = matFieldCellLimit();
    if (const MatRunRefusal refusal = matRunRefusal(current, matGridOf(current), maxCells);
        refusal.problem != MatRunProblem::None) {
        showMatRunRefusal(console, refusal);
        return MatAnalysisOutcome::Refused;
    }

    GridRecordGuard gridRecord(files);
    if (!setUpMatGrid(files)) {
        showMatFileProblem(console, "THE GRID COULD NOT BE WRITTEN TO MATDIM.TMP");
        return MatAnalysisOutcome::NotRun;
    }
    const std::optional<MatGridCounts> counts = readMatGridRecord(files);
    if (!counts) {
        showMatFileProblem(console, "THE GRID COULD NOT BE READ FROM MATDIM.TMP");
        return MatAnalysisOutcome::NotRun;
    }
    // The field is sized from the record as read, so the record is held to the same bounds.
    if (const MatRunRefusal refusal = matRunRefusal(current, gridOfCounts(current, *counts), maxCells);
        refusal.problem != MatRunProblem::None) {
        showMatRunRefusal(console, refusal);
        return MatAnalysisOutcome::Refused;
    }
    field = PressureField();  // the field of an earlier analysis is given back first
    try {
        field = PressureField(counts->nDepth, counts->nWidth, counts->nLength);
    } catch (const std::bad_alloc&) {
        field = PressureField();
        showMatRunRefusal(console, {MatRunProblem::GridTooLarge});
        return MatAnalysisOutcome::Refused;
    }

    const std::optional<MatRunFilesResult> stored = runWithProgressScreen(console, files, current, field);
    if (!stored) return MatAnalysisOutcome::NotRun;
    if (*stored != MatRunFilesResult::PressuresNotStored) {
        gridRecord.keep();
        // The graph viewer plots the file NFILE.NMA names against MATDIM.TMP: once the new
        // pressures are in PRES.DAT, a name given to an earlier run's file must not stand.
        writeResultFileName(files, "PRES.DAT");
    }
    if (*stored != MatRunFilesResult::Stored) {
        showFilesNotStored(console, *stored);
        return MatAnalysisOutcome::NotRun;
    }
    return MatAnalysisOutcome::Completed;
}

}  // namespace radon
