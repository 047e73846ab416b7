// The key decoder in process: the bytes a terminal (or the picture window) sends, and the keys.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/console.h"

namespace radon {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<std::string>;
using Clock = KeyDecoder::Clock;

// The tests below step the clock by 10 and 20 ms and stop 1 ms short of this delay, so a new value
// must stay above 20 ms or their timing changes meaning.
constexpr milliseconds kDelay{25};

// Spells bytes out for the trace of a failing case, since many of them are control codes. The loop
// variable is unsigned because a plain char of 0x80 or more could be negative and index before the
// digits: 0xC3 gives digits[12] and digits[3], hence "C3 ".
std::string hex(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        static const char* digits = "0123456789ABCDEF";
        text += digits[c >> 4];
        text += digits[c & 15];
        text += ' ';
    }
    return text;
}

// One input and the keys it must give, in order. An empty key list means that the bytes are
// swallowed without any key, which differs from a key that is still awaited.
struct Case {
    const char* what;
    std::string bytes;
    Keys keys;
};

// Whole inputs with nothing after them.
const Case kCases[] = {
    {"CR", "\r", {keys::kEnter}},
    {"LF", "\n", {keys::kEnter}},
    {"BS", "\b", {keys::kBackspace}},
    {"DEL", "\x7f", {keys::kBackspace}},
    {"letter", "a", {"a"}},
    {"tab", "\t", {"\t"}},
    {"Ctrl+C", "\x03", {keys::kCtrlC}},
    {"typing", "K2.\r", {"K", "2", ".", keys::kEnter}},
    {"CSI up", "\x1b[A", {keys::kUp}},
    {"CSI down", "\x1b[B", {keys::kDown}},
    {"CSI right", "\x1b[C", {keys::kRight}},
    {"CSI left", "\x1b[D", {keys::kLeft}},
    {"SS3 up", "\x1bOA", {keys::kUp}},
    {"SS3 down", "\x1bOB", {keys::kDown}},
    {"SS3 right", "\x1bOC", {keys::kRight}},
    {"SS3 left", "\x1bOD", {keys::kLeft}},
    {"F1 SS3", "\x1bOP", {keys::kF1}},
    {"F1 rxvt", "\x1b[11~", {keys::kF1}},
    {"F1 Linux console", "\x1b[[A", {keys::kF1}},
    {"keypad Enter", "\x1bOM", {keys::kEnter}},
    {"F2 SS3", "\x1bOQ", {keys::kOtherExtended}},
    {"F5", "\x1b[15~", {keys::kOtherExtended}},
    {"Home", "\x1b[1~", {keys::kOtherExtended}},
    {"Home xterm", "\x1b[H", {keys::kOtherExtended}},
    {"Ctrl+Up", "\x1b[1;5A", {keys::kOtherExtended}},
    {"F2 Linux console", "\x1b[[B", {keys::kOtherExtended}},
    {"sequences in a row", "1\x1b[A\x1bOP2", {"1", keys::kUp, keys::kF1, "2"}},
    {"lone Esc", "\x1b", {keys::kEscape}},
    {"two Escs", "\x1b\x1b", {keys::kEscape, keys::kEscape}},
    {"Esc then a letter", "\x1bx", {keys::kEscape, "x"}},
    {"Esc then Enter", "\x1b\r", {keys::kEscape, keys::kEnter}},
    {"sequence cut short", "\x1b[", {keys::kOtherExtended}},
    {"sequence cut by Esc", "\x1b[1\x1b", {keys::kOtherExtended, keys::kEscape}},
    {"e acute", "\xC3\xA9", {"\x82"}},
    {"pound sign", "\xC2\xA3", {"\x9C"}},
    {"light shade", "\xE2\x96\x91", {"\xB0"}},
    {"alpha", "\xCE\xB1", {"\xE0"}},
    {"no-break space", "\xC2\xA0", {"\xFF"}},
    {"euro sign, not on the PC", "\xE2\x82\xAC", {}},
    {"emoji, not on the PC", "\xF0\x9F\x98\x80", {}},
    {"smiley, a picture below 32, not typed", "\xE2\x98\xBA", {}},
    {"stray continuation byte", "\x80z", {"z"}},
    {"overlong slash", "\xC0\xAF", {}},
    {"overlong three bytes", "\xE0\x80\x80", {}},
    {"surrogate", "\xED\xA0\x80", {}},
    {"character cut short", "\xC3z", {"z"}},
    {"character cut at the end", "\xE2\x96", {}},
};

// Decodes each input in one call with no clock: the end of the string settles what is unfinished,
// so a lone ESC is Escape at once and a cut sequence counts as one extended key.
TEST(KeyDecoder, BytesGiveThePcKeys) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + ": " + hex(c.bytes));
        EXPECT_EQ(decodeKeys(c.bytes), c.keys);
    }
}

// The keys of a decoder fed all bytes at once and read once the escape delay is over.
Keys readAll(KeyDecoder& decoder, Clock::time_point at) {
    // The same instant is passed on each turn, so the loop ends at the first nullopt, when nothing
    // more is due at that time.
    Keys keys;
    while (auto key = decoder.next(at)) keys.push_back(*key);
    return keys;
}

// Ties the timed decoder to decodeKeys by running the same table through both.
TEST(KeyDecoder, FedWholeItGivesTheSameKeysOnceTheDelayIsOver) {
    // Time is handed to the decoder as an argument, so the test moves a made-up clock and never
    // sleeps.
    const Clock::time_point start{};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + ": " + hex(c.bytes));
        KeyDecoder decoder(kDelay);
        decoder.feed(c.bytes, start);
        // Reads at exactly 25 ms after the feed, so the delay must count as over when it is
        // reached, not only when it is passed.
        EXPECT_EQ(readAll(decoder, start + kDelay), c.keys);
        // Holds for the inputs that give no key too: dropped bytes must not stay behind as if more
        // were to come.
        EXPECT_FALSE(decoder.waiting());
    }
}

// A key's bytes may come in pieces within the escape delay: no key until the last byte, then one.
TEST(KeyDecoder, ASequenceFedInPiecesIsOneKey) {
    // Each input here has at least two bytes, so the loop below sees at least one unfinished
    // state.
    const Case cases[] = {
        {"CSI up", "\x1b[A", {keys::kUp}},
        {"SS3 left", "\x1bOD", {keys::kLeft}},
        {"F1 SS3", "\x1bOP", {keys::kF1}},
        {"F1 rxvt", "\x1b[11~", {keys::kF1}},
        {"F1 Linux console", "\x1b[[A", {keys::kF1}},
        {"F5", "\x1b[15~", {keys::kOtherExtended}},
        {"Ctrl+Up", "\x1b[1;5A", {keys::kOtherExtended}},
        {"e acute", "\xC3\xA9", {"\x82"}},
        {"light shade", "\xE2\x96\x91", {"\xB0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDecoder decoder(kDelay);
        Clock::time_point at{};
        // Stops before the last byte, which is fed separately. For F5, five bytes, the feeds fall
        // at 0, 10, 20, 30 and 40 ms: the whole takes longer than the 25 ms delay, yet each gap is
        // shorter, so the delay must start afresh with each byte.
        for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) {
            decoder.feed(c.bytes.substr(i, 1), at);
            at += milliseconds(10);  // less than the delay between two bytes
            EXPECT_EQ(decoder.next(at), std::nullopt) << "after byte " << i;
            EXPECT_TRUE(decoder.waiting());
        }
        decoder.feed(c.bytes.substr(c.bytes.size() - 1), at);
        // Reads at the very time of the last feed: a complete sequence is given at once, without
        // waiting out the delay.
        EXPECT_EQ(readAll(decoder, at), c.keys);
        EXPECT_FALSE(decoder.waiting());
    }
}

// A lone ESC is Escape once nothing more came within the delay, counted from the last byte;
// an unfinished sequence or character is taken as it stands then.
TEST(KeyDecoder, WhatWaitsIsResolvedByTheTimeOut) {
    struct Timed {
        const char* what;
        std::string first;
        std::string second;  // fed 20 ms after the first, if any
        Keys keys;
    };
    // None of these is complete by its last byte, so each must still be waiting just before the
    // time-out.
    const Timed cases[] = {
        {"lone Esc", "\x1b", "", {keys::kEscape}},
        {"Esc and [", "\x1b", "[", {keys::kOtherExtended}},
        {"SS3 without its final", "\x1bO", "", {keys::kOtherExtended}},
        {"parameters without a final", "\x1b[1", "5", {keys::kOtherExtended}},
        {"half a character", "\xC3", "", {}},
        {"typing before a lone Esc", "ab\x1b", "", {"a", "b", keys::kEscape}},
    };
    for (const Timed& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDecoder decoder(kDelay);
        Clock::time_point last{};
        decoder.feed(c.first, last);
        // Read before the second piece arrives and again 1 ms before the time-out. With "ab" and
        // ESC it collects a and b, while Escape has to come later.
        Keys early;  // what comes before the time-out: keys complete in themselves only
        while (auto key = decoder.next(last + milliseconds(5))) early.push_back(*key);
        if (!c.second.empty()) {
            // For ESC at 0 and "[" at 20 ms, the check before the time-out falls at 44 ms and the
            // resolving one at 45 ms. A delay counted from the ESC would already have ended at 25
            // ms.
            last += milliseconds(20);
            decoder.feed(c.second, last);
        }
        while (auto key = decoder.next(last + kDelay - milliseconds(1))) early.push_back(*key);
        EXPECT_TRUE(decoder.waiting()) << "resolved before the delay was over";
        // Early and late keys are joined so that their order is checked as well as their number.
        Keys all = early;
        for (const std::string& key : readAll(decoder, last + kDelay)) all.push_back(key);
        EXPECT_EQ(all, c.keys);
        EXPECT_FALSE(decoder.waiting());
        // A second later nothing more may come: what timed out is given once and then forgotten.
        EXPECT_EQ(decoder.next(last + milliseconds(1000)), std::nullopt);
    }
}

TEST(KeyDecoder, TheRestOfAKeyInTimeMakesItAKeyAndWhatFollowsComesAfter) {
    KeyDecoder decoder(kDelay);
    const Clock::time_point start{};
    decoder.feed("\x1b", start);
    EXPECT_EQ(decoder.next(start + milliseconds(20)), std::nullopt);
    // Arrives 5 ms before the ESC would have become Escape. "[B" completes the cursor key and the
    // q behind it stays a key of its own; both are read without moving the clock.
    decoder.feed("[Bq", start + milliseconds(20));
    EXPECT_EQ(decoder.next(start + milliseconds(20)), keys::kDown);
    EXPECT_EQ(decoder.next(start + milliseconds(20)), "q");
    EXPECT_EQ(decoder.next(start + milliseconds(20)), std::nullopt);
}

TEST(KeyDecoder, ClearForgetsWhatWaits) {
    KeyDecoder decoder(kDelay);
    const Clock::time_point start{};
    // Leaves both kinds of pending input: two finished keys not yet read, and a sequence still
    // open. Clearing must drop the two alike.
    decoder.feed("ab\x1b[", start);
    decoder.clear();
    EXPECT_FALSE(decoder.waiting());
    EXPECT_EQ(decoder.next(start + kDelay), std::nullopt);
    // The letter tells whether the open sequence is really gone: after a remembered ESC [ the c
    // would be taken as its final byte and not as typing.
    decoder.feed("c", start + kDelay);
    EXPECT_EQ(decoder.next(start + kDelay), "c");
}

}  // namespace
}  // namespace radon
