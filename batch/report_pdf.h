#pragma once

#include <filesystem>
#include <string>

namespace radon {

// The design report as a PDF, for clients who want one: the page printed by headless Chromium
// (Debian's chromium), the one program here that lays out HTML for print.

// A report file named *.pdf is printed; any other name is the HTML page.
bool isPdfReport(const std::filesystem::path& file);

// The chromium on PATH, or an empty path.
std::filesystem::path chromiumOnPath();

// Why a PDF cannot be printed here, or "" when it can.
std::string pdfReportProblem(const std::filesystem::path& file);

// The page printed to the file, whole or not at all: printed into a private directory, checked to
// be a whole PDF, then written in place.
bool writeReportPdf(const std::filesystem::path& file, const std::string& html, std::string& problem);

}  // namespace radon
