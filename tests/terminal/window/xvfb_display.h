#pragma once

#include <sys/types.h>

#include <string>

namespace radon::testing {

// A private X server (Xvfb) for one test, on a display number it picks itself among the free
// ones; the server is ended when the object goes.
class XvfbDisplay {
  public:
    // Whether Xvfb was found when the tests were built.
    static bool available();

    // Starts a server with one screen of the given size (24-bit colour) and waits until it
    // takes connections; `name()` is empty when it could not be started.
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    const std::string& name() const { return name_; }  // ":N", for DISPLAY

  private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace radon::testing
