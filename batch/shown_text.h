#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace radon {

// Text from files, JSON and the command line reaches a terminal through these: a control
// character in a name (an escape sequence, a carriage return, a bell) is shown as \xNN, so that
// what is printed cannot move the cursor, retitle the window or hide a line.

// Every control character (below 32, and 127) as \xNN, the line end too: a quoted value that
// keeps its message on one line.
std::string withoutControlCharacters(std::string_view text);

// What a stream shows: text, or a JSON text, in which a control character can only stand inside
// a string (nlohmann writes all of them escaped but DEL) and DEL is shown as its JSON escape
// \u007F, so that the JSON stays valid.
enum class ShownText { Plain, Json };

// A stream buffer that passes what is written to another stream, with the line end as it is and
// every other control character as \xNN.
class ShownTextBuffer : public std::streambuf {
  public:
    explicit ShownTextBuffer(std::ostream& target, ShownText kind = ShownText::Plain)
        : target_(target), kind_(kind) {}

    // Bytes written as they are: the progress line's own carriage return and erase to the end of
    // the line, and nothing else.
    void writeRaw(std::string_view bytes);

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    std::ostream& target_;
    ShownText kind_;
};

// An output stream whose text is shown safely on the stream it writes to.
class ShownTextStream : public std::ostream {
  public:
    explicit ShownTextStream(std::ostream& target, ShownText kind = ShownText::Plain)
        : std::ostream(nullptr), buffer_(target, kind) {
        rdbuf(&buffer_);
    }
    ShownTextStream(const ShownTextStream&) = delete;
    ShownTextStream& operator=(const ShownTextStream&) = delete;

  private:
    ShownTextBuffer buffer_;
};

// Terminal control bytes of the progress lines: past the filter when the stream is a
// ShownTextStream, as they are otherwise.
void writeTerminalControl(std::ostream& stream, std::string_view bytes);

}  // namespace radon
