#pragma once

#include <optional>
#include <string>
#include <vector>

namespace radon {

// The rows of a small table saved as CSV, as spreadsheets and people save them: a byte-order mark
// at the start is skipped, and so are empty rows and rows whose first character is # (comments).
// The cells are split at the separator and trimmed of blanks. The separator is a comma, or a
// semicolon when the first row read (the header) holds one: a spreadsheet set to a language that
// writes decimal commas saves its CSV so, and its numbers may then be written 1,5.
struct CsvRow {
    int row = 0;  // of the file, 1-based, for messages
    std::vector<std::string> cells;
};
struct CsvRows {
    char separator = ',';
    std::vector<CsvRow> rows;
};
CsvRows csvRows(const std::string& text);

// A cell's number, read as every table of the batch tool reads one (records/number_parse.h), a
// decimal comma taken as a point in a table separated by semicolons. Nothing for any other text.
std::optional<double> csvNumber(const std::string& cell, const CsvRows& table);

}  // namespace radon
