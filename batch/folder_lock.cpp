#include "batch/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace radon {

namespace fs = std::filesystem;

FolderLock::FolderLock(int fd, fs::path path)
    : fd_(fd), path_(std::move(path)), removedOnCrash_(path_, RemovedOnCrash::Kind::File) {}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), removedOnCrash_(std::move(other.removedOnCrash_)) {
    other.fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    // Removed while still held: a run that opened it meanwhile finds, once it has the lock, that
    // the name no longer leads to it, and tries again.
    ::unlink(path_.c_str());
    ::close(fd_);
}

std::optional<FolderLock> FolderLock::take(const fs::path& folder, const std::string& option,
                                           std::string& problem) {
    const fs::path path = folder / kFileName;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            problem = option + " " + folder.string() + ": files cannot be written there (" +
                      std::strerror(errno) + ")";
            return std::nullopt;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            problem =
                error == EWOULDBLOCK
                    ? option + " " + folder.string() + " is in use by another radon-model run"
                    : option + " " + folder.string() + ": cannot be locked (" + std::strerror(error) + ")";
            return std::nullopt;
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return FolderLock(fd, path);
        ::close(fd);  // the run before removed it as this one opened it
    }
    problem = option + " " + folder.string() + " is in use by another radon-model run";
    return std::nullopt;
}

}  // namespace radon
