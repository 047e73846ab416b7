#include "matsim/mat_analysis.h"

#include <optional>

#include "console/console.h"
#include "matsim/mat_check_screen.h"
#include "matsim/mat_progress_screen.h"
#include "model/mat_analysis.h"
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

// MATDIM.TMP through the data files, its earlier record guarded from the moment it is written.
class GuardedGridFiles : public MatGridFiles {
  public:
    using MatGridFiles::MatGridFiles;
    bool writeGrid() override {
        guard_.emplace(files());
        return MatGridFiles::writeGrid();
    }
    void keep() {
        if (guard_) guard_->keep();
    }

  private:
    std::optional<GridRecordGuard> guard_;
};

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

// The progress screen around the run. A Ctrl+C noticed by the model or between its steps leaves
// by CtrlCTrapSprung.
MatAnalysisWatch progressScreenWatch(Console& console, const MatInputs& inputs, MatProgressScreen screen) {
    MatAnalysisWatch watch;
    watch.runStarting = [&console, &inputs, screen](const PressureField& field) {
        const float cellCount =
            static_cast<float>(static_cast<double>(field.depth()) * field.width() * field.length());
        drawMatProgressFixedPart(console, screen, inputs, cellCount);
    };
    watch.run.passStarted = [&console, screen](const FlowSummary& summary) {
        console.checkTrap();
        drawMatProgressPass(console, screen, summary);
    };
    watch.run.sweepDone = [&console, screen] {
        console.checkTrap();
        eraseMatProgressMessage(console, screen);
    };
    // A pass the terminal would not show is not drawn (nor its figures worked out).
    watch.run.passSeen = [&console] { return console.presentDue(); };
    watch.cancel = &console.ctrlCFlag();
    return watch;
}

}  // namespace

MatAnalysisOutcome runMatAnalysis(Console& console, DataFiles& files, MatInputs& current,
                                  PressureField& field) {
    // A SIGTERM or SIGHUP meanwhile unwinds as a Ctrl+C does, so that MATDIM.TMP is put back.
    const GuardedRun guarded(console);
    console.armCtrlCTrap(true);
    const std::optional<MatInputs> read = readMatInputs(files);
    if (!read) {
        showMatFileProblem(console, "THE INPUTS COULD NOT BE READ FROM MATSIM.TMP");
        return MatAnalysisOutcome::NotRun;
    }
    current = *read;
    const MatProgressScreen screen = progressScreenFor(current);
    GuardedGridFiles grid(files);
    const MatAnalysis analysis =
        analyseMats(current, grid, field, matFieldCellLimit(), progressScreenWatch(console, current, screen));
    switch (analysis.end) {
        case MatAnalysisEnd::RulesBroken:
            checkMatInputs(console, current);  // the screen of the rule the analysis found broken
            return MatAnalysisOutcome::Refused;
        case MatAnalysisEnd::Refused:
            showMatRunRefusal(console, analysis.refusal);
            return MatAnalysisOutcome::Refused;
        case MatAnalysisEnd::GridNotWritten:
            showMatFileProblem(console, "THE GRID COULD NOT BE WRITTEN TO MATDIM.TMP");
            return MatAnalysisOutcome::NotRun;
        case MatAnalysisEnd::GridNotRead:
            showMatFileProblem(console, "THE GRID COULD NOT BE READ FROM MATDIM.TMP");
            return MatAnalysisOutcome::NotRun;
        case MatAnalysisEnd::FlowNotFinite:
            console.checkTrap();
            showMatRunStopped(console);
            return MatAnalysisOutcome::Refused;
        case MatAnalysisEnd::Solved:
        case MatAnalysisEnd::Cancelled:
            break;
    }
    console.checkTrap();
    if (!analysis.summary) return MatAnalysisOutcome::NotRun;
    showMatProgressEnd(console, screen);
    console.waitKey();
    const MatRunFilesResult stored = writeMatRunFiles(files, field, *analysis.summary);
    if (stored != MatRunFilesResult::PressuresNotStored) {
        grid.keep();
        // The graph viewer plots the file NFILE.NMA names against MATDIM.TMP: once the new
        // pressures are in PRES.DAT, a name given to an earlier run's file must not stand.
        writeResultFileName(files, "PRES.DAT");
    }
    if (stored != MatRunFilesResult::Stored) {
        showFilesNotStored(console, stored);
        return MatAnalysisOutcome::NotRun;
    }
    return MatAnalysisOutcome::Completed;
}

}  // namespace radon
