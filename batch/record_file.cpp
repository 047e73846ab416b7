#include "batch/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "batch/crash_cleanup.h"
#include "batch/leftovers.h"
#include "records/data_files.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

// A record of a few numbers is a few hundred bytes; this leaves room for any spacing a hand-edited
// file may have.
constexpr std::size_t kLargestRecordFile = 64 * 1024;

// A directory of its own under the system's temporary directory, removed afterwards (on a crash
// too; a run killed outright leaves it to the next run, batch/leftovers.h).
class PrivateDirectory {
  public:
    PrivateDirectory() {
        std::error_code error;
        const fs::path place = fs::temp_directory_path(error);
        if (!error) path_ = makeWriterDirectory(place, "radon-model-");
        if (!path_.empty()) removedOnCrash_ = RemovedOnCrash(path_, RemovedOnCrash::Kind::Directory);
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
    RemovedOnCrash removedOnCrash_;
};

}  // namespace

// Opens without waiting (a FIFO would block a plain open) and reads at most the limit: a device,
// a pipe or a huge file is refused at once instead of being read without end.
bool readRegularFile(const fs::path& file, const std::string& kind, std::size_t maxBytes,
                     std::string& contents, std::string& problem) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        ::close(fd);
        problem = known && S_ISDIR(status.st_mode) ? "is a directory, not " + kind + " file"
                                                   : "is not a regular file, not " + kind + " file";
        return false;
    }
    if (static_cast<std::size_t>(status.st_size) > maxBytes) {
        ::close(fd);
        problem = "is " + std::to_string(status.st_size) + " bytes long; " + kind + " file is at most " +
                  std::to_string(maxBytes) + " bytes";
        return false;
    }
    // Room for the file as it is and a byte more; the room grows (up to a byte past the limit) for a
    // file that grows while being read or tells no size.
    const std::size_t limit = maxBytes + 1;
    contents.assign(std::min(static_cast<std::size_t>(status.st_size) + 1, limit), '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == contents.size()) {
            if (done == limit) break;
            contents.resize(std::min(2 * done, limit), '\0');
        }
        const ssize_t n = ::read(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            problem = std::string("cannot be read (") + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done > maxBytes) {  // it grew while being read
        problem = "is longer than " + kind + " file can be (" + std::to_string(maxBytes) + " bytes)";
        return false;
    }
    contents.resize(done);
    return true;
}

bool readTextTable(const fs::path& file, const std::string& kind,
                   const std::function<bool(const std::string& text, std::string& problem)>& parse,
                   std::string& problem) {
    // A table of a few dozen rows: a device, a pipe or a huge file is refused at once.
    constexpr std::size_t kLargestTable = 1024 * 1024;
    std::string text;
    if (!readRegularFile(file, kind, kLargestTable, text, problem) || !parse(text, problem)) {
        problem = file.string() + ": " + problem;
        return false;
    }
    return true;
}

bool readRecordFile(const fs::path& file, const std::string& usualName, const std::string& description,
                    const std::function<bool(DataFiles&)>& reader, std::string& problem) {
    std::string contents;
    if (!readRegularFile(file, "a " + usualName, kLargestRecordFile, contents, problem)) return false;
    const PrivateDirectory directory;
    if (directory.path().empty()) {
        problem = "cannot be read: no temporary directory";
        return false;
    }
    std::ofstream copy(directory.path() / usualName, std::ios::binary);
    copy << contents;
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
