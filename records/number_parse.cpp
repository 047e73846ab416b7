#include "records/number_parse.h"

#include <cctype>
#include <charconv>
#include <string>

namespace radon {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The decimal without its sign, in the form from_chars reads ("0.5e3" for "-.5D3"), or nothing
// when the text is not a decimal of the form.
std::optional<std::string> decimalForm(std::string_view text, bool& negative) {
    std::size_t at = 0;
    negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::string number;
    int mantissaDigits = 0;
    while (at < text.size() && isDigit(text[at])) number += text[at++], ++mantissaDigits;
    if (at < text.size() && text[at] == '.') {
        number += text[at++];
        while (at < text.size() && isDigit(text[at])) number += text[at++], ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;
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
    return number;
}

// Reads the decimal form; nothing for a value beyond the type (too large, or too small to be told
// from 0).
template <typename Number>
std::optional<Number> readDecimal(std::string_view text) {
    bool negative = false;
    const std::optional<std::string> number = decimalForm(text, negative);
    if (!number) return std::nullopt;
    Number value = 0;
    const auto result = std::from_chars(number->data(), number->data() + number->size(), value);
    if (result.ec != std::errc() || result.ptr != number->data() + number->size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::optional<float> parseNumber(std::string_view text) {
    return readDecimal<float>(text);
}

std::optional<double> parseDecimal(std::string_view text) {
    return readDecimal<double>(text);
}

}  // namespace radon
