#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/separator.h"

namespace radon {

enum class RenameResult {
    Renamed,
    SourceMissing,  // no file of the old name
    TargetExists,   // a file of the new name is already there; nothing was changed
    Failed,         // the system refused (bad name, read-only directory, ...)
};

// The two numbered data files of a program, in one directory. Names are matched without regard
// to letter case. A file open for writing is kept in memory, written to a temporary of a new name
// beside it when closed and renamed into place, so a file is written whole or not at all.
class DataFiles {
  public:
    static constexpr int kFileCount = 2;

    explicit DataFiles(std::filesystem::path directory = ".");
    ~DataFiles();
    DataFiles(const DataFiles&) = delete;
    DataFiles& operator=(const DataFiles&) = delete;

    bool openForWriting(int number, std::string_view name);
    bool openForReading(int number, std::string_view name);
    // One write statement: one line of items joined by their separators, CRLF at the end.
    bool writeItems(int number, const std::vector<Item>& items);
    std::optional<float> readNumber(int number);
    std::optional<std::string> readText(int number);
    // Flushes and closes; a file written is put in place now. False when that failed.
    bool closeFile(int number);
    void closeAll();
    // Drops a file open for writing without putting it in place.
    void abandonFile(int number);
    bool deleteFile(std::string_view name);
    RenameResult renameFile(std::string_view from, std::string_view to);

    // The path of the existing file matching the name in any letter case, if there is one.
    std::optional<std::filesystem::path> findFile(std::string_view name) const;
    bool exists(std::string_view name) const { return findFile(name).has_value(); }
    const std::filesystem::path& directory() const { return directory_; }

  private:
    struct OpenFile {
        enum class Mode { Closed, Writing, Reading } mode = Mode::Closed;
        std::filesystem::path target;  // where a written file goes when closed
        std::string contents;          // text to write, or text read
        std::size_t position = 0;      // read position
        bool failed = false;
    };
    OpenFile* slot(int number);

    std::filesystem::path directory_;
    std::array<OpenFile, kFileCount> files_;
};

// Reads the first Count numbers of the named file as file `number` and closes it again: nothing
// when the file is missing or holds fewer numbers.
template <std::size_t Count>
std::optional<std::array<float, Count>> readNumberRecord(DataFiles& files, int number,
                                                         std::string_view name) {
    if (!files.openForReading(number, name)) return std::nullopt;
    std::array<float, Count> numbers{};
    for (float& value : numbers) {
        const std::optional<float> read = files.readNumber(number);
        if (!read) {
            files.closeFile(number);
            return std::nullopt;
        }
        value = *read;
    }
    files.closeFile(number);
    return numbers;
}

// Whether a text is a plain file name for the current directory (no path, no reserved characters).
bool isPlainFileName(std::string_view name);

}  // namespace radon
