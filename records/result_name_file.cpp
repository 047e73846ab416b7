/*
 * Stores one file name as a single text line and reads it back. The reader closes the file whether
 * or not readText found a text.
 */
#include "records/result_name_file.h"

#include "records/data_files.h"

namespace radon {

namespace {
constexpr const char* kNameFile = "NFILE.NMA";
}  // namespace

bool writeResultFileName(DataFiles& files, std::string_view name) {
    if (!files.openForWriting(1, kNameFile)) return false;
    if (!files.writeItems(1, {textItem(std::string(name), Separator::LineEnd)})) {
        files.abandonFile(1);
        return false;
    }
    return files.closeFile(1);
}

std::optional<std::string> readResultFileName(DataFiles& files) {
    if (!files.openForReading(1, kNameFile)) return std::nullopt;
    std::optional<std::string> name = files.readText(1);
    files.closeFile(1);
    // An empty text counts as no name, so the caller never receives an empty string.
    if (name && name->empty()) return std::nullopt;
    return name;
}

}  // namespace radon
