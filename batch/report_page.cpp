/*
 * Turns report values, text, images and tables into strings and joins them into one self-contained
 * HTML page. Numbers become text through the formatting functions, which share one clean-up of
 * negative zero, and reportTableHtml escapes the strings it is given as it writes them.
 * reportPageHtml escapes the title but inserts the body as it comes, so callers must build the
 * body from markup whose text is already escaped. The sort script is one constant used twice,
 * hashed for the policy and written into the page, and the two uses must stay byte for byte the
 * same. No state is kept between calls.
 */
#include "batch/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "batch/digest.h"
#include "picture/picture_png.h"

namespace radon {

namespace {

// A character's position is the 6-bit value it encodes, so the order is part of the format.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each group of three bytes becomes 24 bits and then four characters of 6 bits. A short last group
// is filled with zero bits and padded: the single byte "M" (77) gives 19 and 16, so "TQ==". Empty
// input gives empty text.
std::string base64(const std::string& bytes) {
    std::string text;
    // Four characters for each started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const auto byte = [&](std::size_t at) {
            // The step through unsigned char matters where char is signed: a byte of 0x80 or more
            // would otherwise extend its sign over the other bytes of the triple. Places past the
            // end read as 0.
            return at < bytes.size() ? static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) : 0u;
        };
        const unsigned triple = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        text += kAlphabet[triple >> 18 & 63];
        text += kAlphabet[triple >> 12 & 63];
        // Without a second byte these 6 bits are filler, so the padding sign takes their place;
        // the next line does the same for the third byte.
        text += i + 1 < bytes.size() ? kAlphabet[triple >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? kAlphabet[triple & 63] : '=';
    }
    return text;
}

// Printed on A4 (210 x 297 mm) and Letter (8.5 x 11 in): the page keeps to the narrower A4 width
// and the shorter Letter height, so the one layout fits both; figures and tables are not split.
const char kStyle[] = R"css(
:root { color: #1a1a1a; font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10.5pt; }
body { max-width: 180mm; margin: 1.5em auto; padding: 0 1em; line-height: 1.35; }
h1 { font-size: 16pt; margin: 0 0 0.2em; }
h2 { font-size: 13pt; margin: 1.2em 0 0.4em; border-bottom: 1px solid #999; }
h3 { font-size: 11pt; margin: 1em 0 0.3em; }
p.lead { margin: 0 0 1em; color: #444; }
table { border-collapse: collapse; margin: 0.4em 0 0.8em; font-size: 9.5pt; }
th, td { border: 1px solid #bbb; padding: 2px 6px; text-align: left; vertical-align: top; }
th { overflow-wrap: normal; word-break: normal; }
#study-table { font-size: 7.5pt; }
#study-table th, #study-table td { padding: 1px 2px; }
#study-table th { font-weight: 600; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
#project-table td.n { text-align: left; }
th { background: #eee; }
table.sortable th { cursor: pointer; }
table.sortable th::after { content: " \2195"; color: #888; }
tr.best td { background: #e3f2d9; font-weight: bold; }
figure { margin: 0.6em 0 1em; break-inside: avoid; page-break-inside: avoid; }
figure svg, figure img { width: 100%; height: auto; display: block; }
figcaption { font-size: 9pt; color: #444; margin-top: 0.3em; }
.verdict { border-left: 4px solid #7a1f8f; padding: 0.3em 0.8em; background: #f6eff8; }
section { break-inside: auto; }
table, .verdict { break-inside: avoid; page-break-inside: avoid; }
.title-page h1 { font-size: 20pt; margin-top: 1em; }
.title-page { margin-bottom: 2em; }
h2.part { font-size: 14pt; border-bottom: 2px solid #7a1f8f; }
@page { margin: 15mm; }
@media print {
  :root { font-size: 9.5pt; }
  body { max-width: none; margin: 0; padding: 0; }
  /* The title page stands alone; a part of the report starts a page; a heading stays with what
     follows it, and a heading with its figure is one block. */
  .title-page { break-after: page; page-break-after: always; }
  section.part { break-before: page; page-break-before: always; }
  h1, h2, h3 { break-after: avoid; page-break-after: avoid; }
  .keep { break-inside: avoid; page-break-inside: avoid; }
  table.sortable th::after { content: ""; }
}
)css";

// Sorts a table by the column clicked, numbers as numbers, again to reverse.
const char kSortScript[] = R"js(
document.querySelectorAll("table.sortable").forEach(function (table) {
  table.querySelectorAll("th").forEach(function (th, column) {
    th.addEventListener("click", function () {
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      var up = th.getAttribute("data-order") !== "up";
      table.querySelectorAll("th").forEach(function (other) { other.removeAttribute("data-order"); });
      th.setAttribute("data-order", up ? "up" : "down");
      function key(row) {
        var cell = row.cells[column];
        var text = cell.hasAttribute("data-sort") ? cell.getAttribute("data-sort") : cell.textContent;
        var number = parseFloat(text);
        return isNaN(number) ? text : number;
      }
      rows.sort(function (a, b) {
        var x = key(a), y = key(b);
        if (typeof x !== typeof y) { x = String(x); y = String(y); }
        return (x < y ? -1 : x > y ? 1 : 0) * (up ? 1 : -1);
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
});
)js";

}  // namespace

// Works in one pass over the input, so the ampersands it inserts are not escaped again. Calling it
// on text already escaped would escape those, so text must go through it once. Bytes of multi-byte
// UTF-8 characters match no case and pass unchanged.
std::string htmlEscape(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                safe += "&amp;";
                break;
            case '<':
                safe += "&lt;";
                break;
            case '>':
                safe += "&gt;";
                break;
            case '"':
                safe += "&quot;";
                break;
            case '\'':
                safe += "&#39;";
                break;
            default:
                safe += c;
        }
    }
    return safe;
}

// The PNG writer wants a FILE, so a memory stream collects its output without a file on disk.
std::string pngDataUri(const RgbImage& image) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = ::open_memstream(&buffer, &size);
    if (memory == nullptr) return "";
    const bool written = writeRgbPng(image, memory).written();
    // The stream sets buffer and size for good when it is flushed or closed, so the close must
    // come before they are read. The buffer then belongs to this function, and it is freed before
    // the result is checked so that a failed encoding releases it too.
    std::fclose(memory);
    std::string bytes(buffer, size);
    std::free(buffer);
    if (!written) return "";
    return "data:image/png;base64," + base64(bytes);
}

namespace {

// "-0", "-0.0" and "-0e+00" are zero to a reader.
std::string withoutNegativeZero(std::string text) {
    // Compares where the first nonzero digit stands with where the exponent starts; a missing one
    // counts as the largest position. "-0.0" has neither, so the sign goes; in "-5.40e-07" the 5
    // at position 1 comes before the e at 5, so it stays.
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") >= text.find_first_of("eE"))
        text.erase(0, 1);
    return text;
}

}  // namespace

// With %g trailing zeros are dropped and large values turn to an exponent: at 4 digits 0.5 stays
// "0.5" and 12346 becomes "1.235e+04".
std::string figureText(double value, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return withoutNegativeZero(text);
}

std::string significantText(double value, int digits) {
    // Zero and non-finite values leave here because their logarithm has no finite value to cast to
    // int.
    if (!std::isfinite(value) || value == 0) return figureText(value, digits);
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Beyond the range a person reads in full, the exponent says it better.
    if (exponent < -5 || exponent >= 9) return figureText(value, digits);
    // For 0.04812 at 3 digits the exponent is -2, so 4 decimals and a unit of 0.0001 give
    // "0.0481". For 3921.7 the exponent is 3, the decimals stop at 0 and the unit is 10.
    const int decimals = std::max(0, digits - 1 - exponent);
    const double unit = std::pow(10.0, exponent - digits + 1);
    char text[48];
    // Rounding to the unit first is what clears digits left of the point: 3921.7 becomes 392 * 10
    // = 3920, where the format alone would print 3922.
    std::snprintf(text, sizeof text, "%.*f", decimals, std::round(value / unit) * unit);
    return withoutNegativeZero(text);
}

// The sign is examined after rounding, so -0.04 to one place prints as "-0.0" and comes out as
// "0.0".
std::string fixedText(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return withoutNegativeZero(text);
}

// Unlike figureText this keeps trailing zeros, so permeabilities line up with two decimals each.
std::string permeabilityText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2e", value);
    return withoutNegativeZero(text);
}

std::string reportTableHtml(const ReportTable& table) {
    std::string html = "<table";
    if (!table.id.empty()) html += " id=\"" + htmlEscape(table.id) + "\"";
    if (table.sortable) html += " class=\"sortable\"";
    html += ">";
    if (!table.caption.empty()) html += "<caption>" + htmlEscape(table.caption) + "</caption>";
    html += "<thead><tr>";
    // Headings go in a thead of their own because the sort script reorders the rows of the first
    // tbody and must leave them in place.
    for (const std::string& head : table.header) html += "<th>" + htmlEscape(head) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // A row beyond the end of marked counts as unmarked, so an empty vector marks nothing.
        const bool best = r < table.marked.size() && table.marked[r];
        html += best ? "<tr class=\"best\">" : "<tr>";
        // The sort script picks a cell by the index of the clicked heading, so rows of a sortable
        // table need a cell under every heading.
        for (const ReportCell& cell : table.rows[r]) {
            // A cell counts as a number by its figure name or sort key, not by its text; a number
            // given as bare text is laid out like words.
            const bool number = !cell.figure.empty() || !cell.sortKey.empty();
            html += number ? "<td class=\"n\"" : "<td";
            if (!cell.figure.empty()) html += " data-figure=\"" + htmlEscape(cell.figure) + "\"";
            // The script reads this before the visible text. It parses "1,200" as 1, so such a
            // cell needs the key "1200".
            if (!cell.sortKey.empty()) html += " data-sort=\"" + htmlEscape(cell.sortKey) + "\"";
            html += ">" + htmlEscape(cell.text) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody></table>\n";
}

std::string reportContentSecurityPolicy(bool withSortScript) {
    // The script is named by the digest of the very text between its tags. The policy is ours
    // alone (base64 has no quote), so it goes into its attribute as it is.
    const std::string scripts = withSortScript ? "'sha256-" + sha256Base64(kSortScript) + "'" : "'none'";
    // What is not listed falls back to 'none'. The data: source admits the pictures from
    // pngDataUri, and 'unsafe-inline' is needed for the page's own style element.
    return "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src " + scripts;
}

// The policy stands in the head before the style and the script, since a policy in a meta element
// does not cover content that precedes it.
std::string reportPageHtml(const std::string& title, const std::string& body, bool withSortScript) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
        reportContentSecurityPolicy(withSortScript) + "\">\n<title>" + htmlEscape(title) +
        "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n" + body;
    // The script looks up the tables as soon as it runs, so it has to follow the body. Nothing,
    // not even a newline, may be added between the tags, or the digest no longer matches and the
    // browser refuses the script.
    if (withSortScript) html += std::string("<script>") + kSortScript + "</script>\n";
    return html + "</body>\n</html>\n";
}

}  // namespace radon
