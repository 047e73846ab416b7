/*
 * Takes nlohmann's own dump and copies it character by character, rewriting only the fractional
 * numbers outside strings, so layout and key order stay as they were.
 */
#include "batch/json_dump.h"

#include <array>
#include <charconv>
#include <system_error>

namespace radon {

std::string jsonDump(const CaseJson& json, int indent) {
    const std::string text = json.dump(indent);
    std::string shortest;
    shortest.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            shortest += c;
            // An escaped character is copied along with its backslash, so that \" does not end the
            // string early.
            if (c == '\\' && i + 1 < text.size())
                shortest += text[++i];
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        if (c == '"') inString = true;
        if (c != '-' && !(c >= '0' && c <= '9')) {
            shortest += c;
            ++i;
            continue;
        }
        const std::size_t end = text.find_first_not_of("0123456789+-.eE", i);
        const std::string number = text.substr(i, end - i);
        i = end == std::string::npos ? text.size() : end;
        double value = 0;
        const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
        // Whole numbers stay as written: passing through a double would alter large ones, such as
        // 9007199254740993.
        if (number.find_first_of(".eE") == std::string::npos || read.ec != std::errc()) {
            shortest += number;
            continue;
        }
        std::array<char, 32> digits{};
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        std::string fewest(digits.data(), written.ptr);
        // Still a fraction to a reader, as nlohmann writes 25.0.
        if (fewest.find_first_of(".e") == std::string::npos) fewest += ".0";
        // The rewritten form wins only when strictly shorter: 0.10000000000000001 becomes 0.1,
        // while 25.0 stays.
        shortest += fewest.size() < number.size() ? fewest : number;
    }
    return shortest;
}

}  // namespace radon
