#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "picture/rgb_image.h"

namespace radon {

// The pieces of the design report's one HTML page: text made safe for HTML, the page with its
// styles (screen and print, A4 and Letter), tables and pictures written into the page itself, so
// that the file needs nothing beside it.

// Text as HTML, for element text and for quoted attribute values alike: names from files (a
// hole, a test point, a case file) can never become markup, whichever quote an attribute uses.
std::string htmlEscape(std::string_view text);

// The image as a PNG in a data: URI; empty when it could not be encoded.
std::string pngDataUri(const RgbImage& image);

// A figure to `digits` significant digits ("%.*g"); never "-0".
std::string figureText(double value, int digits = 4);

// A figure to `digits` significant digits written out in full (3920, 0.0481), never "-0": the
// figures a reader compares, to the digits that mean something.
std::string significantText(double value, int digits);

// A figure to `decimals` places after the point (an efficiency to 0.1 %), never "-0".
std::string fixedText(double value, int decimals);

// A permeability to three significant digits (5.40e-07).
std::string permeabilityText(double value);

// A table, all of it text that the writer escapes: the id, the caption, the headings and the
// cells with their attributes. A figure cell can carry the name of what it shows (data-figure),
// so that a reader of the page finds it without parsing the layout.
struct ReportCell {
    std::string text;
    std::string figure;   // the data-figure name, or ""
    std::string sortKey;  // a number to sort by when it differs from the text, or ""
};
struct ReportTable {
    std::string id;
    std::string caption;
    std::vector<std::string> header;  // text
    std::vector<std::vector<ReportCell>> rows;
    std::vector<bool> marked;  // rows to mark (the best cases); empty or one per row
    bool sortable = false;     // headers sort the rows when clicked
};
std::string reportTableHtml(const ReportTable& table);

// The whole page: the title, the body and, for sortable tables, the short script that sorts them.
// Its Content-Security-Policy lets the page run that script alone (named by its digest), show
// pictures only from data: URIs and fetch nothing.
std::string reportPageHtml(const std::string& title, const std::string& body, bool withSortScript);

// The page's Content-Security-Policy, with or without the sort script.
std::string reportContentSecurityPolicy(bool withSortScript);

}  // namespace radon
