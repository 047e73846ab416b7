#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace radon {

// A file of a new, unpredictable name beside the file it will replace (".NAME.<12 letters>.part"),
// created exclusively: it never follows or reuses a name that is there already, so a planted link
// cannot turn a write into the overwriting of another file. Removed when dropped unless placed.
class TemporaryFile {
  public:
    // Nothing when the directory of the target takes no new file. A writer's tag, when given, goes
    // into the name (".NAME.TAG.<12 letters>.part"), so that the leftovers of a writer that was
    // killed can be told from the temporaries of one that is still at work.
    static std::optional<TemporaryFile> besideTarget(const std::filesystem::path& target,
                                                     std::string_view writerTag = {});

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    int descriptor() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Writes all of the text at the end of the file.
    bool write(std::string_view text);
    // Flushes what was written to the disk.
    bool sync();
    // Flushes to the disk, closes and renames the file onto the target. False when any step failed
    // (the temporary is then gone and the target as it was).
    bool placeAt(const std::filesystem::path& target);
    // Hands the open descriptor to a writer that closes it itself (a stdio stream); the file is
    // still removed when dropped unless placed.
    int releaseDescriptor();
    // Closes the file and keeps it under its name, which it returns (empty when closing failed):
    // the caller removes or renames it.
    std::filesystem::path keep();
    // Renames the closed file onto the target (after releaseDescriptor's writer closed it).
    bool renameOnto(const std::filesystem::path& target);

  private:
    TemporaryFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    void discard();

    int fd_ = -1;
    std::filesystem::path path_;
    bool placed_ = false;
};

// Writes the text as the whole of the target file, through a temporary beside it: the target holds
// the new text or is as it was.
bool writeWholeFile(const std::filesystem::path& target, std::string_view contents,
                    std::string_view writerTag = {});

}  // namespace radon
