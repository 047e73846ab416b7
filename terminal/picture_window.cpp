/*
 * Shows a 640x480 picture in an SDL2 window on the user's desktop and turns what is typed there
 * into the bytes a terminal would send. show() starts SDL once, opens the window if needed, keeps
 * a copy of the picture and paints it where pictureArea() puts it. Events are handled inside
 * pollKey(), which queues keys and repaints from the kept copy, so the program has to keep polling
 * while the window is open. close() drops window, copy and queue but leaves SDL running for the
 * next show(). Without SDL2 the same interface reports that there is no window.
 */
#include "terminal/picture_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>

#include "picture/vga_palette.h"

#ifdef RADON_HAVE_SDL2
#include <SDL.h>
#endif

namespace radon {

PictureArea pictureArea(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return PictureArea{0, 0, 0, 0};
    PictureArea area;
    // Integer division rounds down to the whole multiple that fits both ways: 1000x700 gives scale
    // 1, so 640x480 at (180, 110). A result of 0 means the picture must shrink.
    const int scale = std::min(windowWidth / Picture::kWidth, windowHeight / Picture::kHeight);
    if (scale >= 1) {
        area.width = Picture::kWidth * scale;
        area.height = Picture::kHeight * scale;
    } else if (static_cast<long>(windowWidth) * Picture::kHeight <=
               static_cast<long>(windowHeight) * Picture::kWidth) {
        // The width is the tighter side here: a 320x400 window gives 320x240 with y = 80. The
        // lower bound keeps a window one pixel wide from getting a height of 0.
        area.width = windowWidth;
        area.height = std::max(1, windowWidth * Picture::kHeight / Picture::kWidth);
    } else {
        // The height is the tighter side: an 800x240 window gives 320x240 with x = 240.
        area.height = windowHeight;
        area.width = std::max(1, windowHeight * Picture::kWidth / Picture::kHeight);
    }
    area.x = (windowWidth - area.width) / 2;
    area.y = (windowHeight - area.height) / 2;
    return area;
}

namespace {

bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool PictureWindow::displayNamed() {
    const char* noWindow = std::getenv("RADON_NO_WINDOW");
    // Unset, empty and "0" all leave the window allowed; any other value, even "no", turns it off.
    if (noWindow != nullptr && *noWindow != '\0' && std::strcmp(noWindow, "0") != 0) return false;
    return variableSet("DISPLAY") || variableSet("WAYLAND_DISPLAY");
}

#ifdef RADON_HAVE_SDL2

namespace {

// The window opens at the largest whole multiple of the picture that fits the desktop, at most
// twice its size: big enough to read, small enough to leave the terminal in view.
constexpr int kLargestOpeningScale = 2;

// SDL's messages would land in the middle of the terminal's screen.
void discardSdlMessage(void*, int, SDL_LogPriority, const char*) {}

// The display libraries write their complaints (a refused connection, a missing runtime
// directory) straight to the standard error, which is the terminal's screen: not while they start.
class QuietStandardError {
  public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If the copy could not be made, standard error stays as it is, because the destructor
        // would have nothing to restore it from.
        if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) ::close(nowhere);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_;
};

// Only the desktops the environment names: never the machine's own screen (KMS/DRM) instead.
std::string desktopVideoDrivers() {
    std::string drivers;
    if (variableSet("DISPLAY")) drivers = "x11";
    // With both variables set the list is "x11,wayland", so X11 is tried first. It cannot be empty
    // when start() asks, since displayNamed() has checked the same two variables.
    if (variableSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// The bytes a terminal sends for the key, for the console's key decoder.
std::string keyDownBytes(const SDL_Keysym& key) {
    // Tested before the switch because Ctrl+C yields no typed text, and the default case would
    // drop it.
    if ((key.mod & KMOD_CTRL) != 0 && key.sym == SDLK_c) return "\x03";
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return "\r";
        case SDLK_ESCAPE:
            return "\x1b";
        case SDLK_BACKSPACE:
            return "\x7f";
        case SDLK_TAB:
            return "\t";
        case SDLK_F1:
            return "\x1bOP";
        case SDLK_UP:
            return "\x1b[A";
        case SDLK_DOWN:
            return "\x1b[B";
        case SDLK_RIGHT:
            return "\x1b[C";
        case SDLK_LEFT:
            return "\x1b[D";
        case SDLK_F2:
            return "\x1bOQ";
        case SDLK_F3:
            return "\x1bOR";
        case SDLK_F4:
            return "\x1bOS";
        case SDLK_F5:
            return "\x1b[15~";
        case SDLK_F6:
            return "\x1b[17~";
        case SDLK_F7:
            return "\x1b[18~";
        case SDLK_F8:
            return "\x1b[19~";
        case SDLK_F9:
            return "\x1b[20~";
        case SDLK_F10:
            return "\x1b[21~";
        case SDLK_F11:
            return "\x1b[23~";
        case SDLK_F12:
            return "\x1b[24~";
        case SDLK_INSERT:
            return "\x1b[2~";
        case SDLK_DELETE:
            return "\x1b[3~";
        case SDLK_HOME:
            return "\x1b[H";
        case SDLK_END:
            return "\x1b[F";
        case SDLK_PAGEUP:
            return "\x1b[5~";
        case SDLK_PAGEDOWN:
            return "\x1b[6~";
        default:
            return "";  // typed characters come as text input
    }
}

// One key text per character of the typed UTF-8 text.
void splitCharacters(const char* text, std::deque<std::string>& pending) {
    for (const char* p = text; *p != '\0';) {
        const auto lead = static_cast<unsigned char>(*p);
        // The lead byte tells the length of the character: 0xC3, which begins a two-byte letter,
        // gives 2. A stray continuation byte (0x80 to 0xBF) goes out alone.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Text cut off inside a character must not carry p past the terminating zero. At least one
        // byte is left here, so the loop still advances.
        length = std::min(length, std::strlen(p));
        pending.emplace_back(p, length);
        p += length;
    }
}

}  // namespace

struct PictureWindow::Sdl {
    bool tried = false;
    bool usable = false;
    SDL_Window* window = nullptr;
    // Kept as a copy so that the window can be repainted long after show() has returned.
    std::optional<Picture> picture;
    std::deque<std::string> pending;

    // Starts SDL's video for a desktop display only: never the console's own framebuffer.
    bool start() {
        if (tried) return usable;
        // Set before the attempt, so that each early return below makes the refusal final.
        tried = true;
        if (!PictureWindow::displayNamed()) return false;
        // The terminal console owns Ctrl+C and the other signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // Plain pixels to the display server: no OpenGL, which a remote or bare display may lack.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL reads the driver hint while it initialises, so it has to be set before SDL_Init.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, desktopVideoDrivers().c_str());
        SDL_LogSetOutputFunction(discardSdlMessage, nullptr);
        QuietStandardError quiet;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        // An SDL_VIDEODRIVER in the environment outranks the hint, so SDL may have come up on some
        // other driver; that one is given back.
        if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
            SDL_Quit();
            return false;
        }
        usable = true;
        return true;
    }

    bool open(const std::string& title) {
        int scale = kLargestOpeningScale;
        SDL_Rect desktop{};
        if (SDL_GetDisplayUsableBounds(0, &desktop) == 0) {
            // A 1920x1050 desktop fits 3 across but 2 down and gets 2; 1366x728 gets 1. A desktop
            // smaller than the picture still gets 1, not 0.
            scale = std::clamp(std::min(desktop.w / Picture::kWidth, desktop.h / Picture::kHeight), 1,
                               kLargestOpeningScale);
        }
        QuietStandardError quiet;
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  Picture::kWidth * scale, Picture::kHeight * scale, SDL_WINDOW_RESIZABLE);
        if (window == nullptr) return false;
        SDL_RaiseWindow(window);
        SDL_StartTextInput();
        return true;
    }

    void draw() {
        if (window == nullptr || !picture) return;
        // Fetched anew for each drawing, because a resize makes the earlier surface invalid.
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (target == nullptr) return;
        // A frame of known 32-bit layout lets the loop below store whole pixels; the blit then
        // converts them to whatever format the window has.
        SDL_Surface* frame =
            SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, SDL_PIXELFORMAT_RGB888);
        if (frame == nullptr) return;
        std::array<Uint32, 16> colours{};
        for (std::size_t i = 0; i < colours.size(); ++i) {
            colours[i] =
                SDL_MapRGB(frame->format, kVgaPalette[i].red, kVgaPalette[i].green, kVgaPalette[i].blue);
        }
        SDL_FillRect(frame, nullptr, colours[0]);
        const PictureArea area = pictureArea(frame->w, frame->h);
        std::vector<int> sourceColumn(static_cast<std::size_t>(area.width));
        // Nearest-pixel scaling: at width 1280, x = 2 and x = 3 both take source column 1; at
        // width 320, x = 3 takes column 6.
        for (int x = 0; x < area.width; ++x) sourceColumn[x] = x * Picture::kWidth / area.width;
        auto* bytes = static_cast<std::uint8_t*>(frame->pixels);
        for (int y = 0; y < area.height; ++y) {
            const int sourceRow = y * Picture::kHeight / area.height;
            // The pitch counts bytes and may include padding, so the row is found in bytes before
            // area.x is added in pixels.
            auto* row =
                reinterpret_cast<Uint32*>(bytes + static_cast<std::size_t>(area.y + y) * frame->pitch) +
                area.x;
            for (int x = 0; x < area.width; ++x)
                row[x] = colours[picture->at(sourceColumn[x], sourceRow) & 15];
        }
        SDL_BlitSurface(frame, nullptr, target, nullptr);
        SDL_FreeSurface(frame);
        SDL_UpdateWindowSurface(window);
    }

    void take(const SDL_Event& event) {
        switch (event.type) {
            case SDL_KEYDOWN: {
                std::string text = keyDownBytes(event.key.keysym);
                if (!text.empty()) pending.push_back(std::move(text));
                break;
            }
            case SDL_TEXTINPUT:
                splitCharacters(event.text.text, pending);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    pending.push_back("\x1b");  // the window stays until the program leaves the picture
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    draw();
                }
                break;
            default:
                break;
        }
    }

    void close() {
        if (window == nullptr) return;
        SDL_StopTextInput();
        SDL_DestroyWindow(window);
        window = nullptr;
        picture.reset();
        pending.clear();
        // Keys typed into the old window must not answer the next picture's question.
        SDL_PumpEvents();
        // The pump has brought waiting events into SDL's queue, where they can be dropped; pending
        // held just those already taken.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    ~Sdl() {
        close();
        // The window is gone by now, as it must be before SDL shuts down.
        if (usable) SDL_Quit();
    }
};

PictureWindow::PictureWindow() : sdl_(std::make_unique<Sdl>()) {}

PictureWindow::~PictureWindow() = default;

bool PictureWindow::show(const Picture& picture) {
    Sdl& s = *sdl_;
    if (!s.start()) return false;
    // The title comes from the picture that opens the window; later pictures shown in it leave the
    // title alone.
    if (s.window == nullptr && !s.open(picture.name.empty() ? "Graphics" : picture.name)) return false;
    s.picture = picture;
    s.draw();
    return true;
}

bool PictureWindow::isOpen() const {
    return sdl_->window != nullptr;
}

std::string PictureWindow::pollKey() {
    Sdl& s = *sdl_;
    if (s.window == nullptr) return "";
    SDL_Event event;
    while (s.pending.empty() && SDL_PollEvent(&event) == 1) s.take(event);
    if (s.pending.empty()) return "";
    std::string key = std::move(s.pending.front());
    // The rest stays queued: a text event with "ab" gives "a" now and "b" at the next call.
    s.pending.pop_front();
    return key;
}

void PictureWindow::close() {
    sdl_->close();
}

PictureWindow::Shown PictureWindow::shown() const {
    Shown result;
    const Sdl& s = *sdl_;
    if (s.window == nullptr) return result;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (surface == nullptr) return result;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (rgb == nullptr) return result;
    result.width = rgb->w;
    result.height = rgb->h;
    result.rgb.resize(static_cast<std::size_t>(rgb->w) * rgb->h * 3);
    const auto* bytes = static_cast<const std::uint8_t*>(rgb->pixels);
    for (int y = 0; y < rgb->h; ++y) {
        // Copied row by row because SDL pads rows: 5 pixels take 15 bytes, but the pitch is 16.
        std::memcpy(result.rgb.data() + static_cast<std::size_t>(y) * rgb->w * 3,
                    bytes + static_cast<std::size_t>(y) * rgb->pitch, static_cast<std::size_t>(rgb->w) * 3);
    }
    // The converted copy is ours to free; the window's own surface belongs to SDL.
    SDL_FreeSurface(rgb);
    return result;
}

#else  // built without SDL2: pictures are never shown in a window

struct PictureWindow::Sdl {};

PictureWindow::PictureWindow() : sdl_(std::make_unique<Sdl>()) {}
PictureWindow::~PictureWindow() = default;
// displayNamed() can still be true in this build, so this result is what sends the caller to
// another way of showing pictures.
bool PictureWindow::show(const Picture&) {
    return false;
}
bool PictureWindow::isOpen() const {
    return false;
}
std::string PictureWindow::pollKey() {
    return "";
}
void PictureWindow::close() {}
PictureWindow::Shown PictureWindow::shown() const {
    return {};
}

#endif

}  // namespace radon
