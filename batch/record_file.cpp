#include "batch/record_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "records/data_files.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

// A directory of its own under the system's temporary directory, removed afterwards.
class PrivateDirectory {
  public:
    PrivateDirectory() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "radon-model-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~PrivateDirectory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace

bool readRecordFile(const fs::path& file, const std::string& usualName, const std::string& description,
                    const std::function<bool(DataFiles&)>& reader, std::string& problem) {
    std::error_code error;
    if (fs::is_directory(file, error)) {
        problem = "is a directory, not a " + usualName + " file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) {
        problem = "cannot be read";
        return false;
    }
    const PrivateDirectory directory;
    if (directory.path().empty()) {
        problem = "cannot be read: no temporary directory";
        return false;
    }
    std::ofstream copy(directory.path() / usualName, std::ios::binary);
    copy << contents.str();
    copy.close();
    if (!copy) {
        problem = "cannot be read: no room for a temporary copy";
        return false;
    }
    DataFiles files(directory.path());
    if (!reader(files)) {
        problem = "does not hold " + description;
        return false;
    }
    return true;
}

}  // namespace radon
