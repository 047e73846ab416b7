/*
 * Keeps a small set of numbered files in one directory, each held wholly in memory while open.
 * Opening for reading loads the contents and the read calls move a position through them; opening
 * for writing gathers lines that reach the disk only when the file is closed. Each slot is
 * therefore closed, reading or writing, and calls that do not suit its mode fail without changing
 * it. Names are matched without regard to letter case, and lookup, deletion and renaming all go
 * through the same search.
 */
#include "records/data_files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "records/number_parse.h"
#include "records/temporary_file.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can give.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

// Refusing both slashes and the two dot names keeps every accepted name inside the directory it is
// joined to. Control characters are refused as well.
bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c < 32 || c == 127) return false;
        if (std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

DataFiles::DataFiles(fs::path directory) : directory_(std::move(directory)) {}

DataFiles::~DataFiles() {
    // Files still open for writing are stored here, and a failure to store them goes unreported.
    // Call closeFile to learn the result, or abandonFile to drop the contents.
    closeAll();
}

// File numbers count from 1, so number 1 is element 0. Any number out of range gives nullptr,
// which callers must test.
DataFiles::OpenFile* DataFiles::slot(int number) {
    if (number < 1 || number > kFileCount) return nullptr;
    return &files_[static_cast<std::size_t>(number - 1)];
}

std::optional<fs::path> DataFiles::findFile(std::string_view name) const {
    if (!isPlainFileName(name)) return std::nullopt;
    const fs::path exact = directory_ / std::string(name);
    std::error_code error;
    // An exact match wins; only then is the directory searched, so "contour.dat" also finds
    // CONTOUR.DAT. If several names differ only in case, the one listed first is taken, and that
    // order is not fixed. A directory that cannot be opened gives an empty search.
    if (fs::is_regular_file(exact, error)) return exact;
    const std::string wanted = lowerCase(name);
    for (const auto& entry : fs::directory_iterator(directory_, error)) {
        if (lowerCase(entry.path().filename().string()) == wanted && entry.is_regular_file(error)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

bool DataFiles::openForWriting(int number, std::string_view name) {
    OpenFile* file = slot(number);
    if (file == nullptr || !isPlainFileName(name)) return false;
    // A file still open under this number is closed first, which stores it if it was being
    // written. A bad name is refused before this point and leaves that file open.
    closeFile(number);
    // An existing file keeps its spelling: writing "contour.dat" replaces CONTOUR.DAT instead of
    // adding a second file. Nothing on disk changes yet.
    file->target = findFile(name).value_or(directory_ / std::string(name));
    file->contents.clear();
    file->position = 0;
    file->failed = false;
    file->mode = OpenFile::Mode::Writing;
    return true;
}

bool DataFiles::openForReading(int number, std::string_view name) {
    OpenFile* file = slot(number);
    if (file == nullptr) return false;
    // The number is released before the search, so it stays closed when the file is not found.
    closeFile(number);
    const auto path = findFile(name);
    if (!path) return false;
    // Binary mode keeps carriage returns as they are; the read calls skip them as line ends.
    std::ifstream in(*path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    file->target = *path;
    file->contents = text.str();
    file->position = 0;
    file->failed = false;
    file->mode = OpenFile::Mode::Reading;
    return true;
}

bool DataFiles::writeItems(int number, const std::vector<Item>& items) {
    OpenFile* file = slot(number);
    if (file == nullptr || file->mode != OpenFile::Mode::Writing) return false;
    std::string line;
    for (const Item& item : items) {
        line += itemText(item);
        if (item.separator == Separator::Zone) {
            // Pads with blanks up to the start of the next zone, so the following item begins
            // there.
            line.resize(static_cast<std::size_t>(nextZoneStart(static_cast<int>(line.size())) - 1), ' ');
        } else if (item.separator == Separator::LineEnd) {
            // Items after a LineEnd item are not written. Every call ends its line anyway, with or
            // without such an item.
            break;
        }
    }
    file->contents += line + "\r\n";
    return true;
}

std::optional<float> DataFiles::readNumber(int number) {
    OpenFile* file = slot(number);
    if (file == nullptr || file->mode != OpenFile::Mode::Reading) return std::nullopt;
    const std::string& text = file->contents;
    std::size_t& at = file->position;
    while (at < text.size() && (text[at] == ' ' || isLineEnd(text[at]))) ++at;
    if (at >= text.size()) return std::nullopt;
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != ',' && !isLineEnd(text[at])) ++at;
    const std::string item = text.substr(start, at - start);
    // One comma after the item is used up with it, so two commas in a row enclose an empty item,
    // which reads as 0. For example, "5,,7 8" gives 5, 0, 7 and 8.
    if (at < text.size() && text[at] == ',') ++at;
    if (item.empty()) return 0.0f;
    return parseNumber(item);
}

std::optional<std::string> DataFiles::readText(int number) {
    OpenFile* file = slot(number);
    if (file == nullptr || file->mode != OpenFile::Mode::Reading) return std::nullopt;
    const std::string& text = file->contents;
    std::size_t& at = file->position;
    while (at < text.size() && (text[at] == ' ' || isLineEnd(text[at]))) ++at;
    if (at >= text.size()) return std::nullopt;
    std::string item;
    if (text[at] == '"') {
        const std::size_t close = text.find('"', at + 1);
        // Without a closing quote the text runs to the end of the file.
        const std::size_t end = close == std::string::npos ? text.size() : close;
        item = text.substr(at + 1, end - at - 1);
        // After the closing quote everything up to the next comma or line end is skipped. Commas
        // inside the quotes belong to the text, so "a, b",c with its quotes gives a, b and then c.
        at = close == std::string::npos ? text.size() : close + 1;
        while (at < text.size() && text[at] != ',' && !isLineEnd(text[at])) ++at;
    } else {
        const std::size_t start = at;
        while (at < text.size() && text[at] != ',' && !isLineEnd(text[at])) ++at;
        item = text.substr(start, at - start);
        while (!item.empty() && item.back() == ' ') item.pop_back();
    }
    if (at < text.size() && text[at] == ',') ++at;
    return item;
}

// Only a file open for writing can fail to be stored; closing one open for reading, or a number
// not in use, gives true. The slot is emptied in either case, so the contents cannot be stored
// again after a failure.
bool DataFiles::closeFile(int number) {
    OpenFile* file = slot(number);
    if (file == nullptr) return false;
    bool stored = true;
    if (file->mode == OpenFile::Mode::Writing) {
        stored = writeWholeFile(file->target, file->contents);
    }
    *file = OpenFile{};
    return stored;
}

void DataFiles::closeAll() {
    for (int number = 1; number <= kFileCount; ++number) closeFile(number);
}

void DataFiles::abandonFile(int number) {
    if (OpenFile* file = slot(number)) *file = OpenFile{};
}

bool DataFiles::deleteFile(std::string_view name) {
    const auto path = findFile(name);
    if (!path) return false;
    std::error_code error;
    return fs::remove(*path, error) && !error;
}

RenameResult DataFiles::renameFile(std::string_view from, std::string_view to) {
    if (!isPlainFileName(to)) return RenameResult::Failed;
    const auto source = findFile(from);
    if (!source) return RenameResult::SourceMissing;
    const auto existing = findFile(to);
    std::error_code error;
    // Because the search ignores case, the file found may be the source itself, as when
    // contour.dat becomes CONTOUR.DAT. Only a different file counts as an obstacle; if the
    // comparison fails, the target is also treated as taken.
    if (existing && !fs::equivalent(*existing, *source, error)) return RenameResult::TargetExists;
    const fs::path target = directory_ / std::string(to);
    if (existing) {
        // Only the letter case changes.
        fs::rename(*source, target, error);
        return error ? RenameResult::Failed : RenameResult::Renamed;
    }
    // A hard link never replaces an existing file, so a file appearing meanwhile is kept.
    if (::link(source->c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) return RenameResult::TargetExists;
        // These three errors can mean that hard links are not possible here, so a plain rename is
        // tried; other errors end the attempt.
        if (errno != EPERM && errno != EXDEV && errno != ENOTSUP) return RenameResult::Failed;
        fs::rename(*source, target, error);
        return error ? RenameResult::Failed : RenameResult::Renamed;
    }
    // For a moment the file has both names. If the old one cannot be removed, the new one is taken
    // away again so that a failed rename leaves the old name.
    if (::unlink(source->c_str()) != 0) {
        ::unlink(target.c_str());
        return RenameResult::Failed;
    }
    return RenameResult::Renamed;
}

}  // namespace radon
