/*
 * Checks the text form of numbers: a minus or a space, then up to seven digits, with no zero
 * before the point.
 */
#include "model/num_text.h"

#include <gtest/gtest.h>

namespace radon {
namespace {

struct NumTextCase {
    float value;
    const char* text;
};

// An exponent appears when plain digits would exceed seven: .0000006 fits, but .00000015 needs
// eight and becomes 1.5E-07.
TEST(NumText, FollowsTheSevenDigitRule) {
    const NumTextCase cases[] = {
        {50.0f, " 50"},
        {400.0f, " 400"},
        {0.5f, " .5"},
        {6E-07f, " .0000006"},
        {1.5E-07f, " 1.5E-07"},
        {1.0f / 70.0f, " 1.428571E-02"},
        {10000000.0f, " 1E+07"},
        {-1234.5678f, "-1234.568"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {-0.5f, "-.5"},
        {9999999.0f, " 9999999"},
        {12345678.0f, " 1.234568E+07"},
        {1E-07f, " .0000001"},
        {1E-08f, " 1E-08"},
        {-400.0f, "-400"},
        {-80.0f / 6.0f, "-13.33333"},
        {2659.04f, " 2659.04"},
        {25.5f, " 25.5"},
        {1.0f, " 1"},
        {0.0142857f, " .0142857"},
        {123456.7f, " 123456.7"},
        {3.4E+38f, " 3.4E+38"},
    };
    for (const auto& c : cases) EXPECT_EQ(numText(c.value), c.text) << "value " << c.value;
}

TEST(NumText, NeverLongerThanThirteenCharacters) {
    // The longest form is a sign, eight characters for 1.234567 and four for E-38, thirteen in
    // all.
    for (float value : {-1.234567E-38f, -3.402823E+38f, -1.0f / 3.0f, -1.0f / 70000.0f}) {
        EXPECT_LE(numText(value).size(), 13u) << numText(value);
    }
    EXPECT_EQ(numText(-1.0f / 3.0f), "-.3333333");
}

TEST(NumText, SixteenBitIntegersFollowTheSameRule) {
    // The braces fix the argument type at 16 bits, so no float or wider integer is passed.
    EXPECT_EQ(numText(std::int16_t{-1}), "-1");
    EXPECT_EQ(numText(std::int16_t{0}), " 0");
    EXPECT_EQ(numText(std::int16_t{32767}), " 32767");
}

}  // namespace
}  // namespace radon
