/*
 * Damages text at random, reproducibly: a caller seeds a generator once, then asks for damaged
 * copies of a text. Each request stacks a few small edits, each made at a random place in what the
 * edit before it left. Every draw, the caller's own included, comes from the one generator, so a
 * result depends on the seed and on all draws made before it. To repeat a failing case, repeat the
 * same calls in the same order.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace radon::testing {

// Random damage to a text, for bounded fuzzing of readers under the sanitizers: the mutations a
// hand edit, a wrong file or a broken disk make (bytes flipped, cut, repeated, odd numbers put in).
class Mutator {
  public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    // Makes 1 to 4 edits on a copy. The result can equal the input, as a flipped byte may draw its
    // old value, and can be empty after a cut at 0.
    std::string mutate(const std::string& text) {
        std::string result = text;
        const int steps = 1 + pick(4);
        for (int step = 0; step < steps; ++step) mutateOnce(result);
        return result;
    }

    // Both bounds are inclusive, so the result is 0 to count - 1; count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  private:
    void mutateOnce(std::string& text) {
        // The NUL token is built by length, since a plain literal would end at its first NUL and
        // give an empty string.
        static const std::vector<std::string> kTokens = {"0",
                                                         "-0",
                                                         "1E38",
                                                         "-1E38",
                                                         "3.4028235E+38",
                                                         "1e-45",
                                                         "NaN",
                                                         "inf",
                                                         "-inf",
                                                         "1E999",
                                                         "65536",
                                                         "-32768",
                                                         "2147483648",
                                                         "9999999999",
                                                         ".",
                                                         "-",
                                                         "E",
                                                         "1.5E",
                                                         "\"",
                                                         ",",
                                                         " ",
                                                         "\r\n",
                                                         "\n",
                                                         "\r",
                                                         "\t",
                                                         std::string(1, '\0'),
                                                         "\xff\xfe",
                                                         "1,2,3",
                                                         "-1"};
        // An empty text gets position 0, which the edits below accept, and keeps pick from being
        // called with 0.
        const std::size_t at =
            text.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(text.size())));
        switch (pick(7)) {
            case 0:  // flip a byte
                if (!text.empty()) text[at] = static_cast<char>(pick(256));
                break;
            case 1:  // cut the rest
                text.resize(at);
                break;
            case 2:  // drop a piece
                text.erase(at, static_cast<std::size_t>(1 + pick(8)));
                break;
            case 3:  // put in a token
                text.insert(at, kTokens[static_cast<std::size_t>(pick(static_cast<int>(kTokens.size())))]);
                break;
            case 4:  // repeat a piece
                // substr copies the piece before the insert moves the text: "abcd" at 1 with
                // length 2 becomes "abcbcd".
                text.insert(at, text.substr(at, static_cast<std::size_t>(1 + pick(40))));
                break;
            case 5:  // random bytes
                // Puts in 1 to 16 bytes; begin() is taken anew each time because an insert can
                // invalidate iterators.
                for (int i = pick(16); i >= 0; --i)
                    text.insert(text.begin() + static_cast<long>(at), static_cast<char>(pick(256)));
                break;
            default:  // replace a number-like word by a token
            {
                // The word is replaced from the position on, not from its start: "12.5,7" at 1
                // with "NaN" gives "1NaN,7". On a separator nothing is removed and the token goes
                // in before it.
                const std::size_t end = text.find_first_of(" \r\n,", at);
                text.replace(at, (end == std::string::npos ? text.size() : end) - at,
                             kTokens[static_cast<std::size_t>(pick(static_cast<int>(kTokens.size())))]);
            } break;
        }
    }

    std::mt19937 random_;
};

}  // namespace radon::testing
