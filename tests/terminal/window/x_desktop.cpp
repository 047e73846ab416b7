/*
 * Talks to an X server as a second client beside the program under test. One connection is opened
 * in the constructor and used by all the calls until the destructor closes it. A test checks
 * connected() first, then takes a window id from shownWindow() and passes it to the calls that
 * read pixels or send events. Events are made up and sent straight to that window, so it needs no
 * keyboard focus.
 */
#include "tests/terminal/window/x_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace radon::testing {

namespace {

Display* asDisplay(void* display) {
    return static_cast<Display*>(display);
}

}  // namespace

// XOpenDisplay gives null on failure, which connected() reports.
XDesktop::XDesktop(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {}

XDesktop::~XDesktop() {
    if (display_ != nullptr) XCloseDisplay(asDisplay(display_));
}

std::optional<XDesktop::WindowId> XDesktop::shownWindow() {
    Display* display = asDisplay(display_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<WindowId> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return found;
    // The server lists the root's direct children from bottom to top, so the last viewable one is
    // the topmost.
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found = children[i];
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

std::pair<int, int> XDesktop::size(WindowId window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(asDisplay(display_), window, &attributes);
    return {attributes.width, attributes.height};
}

unsigned long XDesktop::pixel(WindowId window, int x, int y) {
    XImage* image = XGetImage(asDisplay(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
    // All bits set lies outside 0xRRGGBB, so a failed read never equals a colour.
    if (image == nullptr) return ~0UL;
    const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

void XDesktop::pressKey(WindowId window, Key key, bool control) {
    Display* display = asDisplay(display_);
    const KeySym symbol = key == Key::Enter ? XK_Return : key == Key::ControlLeft ? XK_Control_L : XK_c;
    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    // The modifier travels in the event itself; an earlier ControlLeft press does not set it.
    event.state = control ? ControlMask : 0;
    event.keycode = XKeysymToKeycode(display, symbol);
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    // Xlib buffers requests; flushing sends the event now.
    XFlush(display);
}

void XDesktop::pressCloseButton(WindowId window) {
    Display* display = asDisplay(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace radon::testing
