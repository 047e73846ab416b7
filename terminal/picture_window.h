#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture.h"

namespace radon {

// Where the 640x480 picture lies in a window of the given size (pixels of the window): a whole
// multiple of the picture where one fits, else shrunk with its aspect kept; centred, the rest black.
struct PictureArea {
    int x = 0;
    int y = 0;
    int width = Picture::kWidth;
    int height = Picture::kHeight;
    bool operator==(const PictureArea&) const = default;
};
PictureArea pictureArea(int windowWidth, int windowHeight);

// The graphics screen in a window of its own on the user's desktop (SDL2), for a console whose
// user sits at a graphical display. The window opens with the first picture shown and goes with
// close(); keys typed into it come back as the console's key texts.
class PictureWindow {
  public:
    PictureWindow();
    ~PictureWindow();
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    // Whether a window is worth trying: a graphical display is named in the environment (DISPLAY
    // or WAYLAND_DISPLAY) and RADON_NO_WINDOW does not ask for the terminal instead.
    static bool displayNamed();

    // Shows the picture, opening the window first if it is not open. False when no window can be
    // had (no display named, the display refuses, no SDL2 in this build); such a failure is final,
    // later calls fail at once, so the caller shows its pictures another way.
    bool show(const Picture& picture);
    bool isOpen() const;

    // The bytes of the next key typed into the window, as a terminal would send them (for the
    // console's key decoder), "" when none: Enter "\r", Esc "\x1b" (also the window's close
    // button), Backspace "\x7f", Tab "\t", Ctrl+C "\x03", F1 "\x1bOP", the cursor keys ESC [ A to
    // D, other function and editing keys their xterm sequences, typed characters as themselves
    // (UTF-8 beyond ASCII). Also redraws the window when it was uncovered.
    std::string pollKey();

    // Closes the window (nothing happens if it is not open); a later show opens a new one.
    void close();

    // What the window shows now, pixel by pixel (for checks): empty when it is not open.
    struct Shown {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top down
    };
    Shown shown() const;

  private:
    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
};

}  // namespace radon
