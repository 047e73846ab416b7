/*
 * Writes a file by way of a temporary in the target's own directory, then renames it over the
 * target, so a reader sees either the old contents or the new. The object owns two things: the
 * descriptor, open while fd_ is not negative, and the name on disk, which is its to remove while
 * placed_ is false. Failed steps and the destructor both end in discard(), which gives up whatever
 * is still owned.
 */
#include "records/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace radon {

namespace fs = std::filesystem;

namespace {

// Letters for the part of a temporary's name that nobody can guess.
constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string unguessablePart() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string part(12, 'x');
    // sizeof counts the terminating null too; less one, the index runs over the 62 letters, 0 to
    // 61.
    for (char& c : part) c = kNameLetters[random() % (sizeof kNameLetters - 1)];
    return part;
}

}  // namespace

std::optional<TemporaryFile> TemporaryFile::besideTarget(const fs::path& target, std::string_view writerTag) {
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // O_EXCL with O_CREAT never opens a name that is there already, a link among them; the mode
    // is that of any new file, less the umask.
    constexpr int kTries = 100;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::string name = "." + target.filename().string() + ".";
        // For the target "out.txt" and the tag "w1" the name begins ".out.txt.w1.".
        if (!writerTag.empty()) name.append(writerTag).append(".");
        const fs::path path = directory / (name + unguessablePart() + ".part");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return TemporaryFile(fd, path);
        // Only a name already taken is worth another try; other errors would recur, and errno
        // tells the caller which.
        if (errno != EEXIST) return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), placed_(other.placed_) {
    other.fd_ = -1;
    other.placed_ = true;  // the moved-from object owns nothing to remove
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        // Without the self-check above, this would remove the very file being assigned.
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

// Harmless to repeat: the first call leaves fd_ at -1 and placed_ true.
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
        // A write may take fewer bytes than asked, so the next one starts after those taken.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool TemporaryFile::sync() {
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

bool TemporaryFile::placeAt(const fs::path& target) {
    if (fd_ < 0) return false;
    // Synced before the rename, so that after a crash the target's name does not lead to data that
    // never reached the disk.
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
    // placed_ stays false, so the name is still this object's to remove or rename.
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
    // Also true after a move, discard() or keep(), when the name is no longer this object's to
    // rename.
    if (placed_) return false;
    if (::rename(path_.c_str(), target.c_str()) != 0) {
        discard();
        return false;
    }
    placed_ = true;
    return true;
}

bool writeWholeFile(const fs::path& target, std::string_view contents, std::string_view writerTag) {
    std::optional<TemporaryFile> temporary = TemporaryFile::besideTarget(target, writerTag);
    if (!temporary) return false;
    // If the write fails, placeAt is skipped and the destructor removes the partial temporary.
    return temporary->write(contents) && temporary->placeAt(target);
}

}  // namespace radon
