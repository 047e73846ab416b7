#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace radon {

// How an item is joined to the next one of the same write statement.
enum class Separator {
    Join,     // the next item starts right after this one
    Zone,     // the next item starts at the next print zone (columns 1, 15, 29, ...)
    LineEnd,  // the item ends the line
};

inline constexpr int kZoneWidth = 14;

// One item of a write statement: a number (written as numText and a blank) or a text.
struct Item {
    std::variant<float, std::string> value;
    Separator separator = Separator::Zone;
};

inline Item numberItem(float value, Separator separator = Separator::Zone) {
    return {value, separator};
}
inline Item textItem(std::string text, Separator separator = Separator::Zone) {
    return {std::move(text), separator};
}

// The text an item puts on a line, before its separator is applied.
std::string itemText(const Item& item);

// The position (1-based) of the first print-zone start after the given last written position.
inline int nextZoneStart(int lastWrittenPosition) {
    if (lastWrittenPosition < 1) return 1;
    return ((lastWrittenPosition - 1) / kZoneWidth + 1) * kZoneWidth + 1;
}

}  // namespace radon
