/*
 * Reads, writes and lists the files of one folder through a descriptor opened in the constructor
 * and closed in the destructor. read and write first put the name through fileNameProblem, then
 * work relative to that descriptor, so a later change of the working directory does not redirect
 * them. A failure comes back as a FolderAnswer and a reason that leaves out the file's name. The
 * calls change nothing in the object itself.
 */
#include "web/case_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace radon::web {

namespace {

// ELOOP is what openat reports for a link under O_NOFOLLOW; write passes it in by hand after its
// own link check, so both give the same words.
std::string reasonOf(int error) {
    if (error == ELOOP)
        return "is a link (the server opens no link, so that nothing outside the folder is read)";
    if (error == ENOENT) return "no such file in the folder";
    return std::strerror(error);
}

FolderAnswer answerOf(int error) {
    return error == ELOOP    ? FolderAnswer::Forbidden
           : error == ENOENT ? FolderAnswer::Missing
                             : FolderAnswer::Refused;
}

}  // namespace

std::string fileNameProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > 255) return "the name is longer than 255 bytes";
    for (const char c : name) {
        // Where char is signed, byte 0xC3 would be -61 and count as a control character; as 195 it
        // passes, so UTF-8 names are allowed.
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) return "the name holds a control character";
        if (c == '/') return "the name is not of a file in the folder itself (it holds '/')";
    }
    // These two hold no '/', so the loop lets them through.
    if (name == "." || name == "..") return "the name is not of a file in the folder";
    return "";
}

CaseFolder::CaseFolder(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

CaseFolder::~CaseFolder() {
    if (fd_ >= 0) ::close(fd_);
}

FolderAnswer CaseFolder::read(const std::string& name, std::size_t maxBytes, std::string& contents,
                              std::string& problem) const {
    if (std::string why = fileNameProblem(name); !why.empty()) {
        problem = why;
        return FolderAnswer::Forbidden;
    }
    // Non-blocking, so that a pipe in the folder cannot hold the server; refused below.
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since building the text may change errno.
        const int error = errno;
        problem = reasonOf(error);
        return answerOf(error);
    }
    struct stat info {};
    bool done = false;
    if (::fstat(fd, &info) != 0) {
        problem = reasonOf(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = "is not a regular file";
    } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        problem = "is " + std::to_string(info.st_size) + " bytes long; at most " + std::to_string(maxBytes) +
                  " are read";
    } else {
        contents.assign(maxBytes + 1, '\0');
        std::size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, contents.data() + got, contents.size() - got);
            // A signal came before any byte was read; nothing is lost by trying again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                done = n == 0;
                if (n < 0) problem = reasonOf(errno);
                break;
            }
            got += static_cast<std::size_t>(n);
            if (got == contents.size()) break;
        }
        if (done && got > maxBytes) {
            done = false;
            problem = "grew beyond " + std::to_string(maxBytes) + " bytes while read";
        }
        // Drops the filler after the bytes read. After a failed read the text may hold a part of
        // the file, so callers must look at the answer first.
        contents.resize(got);
    }
    ::close(fd);
    return done ? FolderAnswer::Done : FolderAnswer::Refused;
}

FolderAnswer CaseFolder::write(const std::string& name, const std::string& contents,
                               std::string& problem) const {
    if (std::string why = fileNameProblem(name); !why.empty()) {
        problem = why;
        return FolderAnswer::Forbidden;
    }
    // A file that is there already is replaced only when it is a regular file (not a link).
    struct stat there {};
    // A failure here, as for a new name, is taken as no file in the way; the calls below report
    // what else is wrong.
    if (::fstatat(fd_, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(there.st_mode)) {
            problem = reasonOf(ELOOP);
            return FolderAnswer::Forbidden;
        }
        if (!S_ISREG(there.st_mode)) {
            problem = "is not a regular file";
            return FolderAnswer::Refused;
        }
    }
    std::random_device random;
    // At most 1 + 200 + 1 + 10 + 5 = 217 bytes, within the 255 a name may have. The leading dot
    // keeps the file out of names(), and being in the same folder lets the rename replace the
    // target in one step.
    const std::string temporary = "." + name.substr(0, 200) + "." + std::to_string(random()) + ".part";
    // O_EXCL makes a clash with an existing name fail instead of writing into that file.
    const int fd =
        ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::string("cannot be written (") + std::strerror(errno) + ")";
        return FolderAnswer::Refused;
    }
    std::size_t put = 0;
    bool written = true;
    while (put < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + put, contents.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        put += static_cast<std::size_t>(n);
    }
    // Synced before the rename; otherwise a crash could leave the final name on a file whose bytes
    // never reached the disk.
    written = written && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    written = ::close(fd) == 0 && written;
    if (!written || ::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(fd_, temporary.c_str(), 0);
        problem = std::string("cannot be written (") + std::strerror(error) + ")";
        return FolderAnswer::Refused;
    }
    ::fsync(fd_);
    return FolderAnswer::Done;
}

std::vector<std::string> CaseFolder::names(std::string_view suffix) const {
    std::vector<std::string> found;
    // A descriptor of its own (not a dup, which would share the read position with another
    // listing at the same time).
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return found;
    // From here the stream owns the descriptor and closedir closes it; only when this fails must
    // it be closed directly.
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The size test also keeps the subtraction below from wrapping: with ".json", a file named
        // just ".json" is left out. The dot test drops hidden files and the temporaries of write.
        if (name.size() <= suffix.size() || name.front() == '.' ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            !fileNameProblem(name).empty())
            continue;
        struct stat info {};
        if (::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            found.push_back(name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace radon::web
