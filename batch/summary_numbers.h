#pragma once

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

namespace radon {

// How the summaries write their numbers, in one place for every kind of run.

// Every digit of the value: the shortest decimal that reads back as the same float or double.
inline std::string jsonNumber(float value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}
inline std::string jsonNumber(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// A converted unit, to seven significant digits (as the study tables give them).
inline std::string derivedNumber(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.7g", value);
    return text.data();
}

// A figure a person reads beside the exact one: four significant digits.
inline std::string fourDigits(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.4g", value);
    return text.data();
}

// A solver's relative residual: "5.5e-09".
inline std::string residualText(double residual) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1e", residual);
    return text.data();
}

}  // namespace radon
