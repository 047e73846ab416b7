#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/crash_cleanup.h"
#include "records/data_files.h"

namespace radon {

// The files of one batch run. The model's data files are written into a scratch directory inside
// the output directory and every other output (the map, the report, the saved case, a study's
// tables) into a temporary beside its own place; commit() then puts all of them in place
// together, so that a refused, stopped or failed run leaves every earlier file as it was.
// Whatever is not committed is removed when the object goes (on a crash too).
class RunOutput {
  public:
    explicit RunOutput(std::filesystem::path outDir);
    // The outputs of a command without data files (a study's tables, a calibration's files).
    RunOutput();
    ~RunOutput();
    RunOutput(const RunOutput&) = delete;
    RunOutput& operator=(const RunOutput&) = delete;

    // False when the output directory is missing or cannot be written; problem() says why.
    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // The data files of the scratch directory, for the model's own writers.
    DataFiles& files() { return *files_; }

    // A temporary to write a file of the given final path into (in the final path's directory);
    // empty when none can be made there.
    std::filesystem::path temporaryFor(const std::filesystem::path& finalPath);
    // The text, written whole into a temporary for the final path. False, with the reason.
    bool stageText(const std::filesystem::path& finalPath, std::string_view text, std::string& problem);

    // Puts the named data files of the scratch directory into the output directory (replacing a
    // file of the same name in any letter case) and every temporary at its final path: all of
    // them, or none and false (problem() then says why).
    bool commit(const std::vector<std::string>& dataFileNames);

  private:
    struct Placement {
        std::filesystem::path from;
        std::filesystem::path to;
    };

    std::filesystem::path outDir_;
    std::filesystem::path scratch_;
    std::unique_ptr<DataFiles> files_;
    std::vector<Placement> temporaries_;
    RemovedOnCrash scratchOnCrash_;
    std::vector<RemovedOnCrash> temporariesOnCrash_;
    std::string problem_;
};

}  // namespace radon
