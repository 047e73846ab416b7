/*
 * Checks the text against a strict grammar while copying it into a form std::from_chars accepts,
 * then converts the copy. The copy is needed because from_chars takes neither a leading plus nor a
 * D exponent. Blanks and words such as "inf" are refused.
 */
#include "records/number_parse.h"

#include <cctype>
#include <charconv>
#include <string>

namespace radon {

namespace {
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

std::optional<float> parseNumber(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::string number;
    int mantissaDigits = 0;
    while (at < text.size() && isDigit(text[at])) number += text[at++], ++mantissaDigits;
    if (at < text.size() && text[at] == '.') {
        number += text[at++];
        while (at < text.size() && isDigit(text[at])) number += text[at++], ++mantissaDigits;
    }
    // Digits on both sides of the point count, so "5." and ".5" pass but "." and an empty text do
    // not.
    if (mantissaDigits == 0) return std::nullopt;
    // Each of the four letters is copied as "e": "1.5D+3" becomes "1.5e+3", which is 1500.
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        std::string exponent = "e";
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent += text[at++];
        int exponentDigits = 0;
        while (at < text.size() && isDigit(text[at])) exponent += text[at++], ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
        number += exponent;
    }
    if (at != text.size()) return std::nullopt;
    if (number.front() == '.') number.insert(0, "0");
    float value = 0.0f;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // A magnitude above the float range, such as 1e39, gives nothing rather than infinity.
    if (result.ec == std::errc::result_out_of_range) {
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace radon
