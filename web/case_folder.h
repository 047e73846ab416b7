#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radon::web {

// The largest case the server reads or takes in a request, as the record readers keep to.
inline constexpr std::size_t kLargestCaseBytes = 64 * 1024;

// Why a name given by a page cannot name a file of the folder, or "": a name is one file of the
// folder itself (no '/', so no "..", no absolute path), of printable characters, at most 255 bytes.
std::string fileNameProblem(std::string_view name);

// How a file of the folder was read or written: a name out of the folder or a link is forbidden.
enum class FolderAnswer { Done, Forbidden, Missing, Refused };

// The folder the server reads and writes, held open from the start, so that every file is opened
// relative to it (openat) and never through a link: a link in the folder is refused, wherever it
// points. The problems give the reason; the caller names the file.
class CaseFolder {
  public:
    explicit CaseFolder(const std::string& path);
    ~CaseFolder();
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // A regular file of at most maxBytes, whole.
    FolderAnswer read(const std::string& name, std::size_t maxBytes, std::string& contents,
                      std::string& problem) const;
    // Written whole or not at all: a temporary file beside it, synced, then renamed over it.
    FolderAnswer write(const std::string& name, const std::string& contents, std::string& problem) const;
    // The names of the regular files (not links) that end with the suffix, sorted.
    std::vector<std::string> names(std::string_view suffix) const;

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace radon::web
