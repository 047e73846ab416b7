/*
 * Reads a generated HTML page back for tests with regular expressions and plain string searches,
 * not with an HTML parser. Figures are found by their data-figure attribute and pictures by their
 * data URI. Nothing is kept between calls, so each one searches the whole page again.
 */
#pragma once

// Reading a design report back: its named figures, its pictures, what it refers to.
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace radon::testing {

// The text of the cell that carries data-figure="name", or nothing.
inline std::optional<std::string> reportFigure(const std::string& html, const std::string& name) {
    const std::regex cell("data-figure=\"" + name + "\"[^>]*>([^<]*)<");
    std::smatch match;
    if (!std::regex_search(html, match, cell)) return std::nullopt;
    return match[1].str();
}

inline double reportNumber(const std::string& html, const std::string& name) {
    const std::optional<std::string> text = reportFigure(html, name);
    // A missing figure gives -1e300 instead of an exception, so EXPECT_NEAR against an ordinary
    // value fails.
    return text ? std::stod(*text) : -1e300;
}

inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The bytes of every PNG data URI of the page, in order.
inline std::vector<std::string> reportPngs(const std::string& html) {
    const std::string marker = "data:image/png;base64,";
    std::vector<std::string> pngs;
    for (std::size_t at = html.find(marker); at != std::string::npos; at = html.find(marker, at + 1)) {
        std::string bytes;
        unsigned bits = 0;
        int count = 0;
        for (std::size_t i = at + marker.size(); i < html.size() && html[i] != '"' && html[i] != '='; ++i) {
            const char c = html[i];
            const int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                              : c >= 'a' && c <= 'z' ? c - 'a' + 26
                              : c >= '0' && c <= '9' ? c - '0' + 52
                              : c == '+'             ? 62
                                                     : 63;
            // Each character adds six bits and each full eight make a byte: "iV" is 34 and 21, so
            // bits is 2197 with count 12, and 2197 >> 4 gives 0x89, the first byte of a PNG.
            bits = bits << 6 | static_cast<unsigned>(value);
            count += 6;
            if (count >= 8) {
                count -= 8;
                bytes += static_cast<char>(bits >> count & 0xff);
            }
        }
        pngs.push_back(bytes);
    }
    return pngs;
}

}  // namespace radon::testing
