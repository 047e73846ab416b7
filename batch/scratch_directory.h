#pragma once

#include <filesystem>

#include "batch/crash_cleanup.h"

namespace radon {

// A private directory for the files of runs whose files are not kept, removed with everything in
// it when the object goes: in memory (/dev/shm) where there is such a place, since files are made
// whole on disk otherwise (synced), which would cost a study of small cases more than their runs;
// else in the temporary directory. The path is empty when no directory could be made. Its name
// carries the process id (batch/leftovers.h): a run killed outright leaves it to the next run.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    RemovedOnCrash removedOnCrash_;
};

}  // namespace radon
