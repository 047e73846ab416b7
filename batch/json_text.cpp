#include "batch/json_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace radon {

namespace {

// What a message shows of a value or a text, in bytes.
constexpr std::size_t kShownLength = 40;

// The text cut to at most `most` bytes, not inside a UTF-8 character.
std::string_view cutAt(std::string_view text, std::size_t most) {
    if (text.size() <= most) return text;
    std::size_t end = most;
    for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back)
        --end;
    return text.substr(0, end);
}

// Appends the value's JSON, stopping once the text is longer than a message shows: the nesting
// it goes down is bounded by that length, whatever the value's depth.
void appendShown(const CaseJson& value, std::string& text) {
    if (text.size() > kShownLength) return;
    if (value.is_array()) {
        text += '[';
        bool first = true;
        for (const CaseJson& entry : value) {
            if (text.size() > kShownLength) return;
            if (!first) text += ',';
            first = false;
            appendShown(entry, text);
        }
        text += ']';
    } else if (value.is_object()) {
        text += '{';
        bool first = true;
        for (const auto& [key, entry] : value.items()) {
            if (text.size() > kShownLength) return;
            if (!first) text += ',';
            first = false;
            text += jsonOutput(CaseJson(std::string(cutAt(key, kShownLength + 1))));
            text += ':';
            appendShown(entry, text);
        }
        text += '}';
    } else if (value.is_string()) {
        text +=
            jsonOutput(CaseJson(std::string(cutAt(value.get_ref<const std::string&>(), kShownLength + 1))));
    } else {
        text += value.dump();
    }
}

// A problem the parser does not look for, at its place in the text.
struct Spot {
    std::size_t offset = 0;
    std::string reason;
};

// A list or an object being read, and where it lies.
struct Frame {
    bool object = false;
    bool expectKey = false;  // the next string is a key
    std::string place;       // of the list or object, "pits[1]"
    std::string key;         // of the value being read
    std::size_t index = 0;   // of the entry being read
    std::unordered_set<std::string> keys;
};

std::string placeIn(const std::vector<Frame>& frames) {
    if (frames.empty()) return "";
    const Frame& frame = frames.back();
    if (!frame.object) return frame.place + "[" + std::to_string(frame.index) + "]";
    return frame.place.empty() ? frame.key : frame.place + "." + frame.key;
}

// The power of ten of the decimal's leading digit, exponent included: 2 for 123.4, -3 for 0.00123.
long long leadingPower(std::string_view number) {
    std::size_t at = !number.empty() && number[0] == '-' ? 1 : 0;
    long long power = 0;
    bool found = false;
    long long integerDigits = 0;
    for (; at < number.size() && std::isdigit(static_cast<unsigned char>(number[at])); ++at, ++integerDigits)
        if (!found && number[at] != '0') {
            found = true;
            power = -integerDigits;
        }
    if (found) power += integerDigits - 1;
    if (at < number.size() && number[at] == '.') {
        ++at;
        for (long long place = 1; at < number.size() && std::isdigit(static_cast<unsigned char>(number[at]));
             ++at, ++place)
            if (!found && number[at] != '0') {
                found = true;
                power = -place;
            }
    }
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        ++at;
        const bool negative = at < number.size() && number[at] == '-';
        if (at < number.size() && (number[at] == '-' || number[at] == '+')) ++at;
        long long exponent = 0;
        for (; at < number.size() && std::isdigit(static_cast<unsigned char>(number[at])); ++at)
            exponent = std::min(exponent * 10 + (number[at] - '0'), 1000000000LL);
        power += negative ? -exponent : exponent;
    }
    return power;
}

// A number the parser would read as infinity.
bool isTooLarge(std::string_view number) {
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    return result.ec == std::errc::result_out_of_range && leadingPower(number) > 0;
}

// The key of a string token, as the parser reads it; nothing for one the parser will refuse.
std::optional<std::string> keyOf(std::string_view token) {
    if (token.find('\\') == std::string_view::npos) return std::string(token.substr(1, token.size() - 2));
    const CaseJson key = CaseJson::parse(token.data(), token.data() + token.size(), nullptr, false);
    if (!key.is_string()) return std::nullopt;
    return key.get<std::string>();
}

// Goes through the text as the parser will, outside strings, for what the parser takes but a file
// of ours may not hold: deep nesting, a key given twice, a number beyond double. The first of
// them; text the parser refuses ends the search (the parser says what is wrong there).
std::optional<Spot> firstProblemOf(std::string_view text) {
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"') {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            if (end >= text.size()) return std::nullopt;
            if (!frames.empty() && frames.back().object && frames.back().expectKey) {
                Frame& frame = frames.back();
                frame.expectKey = false;
                const std::optional<std::string> key = keyOf(text.substr(at, end + 1 - at));
                if (!key) return std::nullopt;
                frame.key = shownText(*key);
                if (!frame.keys.insert(*key).second)
                    return Spot{at, shownText(placeIn(frames)) + ": given twice in one object"};
            }
            at = end + 1;
        } else if (c == '{' || c == '[') {
            if (frames.size() >= static_cast<std::size_t>(kDeepestJson))
                return Spot{at,
                            "lists and objects nested more than " + std::to_string(kDeepestJson) + " deep"};
            Frame frame;
            frame.object = c == '{';
            frame.expectKey = frame.object;
            frame.place = shownText(placeIn(frames));
            frames.push_back(std::move(frame));
            ++at;
        } else if (c == '}' || c == ']') {
            if (!frames.empty()) frames.pop_back();
            ++at;
        } else if (c == ',') {
            if (!frames.empty()) {
                if (frames.back().object)
                    frames.back().expectKey = true;
                else
                    ++frames.back().index;
            }
            ++at;
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t end = at;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                         std::string_view("+-.eE").find(text[end]) != std::string_view::npos))
                ++end;
            const std::string_view number = text.substr(at, end - at);
            if (isTooLarge(number)) {
                const std::string place = shownText(placeIn(frames));
                return Spot{
                    at, (place.empty() ? "" : place + ": ") + shownText(number) + " is too large a number"};
            }
            at = end;
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

std::string lineAndColumn(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    long long line = 1;
    for (char c : before) line += c == '\n' ? 1 : 0;
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's message without its tag, and with the token it read last (which may be a whole
// string of the file) cut to what a message shows.
std::string parserMessage(const std::string& what) {
    std::string message = what;
    if (message.rfind("[json.exception.", 0) == 0)
        if (const std::size_t tag = message.find("] "); tag != std::string::npos) message.erase(0, tag + 2);
    const std::string mark = "last read: '";
    const std::size_t start = message.find(mark);
    if (start == std::string::npos) return std::string(cutAt(message, 300));
    const std::size_t from = start + mark.size();
    std::size_t end = message.rfind("'; expected ");
    if (end == std::string::npos || end < from) end = message.size() - (message.back() == '\'' ? 1 : 0);
    if (end < from) return message.substr(0, from);
    return message.substr(0, from) + shownText(std::string_view(message).substr(from, end - from)) +
           message.substr(end);
}

}  // namespace

std::string shownText(std::string_view text) {
    if (text.size() <= kShownLength) return std::string(text);
    return std::string(cutAt(text, kShownLength - 3)) + "...";
}

std::string shownValue(const CaseJson& value) {
    std::string text;
    appendShown(value, text);
    return shownText(text);
}

std::string jsonOutput(const CaseJson& json, int indent) {
    const std::string text = json.dump(indent, ' ', false, CaseJson::error_handler_t::replace);
    std::string shortest;
    shortest.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            shortest += c;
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
        if (number.find_first_of(".eE") == std::string::npos || read.ec != std::errc()) {
            shortest += number;
            continue;
        }
        std::array<char, 32> digits{};
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        std::string fewest(digits.data(), written.ptr);
        // Still a fraction to a reader, as nlohmann writes 25.0.
        if (fewest.find_first_of(".e") == std::string::npos) fewest += ".0";
        shortest += fewest.size() < number.size() ? fewest : number;
    }
    return shortest;
}

std::optional<CaseJson> parseJsonText(std::string_view text, std::string& problem) {
    const std::optional<Spot> spot = firstProblemOf(text);
    const auto spotProblem = [&] {
        problem = lineAndColumn(text, spot->offset) + ": " + spot->reason;
        return std::nullopt;
    };
    // Values nested past the bound are dropped as they are read, so the value made stays shallow
    // until the problem is reported.
    const CaseJson::parser_callback_t shallow = [](int depth, CaseJson::parse_event_t event, CaseJson&) {
        return depth < kDeepestJson || (event != CaseJson::parse_event_t::object_start &&
                                        event != CaseJson::parse_event_t::array_start);
    };
    try {
        CaseJson json = CaseJson::parse(text.data(), text.data() + text.size(), shallow);
        if (spot) return spotProblem();
        return json;
    } catch (const CaseJson::parse_error& error) {
        // Whichever comes first in the text.
        if (spot && spot->offset + 1 < error.byte) return spotProblem();
        problem = parserMessage(error.what());
    } catch (const CaseJson::exception& error) {
        if (spot) return spotProblem();
        problem = parserMessage(error.what());
    }
    return std::nullopt;
}

}  // namespace radon
