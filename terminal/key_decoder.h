#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radon {

// Turns the bytes a terminal sends for the keys typed into the key texts of keys:: (console.h):
// CR and LF are Enter, bytes 8 and 127 Backspace, byte 3 keys::kCtrlC (for the console to note),
// ESC [ A to D and ESC O A to D the cursor keys, ESC O P and ESC [ 1 1 ~ (ESC [ [ A on the Linux
// console) F1, ESC O M the keypad's Enter, every other escape sequence keys::kOtherExtended, and
// a UTF-8 character its code page 437 byte (nothing when the PC has no such character). An ESC
// with nothing after it is Escape; so is an ESC followed by anything but "[" or "O", which then
// stands for itself.
//
// Bytes come in as they arrive, a key's sequence possibly in pieces. Bytes that may be the start
// of a longer key wait for the rest for the escape delay, counted from the last byte: then they
// are taken as they stand (a lone ESC is Escape).
class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;

    explicit KeyDecoder(std::chrono::milliseconds escapeDelay);

    // Bytes that arrived at the given time.
    void feed(std::string_view bytes, Clock::time_point now);
    // The next key, or nothing when no complete key is there yet.
    std::optional<std::string> next(Clock::time_point now);
    // Whether bytes wait for the rest of a key.
    bool waiting() const { return !pending_.empty(); }
    // Forgets every byte not yet taken.
    void clear() { pending_.clear(); }

  private:
    std::string pending_;
    Clock::time_point lastByte_{};
    std::chrono::milliseconds escapeDelay_;
};

// The keys of bytes after which nothing follows (a key of the picture window, or a test's case).
std::vector<std::string> decodeKeys(std::string_view bytes);

}  // namespace radon
