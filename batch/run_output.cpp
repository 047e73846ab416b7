#include "batch/run_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

namespace radon {

namespace fs = std::filesystem;

namespace {

// Where a file that is being replaced is kept until every file is in place: beside it, so that
// it can be renamed back.
fs::path backupPathFor(const fs::path& target) {
    return target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".old");
}

// Keeps the present file at the target, if there is one. False when it could not be kept.
bool keepPresentFile(const fs::path& target, std::optional<fs::path>& backup) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(target, error))) return true;
    const fs::path path = backupPathFor(target);
    fs::remove(path, error);
    fs::create_hard_link(target, path, error);
    if (error) fs::copy_file(target, path, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    backup = path;
    return true;
}

}  // namespace

RunOutput::RunOutput(fs::path outDir) : outDir_(std::move(outDir)) {
    std::error_code error;
    if (!fs::is_directory(outDir_, error)) {
        problem_ = "--out " + outDir_.string() + ": no such directory";
        return;
    }
    std::string pattern = (outDir_ / ".radon-model-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        problem_ =
            "--out " + outDir_.string() + ": files cannot be written there (" + std::strerror(errno) + ")";
        return;
    }
    scratch_ = pattern;
    files_ = std::make_unique<DataFiles>(scratch_);
}

RunOutput::~RunOutput() {
    std::error_code ignored;
    if (files_) files_->closeAll();
    files_.reset();
    for (const Placement& temporary : temporaries_) fs::remove(temporary.from, ignored);
    if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
}

fs::path RunOutput::temporaryFor(const fs::path& finalPath) {
    const fs::path directory = finalPath.has_parent_path() ? finalPath.parent_path() : fs::path(".");
    const fs::path temporary =
        directory / ("." + finalPath.filename().string() + "." + std::to_string(::getpid()) + ".part");
    temporaries_.push_back({temporary, finalPath});
    return temporary;
}

bool RunOutput::commit(const std::vector<std::string>& dataFileNames) {
    std::vector<Placement> placements;
    const DataFiles target(outDir_);
    for (const std::string& name : dataFileNames) {
        const std::optional<fs::path> staged = files_->findFile(name);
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
