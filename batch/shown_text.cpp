/*
 * Rewrites control characters as visible escapes, either in a copied string or on the way through
 * a stream buffer. ShownTextBuffer holds no text back: overflow hands single characters to xsputn,
 * which writes to the target at once, and writeTerminalControl finds the buffer by its type to let
 * chosen bytes through unchanged.
 */
#include "batch/shown_text.h"

#include <cstdio>

namespace radon {

namespace {

bool isControl(unsigned char code) {
    return code < 32 || code == 127;
}

void appendShown(std::string& shown, unsigned char code) {
    // An escape is four characters and the terminating null, as 27 gives \x1B, so eight bytes hold
    // it.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
    shown += escaped;
}

}  // namespace

std::string withoutControlCharacters(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Unsigned first, since a plain char may be signed and UTF-8 bytes above 127 would then
        // compare as below 32.
        const auto code = static_cast<unsigned char>(c);
        if (isControl(code))
            appendShown(shown, code);
        else
            shown += c;
    }
    return shown;
}

void ShownTextBuffer::writeRaw(std::string_view bytes) {
    target_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ShownTextBuffer::int_type ShownTextBuffer::overflow(int_type c) {
    // End of file brings no character to write; not_eof gives a value that means success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    xsputn(&one, 1);
    return target_ ? c : traits_type::eof();
}

std::streamsize ShownTextBuffer::xsputn(const char* text, std::streamsize count) {
    // Runs of plain text go through whole; only a control character is rewritten.
    std::streamsize plainFrom = 0;
    std::string shown;
    for (std::streamsize i = 0; i < count; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (!isControl(code) || code == '\n') continue;
        target_.write(text + plainFrom, i - plainFrom);
        shown.clear();
        if (code == 127 && kind_ == ShownText::Json)
            shown = "\\u007F";
        else
            appendShown(shown, code);
        target_.write(shown.data(), static_cast<std::streamsize>(shown.size()));
        plainFrom = i + 1;
    }
    target_.write(text + plainFrom, count - plainFrom);
    return target_ ? count : 0;
}

int ShownTextBuffer::sync() {
    target_.flush();
    return target_ ? 0 : -1;
}

void writeTerminalControl(std::ostream& stream, std::string_view bytes) {
    if (auto* shown = dynamic_cast<ShownTextBuffer*>(stream.rdbuf()))
        shown->writeRaw(bytes);
    else
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace radon
