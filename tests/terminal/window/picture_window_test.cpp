// The picture window on a private X server: what it shows, pixel by pixel and at the scale the
// desktop allows, and the keys it hands back.
#include "terminal/picture_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "terminal/key_decoder.h"
#include "tests/terminal/window/xvfb_display.h"

#ifdef RADON_HAVE_SDL2
#include <SDL.h>
#endif

namespace radon::testing {
namespace {

// The expected areas read left, top, width, height. Sizes are taken against a 640x480 picture, and
// the left-over space is halved to centre it, rounding down.
TEST(PictureArea, WholeMultiplesWhereTheyFitElseShrunkWithTheAspectKept) {
    struct Case {
        int windowWidth, windowHeight;
        PictureArea expected;
    };
    // At 1279x960 the left margin is (1279 - 640) / 2 = 319. At 2000x1000 three times fits across
    // but only twice fits down, so the area is 1280x960 with margins 360 and 20. At 320x480 the
    // picture is halved to 320x240 and sits 120 down. A window without width gives an empty area.
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1279, 960, {319, 240, 640, 480}},  // 2x misses by a pixel: 1x, centred
        {1000, 500, {180, 10, 640, 480}},
        {2000, 1000, {360, 20, 1280, 960}},  // the height decides
        {1920, 1440, {0, 0, 1920, 1440}},
        {320, 480, {0, 120, 320, 240}},  // too narrow: shrunk to the width
        {640, 240, {160, 0, 320, 240}},  // too low: shrunk to the height
        {0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureArea(c.windowWidth, c.windowHeight), c.expected)
            << c.windowWidth << "x" << c.windowHeight;
    }
}

// Null removes the variable instead of setting it to an empty text, so a variable that was unset
// before a test can be put back as unset.
void setVariable(const char* name, const char* value) {
    if (value == nullptr) {
        ::unsetenv(name);
    } else {
        ::setenv(name, value, 1);
    }
}

// Sets the variables a window looks at for one test and puts them back afterwards.
class DisplayEnvironment {
  public:
    DisplayEnvironment(const char* display, const char* noWindow) {
        // All the old values are copied before the first change, because the pointer from getenv
        // may not outlive a later setenv or unsetenv.
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            const char* value = std::getenv(kNames[i]);
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        setVariable("DISPLAY", display);
        // Removed in each test, so that a Wayland session on the machine running the tests cannot
        // stand in for the DISPLAY under test.
        setVariable("WAYLAND_DISPLAY", nullptr);
        setVariable("RADON_NO_WINDOW", noWindow);
    }
    ~DisplayEnvironment() {
        for (std::size_t i = 0; i < kNames.size(); ++i)
            setVariable(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }

  private:
    // saved_ is matched to these names by position, so both arrays have to keep the same length.
    static constexpr std::array<const char*, 3> kNames = {"DISPLAY", "WAYLAND_DISPLAY", "RADON_NO_WINDOW"};
    std::array<std::optional<std::string>, 3> saved_;
};

TEST(PictureWindow, NoWindowWithoutADisplayOrWhenTheTerminalIsAskedFor) {
    {
        DisplayEnvironment environment(nullptr, nullptr);
        EXPECT_FALSE(PictureWindow::displayNamed());
        PictureWindow window;
        // On a window that never opened, isOpen() and pollKey() must still answer: false and no
        // key.
        EXPECT_FALSE(window.show(Picture{}));
        EXPECT_FALSE(window.isOpen());
        EXPECT_EQ(window.pollKey(), "");
    }
    // The display is named in these cases, so only the third variable can turn the window off.
    for (const char* noWindow : {"1", "yes"}) {
        DisplayEnvironment environment(":0", noWindow);
        EXPECT_FALSE(PictureWindow::displayNamed()) << noWindow;
    }
    // "0" counts as not asking for the terminal. The test starts no server for ":0", as
    // displayNamed() is only asked about the variables.
    DisplayEnvironment environment(":0", "0");
    EXPECT_TRUE(PictureWindow::displayNamed());
}

TEST(PictureWindow, ADisplayThatCannotBeReachedRefusesTheWindowForGood) {
    DisplayEnvironment environment(":9999", nullptr);
    PictureWindow window;
    EXPECT_FALSE(window.show(Picture{}));
    EXPECT_FALSE(window.isOpen());
    // The second call goes to the same object, which has to refuse again after the first failure.
    EXPECT_FALSE(window.show(Picture{}));
}

#ifdef RADON_HAVE_SDL2

// Indexed by the colour number a picture stores, 0 to 15; the window's pixels are compared with
// this table.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kVga = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

using Rgb = std::array<std::uint8_t, 3>;

// Rows are packed without padding, three bytes to a pixel: at width 640, pixel (1, 2) starts at (2
// * 640 + 1) * 3 = 3843. Coordinates are not checked, so callers compare the shown size with the
// expected one first.
Rgb pixelOf(const PictureWindow::Shown& shown, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * shown.width + x) * 3;
    return {shown.rgb[at], shown.rgb[at + 1], shown.rgb[at + 2]};
}

// Tiles of 40x30 pixels in all 16 colours, one white pixel inside a red tile, and the two
// corner pixels marked: a shift or a stretch by one pixel shows.
Picture tiledPicture() {
    Picture picture;
    // This makes 16 by 16 tiles, and a step across or down changes the colour by one. The single
    // pixels are set after the loop, which would otherwise paint over them.
    for (int y = 0; y < Picture::kHeight; ++y) {
        for (int x = 0; x < Picture::kWidth; ++x)
            picture.at(x, y) = static_cast<std::uint8_t>((x / 40 + y / 30) % 16);
    }
    picture.at(101, 77) = 15;  // in tile (2, 2): red
    picture.at(0, 0) = 14;
    picture.at(639, 479) = 13;
    picture.name = "tiles";
    return picture;
}

// The window's pixels of the picture pixel (x, y), each block of scale x scale, in one colour.
void expectPictureColour(const PictureWindow::Shown& shown, int scale, int x, int y, int colour) {
    // At scale 2 the picture pixel (101, 77) covers window pixels 202 to 203 across and 154 to 155
    // down. All of them must match exactly, so smoothing between neighbours fails too.
    for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
            EXPECT_EQ(pixelOf(shown, x * scale + dx, y * scale + dy), kVga[colour])
                << "picture pixel (" << x << ", " << y << ") at scale " << scale;
        }
    }
}

// The size of the X server's screen and the whole scale the window is expected to choose on it.
struct DesktopCase {
    int width, height;
    int scale;
};

// GoogleTest finds this by its name and argument type and uses it to print the parameter in
// messages.
void PrintTo(const DesktopCase& desktop, std::ostream* out) {
    *out << desktop.width << "x" << desktop.height;
}

class PictureWindowOnDesktop : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(PictureWindowOnDesktop, ShowsThePictureInItsVgaColoursAtAWholeScale) {
    if (!XvfbDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    const DesktopCase desktop = GetParam();
    XvfbDisplay server(desktop.width, desktop.height);
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    // Declared after the server and before the window, so on leaving the test the window goes
    // first, then the variables are put back, and the server ends last.
    DisplayEnvironment environment(server.name().c_str(), nullptr);

    PictureWindow window;
    ASSERT_TRUE(window.show(tiledPicture()));
    ASSERT_TRUE(window.isOpen());
    EXPECT_EQ(window.pollKey(), "");
    const PictureWindow::Shown shown = window.shown();
    const int scale = desktop.scale;
    ASSERT_EQ(shown.width, Picture::kWidth * scale);
    ASSERT_EQ(shown.height, Picture::kHeight * scale);

    // Looks at the middle of each of the 256 tiles. For tile (2, 2) that is pixel (100, 75), which
    // misses the white pixel at (101, 77).
    for (int ty = 0; ty < 16; ++ty) {
        for (int tx = 0; tx < 16; ++tx)
            expectPictureColour(shown, scale, tx * 40 + 20, ty * 30 + 15, (tx + ty) % 16);
    }
    expectPictureColour(shown, scale, 101, 77, 15);
    // The four neighbours of the white pixel keep the tile's colour, (2 + 2) % 16 = 4, so the mark
    // is neither moved nor widened.
    for (const auto& [x, y] :
         {std::pair{100, 77}, std::pair{102, 77}, std::pair{101, 76}, std::pair{101, 78}}) {
        expectPictureColour(shown, scale, x, y, 4);
    }
    expectPictureColour(shown, scale, 0, 0, 14);
    expectPictureColour(shown, scale, 1, 0, 0);
    expectPictureColour(shown, scale, 639, 479, 13);
    // The last tile has colour 30 % 16 = 14; only its corner pixel was changed to 13.
    expectPictureColour(shown, scale, 638, 479, (15 + 15) % 16);

    // The next picture replaces it in the same window.
    Picture blue;
    // In the tiles, pixel (320, 240) has colour (8 + 8) % 16 = 0, so finding 1 there proves that
    // the new picture replaced the old one.
    std::fill(blue.pixels.begin(), blue.pixels.end(), 1);
    ASSERT_TRUE(window.show(blue));
    expectPictureColour(window.shown(), scale, 320, 240, 1);

    window.close();
    EXPECT_FALSE(window.isOpen());
    // A closed window reports an empty image instead of the last picture.
    EXPECT_EQ(window.shown().width, 0);
    EXPECT_EQ(window.pollKey(), "");
    // A later picture opens a new window.
    ASSERT_TRUE(window.show(tiledPicture()));
    expectPictureColour(window.shown(), scale, 101, 77, 15);
}

// Twice the picture is 1280x960, too large for 1024x768 but not for 1600x1200; three times,
// 1920x1440, fits neither.
INSTANTIATE_TEST_SUITE_P(Desktops, PictureWindowOnDesktop,
                         ::testing::Values(DesktopCase{1024, 768, 1}, DesktopCase{1600, 1200, 2}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, hence the plain "x" between the numbers.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The scancode is looked up from the key, so both fields of the made-up event agree whichever one
// is read.
SDL_Event keyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event textInput(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // At most one byte less than the field is copied; the zeroed event supplies the terminator,
    // and a longer text would be cut.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

SDL_Event closeButton() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    return event;
}

// The keys of the bytes the window hands back, as the console's key decoder makes them.
std::vector<std::string> keysUntilNone(PictureWindow& window) {
    std::vector<std::string> keys;
    // Reads until nothing is left, so a text that arrives in several pieces still gives one list
    // and no key leaks into the next case.
    for (std::string bytes = window.pollKey(); !bytes.empty(); bytes = window.pollKey()) {
        for (std::string& key : decodeKeys(bytes)) keys.push_back(std::move(key));
    }
    return keys;
}

TEST(PictureWindow, HandsBackKeysAsTheConsoleKnowsThem) {
    if (!XvfbDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbDisplay server(1024, 768);
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    DisplayEnvironment environment(server.name().c_str(), nullptr);
    PictureWindow window;
    ASSERT_TRUE(window.show(tiledPicture()));
    keysUntilNone(window);  // the window's own start-up events

    struct Case {
        SDL_Event event;
        std::vector<std::string> keys;
    };
    // Keys with a meaning of their own come from the key-down event, while characters come from
    // the text event; counting both would answer twice for one press. Ctrl+C is taken from the
    // key-down. F5, Delete and Page Down share one key value.
    const Case cases[] = {
        {keyDown(SDLK_RETURN), {keys::kEnter}},
        {keyDown(SDLK_KP_ENTER), {keys::kEnter}},
        {keyDown(SDLK_ESCAPE), {keys::kEscape}},
        {keyDown(SDLK_BACKSPACE), {keys::kBackspace}},
        {keyDown(SDLK_TAB), {"\t"}},
        {keyDown(SDLK_F1), {keys::kF1}},
        {keyDown(SDLK_UP), {keys::kUp}},
        {keyDown(SDLK_DOWN), {keys::kDown}},
        {keyDown(SDLK_LEFT), {keys::kLeft}},
        {keyDown(SDLK_RIGHT), {keys::kRight}},
        {keyDown(SDLK_F5), {keys::kOtherExtended}},
        {keyDown(SDLK_DELETE), {keys::kOtherExtended}},
        {keyDown(SDLK_PAGEDOWN), {keys::kOtherExtended}},
        {keyDown(SDLK_c, KMOD_LCTRL), {keys::kCtrlC}},
        // A typed character arrives as its text; its key-down alone is no key.
        {keyDown(SDLK_y), {}},
        {textInput("y"), {"y"}},
        {keyDown(SDLK_c), {}},
        {textInput("K2."), {"K", "2", "."}},
        {textInput("\xC3\xA9"), {"\x82"}},  // é, code page 437's 130
        {textInput("\xE2\x82\xAC"), {}},    // the euro sign, which the PC lacks
        {closeButton(), {keys::kEscape}},
    };
    for (const Case& c : cases) {
        // SDL_PushEvent takes a pointer to a non-const event, so the constant case is copied
        // first. It returns 1 when the event was queued.
        SDL_Event event = c.event;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        EXPECT_EQ(keysUntilNone(window), c.keys)
            << "event type " << c.event.type << " key " << c.event.key.keysym.sym;
    }
    EXPECT_TRUE(window.isOpen()) << "the close button only answers; the program closes the window";

    // Keys typed into a window that closes do not answer the next picture.
    SDL_Event late = textInput("n");
    // The event is left unread on purpose: SDL has one queue for the whole process, so it could
    // outlast the closed window.
    SDL_PushEvent(&late);
    window.close();
    ASSERT_TRUE(window.show(tiledPicture()));
    const std::vector<std::string> afterReopening = keysUntilNone(window);
    // Only "n" is looked for, since reopening may bring start-up events of its own.
    EXPECT_TRUE(std::find(afterReopening.begin(), afterReopening.end(), "n") == afterReopening.end());
}

#endif

}  // namespace
}  // namespace radon::testing
