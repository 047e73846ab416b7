/*
 * Splits CSV text into trimmed cells and reads numbers from them. The separator that csvRows finds
 * stays in the table, because csvNumber needs it to tell whether a comma can be a decimal one.
 */
#include "batch/csv_rows.h"

#include <sstream>

#include "records/number_parse.h"

namespace radon {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string trimmed(const std::string& cell) {
    const std::size_t first = cell.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return cell.substr(first, cell.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

CsvRows csvRows(const std::string& text) {
    CsvRows table;
    std::istringstream lines(text.rfind(kByteOrderMark, 0) == 0 ? text.substr(3) : text);
    std::string line;
    bool headerSeen = false;
    // Skipped rows are counted too, so that a row number in a message matches the file.
    for (int row = 1; std::getline(lines, line); ++row) {
        const std::string content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        if (!headerSeen) {
            headerSeen = true;
            if (content.find(';') != std::string::npos) table.separator = ';';
        }
        CsvRow read{row, {}};
        std::istringstream parts(line);
        std::string cell;
        while (std::getline(parts, cell, table.separator)) read.cells.push_back(trimmed(cell));
        table.rows.push_back(std::move(read));
    }
    return table;
}

std::optional<double> csvNumber(const std::string& cell, const CsvRows& table) {
    // In a table with semicolons 1,5 is read as 1.5, while a cell with both marks, such as
    // 1.234,5, goes to parseDecimal unchanged.
    if (table.separator != ';' || cell.find(',') == std::string::npos || cell.find('.') != std::string::npos)
        return parseDecimal(cell);
    std::string pointed = cell;
    for (char& c : pointed)
        if (c == ',') c = '.';
    return parseDecimal(pointed);
}

}  // namespace radon
