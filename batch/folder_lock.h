#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "batch/crash_cleanup.h"

namespace radon {

// A run's hold on a folder it writes into, for the whole run: an exclusive flock on the folder's
// lock file (.radon-model.lock), so that two runs never mix their files in one folder (the
// study.json of one with the study.csv of the other). The lock file is removed when the hold
// ends; a run killed outright leaves it to the next run, which takes it over (the lock itself goes
// with the process).
class FolderLock {
  public:
    static constexpr const char* kFileName = ".radon-model.lock";

    // The hold, or nothing and the reason: "OPTION DIR is in use by another radon-model run", or
    // the folder takes no file.
    static std::optional<FolderLock> take(const std::filesystem::path& folder, const std::string& option,
                                          std::string& problem);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) = delete;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

  private:
    FolderLock(int fd, std::filesystem::path path);

    int fd_ = -1;
    std::filesystem::path path_;
    RemovedOnCrash removedOnCrash_;
};

}  // namespace radon
