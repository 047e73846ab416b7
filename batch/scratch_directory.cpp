/*
 * Tries /dev/shm, then the temporary directory, keeps the first directory it manages to make for
 * the object's lifetime and deletes it with its contents in the destructor.
 */
#include "batch/scratch_directory.h"

#include <system_error>

#include "batch/leftovers.h"

namespace radon {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
    std::error_code error;
    for (const fs::path& place : {fs::path("/dev/shm"), fs::temp_directory_path(error)}) {
        // temp_directory_path gives an empty path when it fails.
        if (place.empty()) continue;
        path_ = makeWriterDirectory(place, "radon-model-");
        if (!path_.empty()) {
            removedOnCrash_ = RemovedOnCrash(path_, RemovedOnCrash::Kind::Directory);
            return;
        }
    }
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace radon
