#include "records/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace radon {

namespace fs = std::filesystem;

namespace {

// The permissions a plain new file gets (0666 less the umask), which mkstemp's 0600 would narrow.
mode_t plainFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::optional<TemporaryFile> TemporaryFile::besideTarget(const fs::path& target) {
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string suffix = ".part";
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX" + suffix)).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps opens with O_CREAT | O_EXCL: an existing name, a link among them, is never used.
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::fchmod(fd, plainFileMode());
    return TemporaryFile(fd, fs::path(buffer.data()));
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), placed_(other.placed_) {
    other.fd_ = -1;
    other.placed_ = true;  // the moved-from object owns nothing to remove
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        placed_ = other.placed_;
        other.fd_ = -1;
        other.placed_ = true;
    }
    return *this;
}

TemporaryFile::~TemporaryFile() {
    discard();
}

void TemporaryFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!placed_ && !path_.empty()) ::unlink(path_.c_str());
    placed_ = true;
}

bool TemporaryFile::write(std::string_view text) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool TemporaryFile::placeAt(const fs::path& target) {
    if (fd_ < 0) return false;
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) {
        discard();
        return false;
    }
    return renameOnto(target);
}

int TemporaryFile::releaseDescriptor() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

fs::path TemporaryFile::keep() {
    const bool closed = fd_ < 0 || ::close(fd_) == 0;
    fd_ = -1;
    if (!closed) {
        discard();
        return {};
    }
    placed_ = true;
    return path_;
}

bool TemporaryFile::renameOnto(const fs::path& target) {
    if (placed_) return false;
    if (::rename(path_.c_str(), target.c_str()) != 0) {
        discard();
        return false;
    }
    placed_ = true;
    return true;
}

bool writeWholeFile(const fs::path& target, std::string_view contents) {
    std::optional<TemporaryFile> temporary = TemporaryFile::besideTarget(target);
    if (!temporary) return false;
    return temporary->write(contents) && temporary->placeAt(target);
}

}  // namespace radon
