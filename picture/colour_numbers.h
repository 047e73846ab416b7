#pragma once

namespace radon {

// Colour numbers of the 16-colour palette, for the text screen and the pictures alike. kBlink,
// added to a text foreground, makes the text blink.
enum Colour : int {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGrey = 7,
    kDarkGrey = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kWhite = 15,
    kBlink = 16,
};

}  // namespace radon
