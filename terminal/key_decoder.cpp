#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/console.h"
#include "terminal/code_page_437.h"

namespace radon {

namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this is no key a terminal sends: it ends here as one unknown key.
constexpr std::size_t kLongestSequence = 16;

// What the bytes at the front come to.
struct Decoded {
    enum class Kind { Key, Dropped, NeedMore } kind = Kind::NeedMore;
    std::string key;
    std::size_t used = 0;
};

Decoded key(std::string text, std::size_t used) {
    return {Decoded::Kind::Key, std::move(text), used};
}
Decoded dropped(std::size_t used) {
    return {Decoded::Kind::Dropped, "", used};
}
Decoded needMore() {
    return {};
}

// The escape sequences that are keys of their own.
const std::string* namedSequence(std::string_view sequence) {
    static const std::array<std::pair<std::string_view, const std::string*>, 12> kNamed = {{
        {"\x1b[A", &keys::kUp},
        {"\x1b[B", &keys::kDown},
        {"\x1b[C", &keys::kRight},
        {"\x1b[D", &keys::kLeft},
        {"\x1bOA", &keys::kUp},
        {"\x1bOB", &keys::kDown},
        {"\x1bOC", &keys::kRight},
        {"\x1bOD", &keys::kLeft},
        {"\x1bOP", &keys::kF1},
        {"\x1b[11~", &keys::kF1},
        {"\x1b[[A", &keys::kF1},
        {"\x1bOM", &keys::kEnter},
    }};
    for (const auto& [bytes, text] : kNamed) {
        if (bytes == sequence) return text;
    }
    return nullptr;
}

Decoded sequenceKey(std::string_view bytes, std::size_t length) {
    const std::string* named = namedSequence(bytes.substr(0, length));
    return key(named != nullptr ? *named : keys::kOtherExtended, length);
}

// ESC "[" or ESC "O", then parameter and intermediate bytes, then one final byte (@ to ~).
Decoded escapeSequence(std::string_view bytes, bool complete) {
    std::size_t at = 2;
    // The Linux console's function keys: ESC [ [ and one letter.
    if (bytes[1] == '[' && bytes.size() > 2 && bytes[2] == '[') {
        if (bytes.size() > 3) return sequenceKey(bytes, 4);
        return complete ? key(keys::kOtherExtended, bytes.size()) : needMore();
    }
    for (; at < bytes.size() && at < kLongestSequence; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte >= 0x40 && byte <= 0x7e) return sequenceKey(bytes, at + 1);
        // Not part of a sequence (a control byte, say): the sequence was cut short before it.
        if (byte < 0x20 || byte > 0x3f) return key(keys::kOtherExtended, at);
    }
    if (at >= kLongestSequence || complete) return key(keys::kOtherExtended, at);
    return needMore();
}

Decoded escapeKey(std::string_view bytes, bool complete) {
    if (bytes.size() == 1) return complete ? key(keys::kEscape, 1) : needMore();
    if (bytes[1] == '[' || bytes[1] == 'O') return escapeSequence(bytes, complete);
    return key(keys::kEscape, 1);  // what follows is a key of its own
}

// The code page 437 byte of a character beyond ASCII, if the PC has the character.
std::optional<char> codePageByte(char32_t character) {
    const auto* found = std::find(kCodePage437.begin() + 128, kCodePage437.end(), character);
    if (found == kCodePage437.end()) return std::nullopt;
    return static_cast<char>(found - kCodePage437.begin());
}

Decoded utf8Character(std::string_view bytes, bool complete) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t character = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        character = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        character = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        character = lead & 0x07;
    } else {
        return dropped(1);  // a stray continuation byte or no lead byte at all
    }
    for (std::size_t at = 1; at < length; ++at) {
        if (at >= bytes.size()) return complete ? dropped(at) : needMore();
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if ((byte & 0xc0) != 0x80) return dropped(at);  // cut short: the next byte starts afresh
        character = (character << 6) | (byte & 0x3f);
    }
    const bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
    const bool invalid = character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff);
    if (overlong || invalid) return dropped(length);
    if (const std::optional<char> code = codePageByte(character)) return key(std::string(1, *code), length);
    return dropped(length);
}

// The first key of the bytes; `complete` when no more bytes will follow them.
Decoded decodeFirst(std::string_view bytes, bool complete) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if (byte == 0x1b) return escapeKey(bytes, complete);
    if (byte == '\r' || byte == '\n') return key(keys::kEnter, 1);
    if (byte == 8 || byte == 127) return key(keys::kBackspace, 1);
    if (byte == 3) return key(keys::kCtrlC, 1);
    if (byte < 0x80) return key(std::string(1, static_cast<char>(byte)), 1);
    return utf8Character(bytes, complete);
}

// Takes keys off the front of the bytes until one is found or more bytes are needed.
std::optional<std::string> takeKey(std::string& bytes, bool complete) {
    while (!bytes.empty()) {
        Decoded decoded = decodeFirst(bytes, complete);
        if (decoded.kind == Decoded::Kind::NeedMore) return std::nullopt;
        bytes.erase(0, decoded.used);
        if (decoded.kind == Decoded::Kind::Key) return std::move(decoded.key);
    }
    return std::nullopt;
}

}  // namespace

KeyDecoder::KeyDecoder(std::chrono::milliseconds escapeDelay) : escapeDelay_(escapeDelay) {}

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
    if (bytes.empty()) return;
    pending_.append(bytes);
    lastByte_ = now;
}

std::optional<std::string> KeyDecoder::next(Clock::time_point now) {
    return takeKey(pending_, now - lastByte_ >= escapeDelay_);
}

std::vector<std::string> decodeKeys(std::string_view bytes) {
    std::string rest(bytes);
    std::vector<std::string> keys;
    while (std::optional<std::string> key = takeKey(rest, true)) keys.push_back(std::move(*key));
    return keys;
}

}  // namespace radon
