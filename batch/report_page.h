#pragma once

#include <string>
#include <vector>

#include "picture/rgb_image.h"

namespace radon {

// The pieces of the design report's one HTML page: text made safe for HTML, the page with its
// styles (screen and print, A4 and Letter), tables and pictures written into the page itself, so
// that the file needs nothing beside it.

std::string htmlEscape(const std::string& text);

// The image as a PNG in a data: URI; empty when it could not be encoded.
std::string pngDataUri(const RgbImage& image);

// A figure to `digits` significant digits ("%.*g").
std::string figureText(double value, int digits = 4);

// A table; a cell is HTML already (escape text first). A figure cell can carry the name of what
// it shows (data-figure), so that a reader of the page finds it without parsing the layout.
struct ReportCell {
    std::string html;
    std::string figure;   // the data-figure name, or ""
    std::string sortKey;  // a number to sort by when it differs from the text, or ""
};
struct ReportTable {
    std::string id;
    std::string caption;
    std::vector<std::string> header;
    std::vector<std::vector<ReportCell>> rows;
    std::vector<bool> marked;  // rows to mark (the best cases); empty or one per row
    bool sortable = false;     // headers sort the rows when clicked
};
std::string reportTableHtml(const ReportTable& table);

// The whole page: the title, the body and, for sortable tables, the short script that sorts them.
std::string reportPageHtml(const std::string& title, const std::string& body, bool withSortScript);

}  // namespace radon
