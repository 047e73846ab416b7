#pragma once

#include <optional>
#include <string>
#include <utility>

namespace radon::testing {

// A client of a test's X server, to find a program's window, read its pixels and type into it
// as a person at that desktop would. Xlib stays in its own file: its macros clash with others.
class XDesktop {
  public:
    using WindowId = unsigned long;

    explicit XDesktop(const std::string& displayName);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool connected() const { return display_ != nullptr; }

    // The window on the screen that is mapped, if there is one (the last if several).
    std::optional<WindowId> shownWindow();
    std::pair<int, int> size(WindowId window);
    // The colour of a pixel of the window as 0xRRGGBB.
    unsigned long pixel(WindowId window, int x, int y);

    enum class Key { Enter, ControlLeft, C };
    void pressKey(WindowId window, Key key, bool control = false);
    // What a window manager sends when the window's close button is pressed.
    void pressCloseButton(WindowId window);

  private:
    void* display_;
};

}  // namespace radon::testing
