/*
 * Makes the directory with mkdtemp in the first place that lets it and leaves path_ empty when
 * neither does, so that the destructor removes just what the constructor made.
 */
#include "batch/scratch_directory.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace radon {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
    std::error_code error;
    for (const fs::path& place : {fs::path("/dev/shm"), fs::temp_directory_path(error)}) {
        std::string pattern = (place / "radon-model-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's of the pattern. The empty path of a failed
        // temp_directory_path is passed over before it is tried.
        if (!place.empty() && ::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            return;
        }
    }
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace radon
