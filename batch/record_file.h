#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace radon {

class DataFiles;

// Reads a record file given by any path and name (a copy of SUCTPIT.TMP, a MATSIM.TMP in another
// directory) with the model's own reader, which knows the record by its usual name only: the
// file is copied under that name into a private directory and read there. problem says why
// nothing was read: the file cannot be read, or the reader found no whole record in it.
// The description says what a whole record is ("the 17 numbers of a SUCTPIT.TMP run record").
// Reads a regular file of at most maxBytes whole; a device, a pipe, a directory or a larger file is
// refused at once with the reason ("is not a regular file", "is 400000 bytes long; ...").
// `kind` names what the file should be, for the reasons ("a SUCTPIT.TMP", "a case").
bool readRegularFile(const std::filesystem::path& file, const std::string& kind, std::size_t maxBytes,
                     std::string& contents, std::string& problem);

// Reads a table of text (a fan curve, a field test) of at most 1 MB with readRegularFile and hands
// it to the parser; the reason of either names the file.
bool readTextTable(const std::filesystem::path& file, const std::string& kind,
                   const std::function<bool(const std::string& text, std::string& problem)>& parse,
                   std::string& problem);

bool readRecordFile(const std::filesystem::path& file, const std::string& usualName,
                    const std::string& description, const std::function<bool(DataFiles&)>& reader,
                    std::string& problem);

}  // namespace radon
