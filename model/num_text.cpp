/*
 * Writes a number by letting snprintf round it to 7 significant digits, then rearranging the
 * digits that are left. The value is split into digits and a decimal exponent, and that pair alone
 * decides between fixed and exponent form. Sign, zero and non-finite values are settled before the
 * split.
 */
#include "model/num_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace radon {

namespace {

constexpr int kSignificantDigits = 7;

// Digits of the magnitude rounded to 7 significant digits, without trailing zeros, and the
// decimal exponent of the first digit.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal roundedDecimal(double magnitude) {
    char buffer[32];
    // The exponent is read back from the rounded text because rounding can carry into it: 99999996
    // prints as 1.000000e+08.
    std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
    // buffer holds d.dddddde[+-]xx
    Decimal decimal;
    for (const char* p = buffer; *p != 'e'; ++p) {
        if (*p != '.') decimal.digits += *p;
    }
    decimal.exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
    return decimal;
}

// Digits "12" with exponent 3 are padded to "1200", "125" with exponent 1 becomes "12.5", and "5"
// with exponent -2 becomes ".05", with no zero before the point.
std::string fixedForm(const Decimal& d) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent >= 0) {
        const int integerDigits = d.exponent + 1;
        std::string text = d.digits.substr(0, std::min(count, integerDigits));
        text.append(std::max(0, integerDigits - count), '0');
        if (count > integerDigits) text += "." + d.digits.substr(integerDigits);
        return text;
    }
    return "." + std::string(-d.exponent - 1, '0') + d.digits;
}

// Zeros between the point and the first digit use up places too: .00012 needs 3 + 2 and fits,
// while 1.5E-07 would need 6 + 2 and does not.
bool fitsFixedForm(const Decimal& d) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent >= 0) return d.exponent + 1 <= kSignificantDigits;
    return (-d.exponent - 1) + count <= kSignificantDigits;
}

std::string exponentForm(const Decimal& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return text + exponent;
}

}  // namespace

std::string numText(float value) {
    const std::string sign = std::signbit(value) && value != 0.0f ? "-" : " ";
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude == 0.0) return sign + "0";
    // Infinities and NaN must leave here: their printed text has no 'e', which the digit loop
    // relies on to stop.
    if (!std::isfinite(magnitude)) return sign + (std::isnan(magnitude) ? "NaN" : "Inf");
    const Decimal decimal = roundedDecimal(magnitude);
    return sign + (fitsFixedForm(decimal) ? fixedForm(decimal) : exponentForm(decimal));
}

std::string numText(std::int16_t value) {
    return numText(static_cast<float>(value));
}

}  // namespace radon
