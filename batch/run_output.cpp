#include "batch/run_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "batch/leftovers.h"
#include "records/temporary_file.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

// Keeps a copy of the present file at the target, if there is one, in a new file of its own
// beside it (never a name that is there already), so that it can be renamed back. False when it
// could not be kept.
bool keepPresentFile(const fs::path& target, std::optional<fs::path>& backup) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(target, error)))
        return !fs::exists(fs::symlink_status(target, error));
    std::ifstream in(target, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!in && !in.eof()) return false;
    std::optional<TemporaryFile> copy = TemporaryFile::besideTarget(target, writerTag());
    if (!copy || !copy->write(contents.str())) return false;
    backup = copy->keep();
    return !backup->empty();
}

}  // namespace

RunOutput::RunOutput(fs::path outDir) : outDir_(std::move(outDir)) {
    std::error_code error;
    if (!fs::is_directory(outDir_, error)) {
        problem_ = "--out " + outDir_.string() + ": no such directory";
        return;
    }
    // Named with the process id, so that what a run killed outright left here is the next run's
    // to remove.
    scratch_ = makeWriterDirectory(outDir_, ".radon-model-");
    if (scratch_.empty()) {
        problem_ =
            "--out " + outDir_.string() + ": files cannot be written there (" + std::strerror(errno) + ")";
        return;
    }
    scratchOnCrash_ = RemovedOnCrash(scratch_, RemovedOnCrash::Kind::Directory);
    files_ = std::make_unique<DataFiles>(scratch_);
}

RunOutput::RunOutput() = default;

RunOutput::~RunOutput() {
    std::error_code ignored;
    if (files_) files_->closeAll();
    files_.reset();
    for (const Placement& temporary : temporaries_) fs::remove(temporary.from, ignored);
    if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
}

fs::path RunOutput::temporaryFor(const fs::path& finalPath) {
    // A name of its own, taken exclusively: a link planted at a name the writer might use is never
    // followed (the writer replaces this file with the whole picture).
    std::optional<TemporaryFile> reserved = TemporaryFile::besideTarget(finalPath, writerTag());
    const fs::path temporary = reserved ? reserved->keep() : fs::path();
    if (!temporary.empty()) {
        temporaries_.push_back({temporary, finalPath});
        temporariesOnCrash_.emplace_back(temporary, RemovedOnCrash::Kind::File);
    }
    return temporary;
}

bool RunOutput::stageText(const fs::path& finalPath, std::string_view text, std::string& problem) {
    std::optional<TemporaryFile> staged = TemporaryFile::besideTarget(finalPath, writerTag());
    if (!staged) {
        problem = finalPath.string() + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    RemovedOnCrash whileWritten(staged->path(), RemovedOnCrash::Kind::File);
    if (!staged->write(text) || !staged->sync()) {
        problem = finalPath.string() + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    const fs::path temporary = staged->keep();
    if (temporary.empty()) {
        problem = finalPath.string() + ": cannot be written";
        return false;
    }
    temporaries_.push_back({temporary, finalPath});
    temporariesOnCrash_.push_back(std::move(whileWritten));
    return true;
}

bool RunOutput::commit(const std::vector<std::string>& dataFileNames) {
    std::vector<Placement> placements;
    const DataFiles target(outDir_);
    for (const std::string& name : dataFileNames) {
        const std::optional<fs::path> staged = files_ ? files_->findFile(name) : std::nullopt;
        if (!staged) {
            problem_ = name + " was not written";
            return false;
        }
        const std::string stagedName = staged->filename().string();
        placements.push_back({*staged, target.findFile(stagedName).value_or(outDir_ / stagedName)});
    }
    placements.insert(placements.end(), temporaries_.begin(), temporaries_.end());

    struct Done {
        fs::path to;
        std::optional<fs::path> backup;
    };
    std::vector<Done> done;
    std::error_code error;
    for (const Placement& placement : placements) {
        std::optional<fs::path> backup;
        if (!keepPresentFile(placement.to, backup)) {
            problem_ = placement.to.string() + " cannot be replaced";
            break;
        }
        fs::rename(placement.from, placement.to, error);
        if (error) {
            problem_ = placement.to.string() + " cannot be written (" + error.message() + ")";
            if (backup) fs::remove(*backup, error);
            break;
        }
        done.push_back({placement.to, backup});
    }
    if (done.size() == placements.size()) {
        for (const Done& placed : done)
            if (placed.backup) fs::remove(*placed.backup, error);
        temporaries_.clear();
        temporariesOnCrash_.clear();
        return true;
    }
    // Put back what was there before, newest first.
    for (auto placed = done.rbegin(); placed != done.rend(); ++placed) {
        if (placed->backup) {
            fs::rename(*placed->backup, placed->to, error);
        } else {
            fs::remove(placed->to, error);
        }
    }
    return false;
}

}  // namespace radon
