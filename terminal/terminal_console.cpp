#include "terminal/terminal_console.h"

#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "picture/picture_cells.h"
#include "terminal/code_page_437.h"
#include "terminal/key_decoder.h"
#include "terminal/picture_window.h"

// The one file that talks to curses. Function forms only: the macro forms clash with member names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace radon {

namespace {

using Clock = std::chrono::steady_clock;

// A model writes its progress after every sweep; the terminal sees the shadow at most this often.
constexpr auto kRedrawInterval = std::chrono::milliseconds(30);
// Between two complete screens a program may be half-way through rewriting one (a progress screen
// erases a line before it writes it again): such in-between states are shown only when no
// complete screen came for this long.
constexpr auto kUnpresentedRedrawInterval = std::chrono::milliseconds(250);
constexpr auto kIdleSleep = std::chrono::milliseconds(5);
constexpr auto kPauseStep = std::chrono::microseconds(20);  // 100000 steps: two seconds
// How long the rest of a key may take after an ESC (a lone ESC is the Esc key).
constexpr int kEscapeDelayMs = 25;
// An unheard Ctrl+C (no console call for this long) ends the program from the signal handler.
constexpr unsigned kInterruptGraceSeconds = 1;
// So does a SIGTERM or SIGHUP of a guarded run that has not unwound by then.
constexpr unsigned kTerminationGraceSeconds = 3;

// The text palette's colour numbers are not the terminal's: DOS 1 is blue, ANSI 1 is red.
constexpr std::array<short, 8> kTerminalColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What the signal handlers need, kept where they can reach it without locks or allocation.
// Everything a handler reads is a lock-free atomic (or sig_atomic_t), or is written before the
// handlers are installed and left alone while they are.
std::atomic<Console*> gConsole{nullptr};
char gResetText[256];
std::atomic<std::size_t> gResetLength{0};
struct termios gSavedModes;
volatile sig_atomic_t gHaveSavedModes = 0;
volatile sig_atomic_t gTerminationSignal = 0;  // SIGTERM or SIGHUP on its way through a guarded run
static_assert(std::atomic<Console*>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free);

constexpr std::array<int, 5> kHandledSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM};

// Puts the terminal back with async-signal-safe calls only, and ends the process.
void emergencyExit(int status) {
    if (gHaveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
    const std::size_t resetLength = gResetLength.load();
    if (resetLength > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, gResetText, resetLength);
        (void)written;
    }
    _exit(status);
}

extern "C" void onInterrupt(int) {
    Console* console = gConsole.load();
    if (console == nullptr) emergencyExit(130);
    const bool trapped = console->ctrlCTrapArmed();
    // A second press while the first is still unheard: the user means it.
    if (!trapped && console->ctrlCPending()) emergencyExit(130);
    console->noteCtrlC();
    if (!trapped) alarm(kInterruptGraceSeconds);
}

// The watchdog of an untrapped Ctrl+C: a computation that never calls the console still ends.
extern "C" void onInterruptUnheard(int) {
    if (gTerminationSignal != 0) emergencyExit(128 + gTerminationSignal);
    Console* console = gConsole.load();
    if (console != nullptr && console->ctrlCPending() && !console->ctrlCTrapArmed()) emergencyExit(130);
}

// During a guarded run the program unwinds, so that the run puts its files back; a second signal,
// or one at any other time, ends it at once.
extern "C" void onTerminate(int signal) {
    Console* console = gConsole.load();
    if (console == nullptr || !console->runGuarded() || gTerminationSignal != 0) emergencyExit(128 + signal);
    gTerminationSignal = signal;
    console->noteTermination(signal);
    alarm(kTerminationGraceSeconds);
}

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The glyphs are Unicode: take the user's character set if it is UTF-8, else UTF-8 anyway, which
// every current terminal speaks. Only LC_CTYPE: numbers keep the C decimal point.
void chooseUtf8CharacterSet() {
    std::setlocale(LC_CTYPE, "");
    if (!localeIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Terminfo strings may carry padding like "$<5>", which only curses itself understands.
std::string withoutPadding(const char* capability) {
    std::string text;
    for (const char* p = capability; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        text += *p;
    }
    return text;
}

// The sequences that undo what curses set up (attributes, cursor, keypad, alternate screen),
// for the signal handlers, which cannot call curses.
void prepareResetText() {
    std::string text;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        const char* capability = tigetstr(name);
        if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) continue;
        text += withoutPadding(capability);
    }
    const std::size_t length = std::min(text.size(), sizeof gResetText);
    std::memcpy(gResetText, text.data(), length);
    gResetLength = length;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::filesystem::path programBeside(std::string_view program) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path directory = error ? std::filesystem::path(".") : self.parent_path();
    return directory / lowerCase(program);
}

struct TerminalConsole::Terminal {
    SCREEN* screen = nullptr;
    bool active = false;
    bool colours = false;
    bool sixteenColours = false;                    // bright colours are colours of their own, not bold
    std::array<std::array<short, 16>, 16> pairs{};  // by terminal foreground and background; 0: none yet
    short nextPair = 1;
    std::array<char32_t, 256> glyphs{};
    ScreenCells drawn{};
    bool drawnValid = false;
    bool dirty = true;
    bool tooSmall = false;
    int cursorVisible = -1;
    Clock::time_point lastDraw{};
    Clock::time_point lastDueWhileInactive{};  // presentDue() while nothing is drawn
    std::optional<Picture> picture;
    bool pictureDrawn = false;
    // On a desktop the picture shows in a window of its own as well; either takes the keys.
    PictureWindow window;
    bool windowRefused = false;
    std::array<struct sigaction, kHandledSignals.size()> previousActions{};
    KeyDecoder decoder{std::chrono::milliseconds(kEscapeDelayMs)};

    short pairFor(int foreground, int background, attr_t& attributes) {
        if (!colours) {
            if (background == kLightGrey) attributes |= A_REVERSE;
            if (foreground & 8) attributes |= A_BOLD;
            return 0;
        }
        short terminalForeground = kTerminalColour[foreground & 7];
        short terminalBackground = kTerminalColour[background & 7];
        if (sixteenColours) {
            if (foreground & 8) terminalForeground = static_cast<short>(terminalForeground + 8);
            if (background & 8) terminalBackground = static_cast<short>(terminalBackground + 8);
        } else if (foreground & 8) {
            attributes |= A_BOLD;  // how an 8-colour terminal shows bright text
        }
        short& pair = pairs[terminalForeground][terminalBackground];
        if (pair == 0 && nextPair < COLOR_PAIRS &&
            init_pair(nextPair, terminalForeground, terminalBackground) == OK) {
            pair = nextPair++;
        }
        return pair;
    }

    void put(int y, int x, char32_t glyph, int foreground, int background) {
        attr_t attributes = A_NORMAL;
        if (foreground & kBlink) attributes |= A_BLINK;
        const short pair = pairFor(foreground & 15, background & 15, attributes);
        const wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
        cchar_t shown;
        setcchar(&shown, text, attributes, pair, nullptr);
        mvwadd_wch(stdscr, y, x, &shown);
    }

    void showCursor(bool visible) {
        const int wanted = visible ? 1 : 0;
        if (cursorVisible != wanted) curs_set(wanted);
        cursorVisible = wanted;
    }

    void startOver() {
        werase(stdscr);
        drawnValid = false;
        pictureDrawn = false;
    }
};

TerminalConsole::TerminalConsole() : terminal_(std::make_unique<Terminal>()) {
    if (gConsole != nullptr) throw std::logic_error("only one terminal console can exist at a time");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw std::runtime_error("this program needs a terminal: standard input and output must be one");
    }
    Terminal& t = *terminal_;
    chooseUtf8CharacterSet();
    if (tcgetattr(STDIN_FILENO, &gSavedModes) == 0) gHaveSavedModes = 1;

    // Installed before curses starts, so that curses keeps its hands off these signals.
    gConsole = this;
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        const int signal = kHandledSignals[i];
        action.sa_handler = signal == SIGINT    ? onInterrupt
                            : signal == SIGALRM ? onInterruptUnheard
                                                : onTerminate;
        sigaction(signal, &action, &t.previousActions[i]);
    }

    t.screen = newterm(nullptr, stdout, stdin);
    if (t.screen == nullptr) {
        for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
            sigaction(kHandledSignals[i], &t.previousActions[i], nullptr);
        }
        gConsole = nullptr;
        gHaveSavedModes = 0;
        const char* type = std::getenv("TERM");
        throw std::runtime_error(std::string("cannot use this terminal (TERM=") + (type ? type : "unset") +
                                 ")");
    }
    t.active = true;
    prepareResetText();
    // cbreak keeps the line discipline's signals: Ctrl+C arrives as SIGINT even mid-computation.
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The keys' bytes come as they are, for the key decoder; curses reports only a resize.
    keypad(stdscr, FALSE);
    nodelay(stdscr, TRUE);
    if (has_colors() && start_color() == OK) {
        t.colours = true;
        t.sixteenColours = COLORS >= 16;
    }
    for (std::size_t code = 0; code < t.glyphs.size(); ++code) {
        // A glyph the terminal would draw two cells wide (or not at all) would shift the row.
        const char32_t glyph = kCodePage437[code];
        t.glyphs[code] = ::wcwidth(static_cast<wchar_t>(glyph)) == 1 ? glyph : U'?';
    }
    t.glyphs[0] = U' ';
    flush();
}

TerminalConsole::~TerminalConsole() {
    restoreTerminal();
}

void TerminalConsole::restoreTerminal() {
    Terminal& t = *terminal_;
    if (!t.active) return;
    t.active = false;
    t.window.close();
    alarm(0);
    curs_set(1);
    endwin();
    delscreen(t.screen);
    t.screen = nullptr;
    std::fflush(stdout);
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i], &t.previousActions[i], nullptr);
    }
    alarm(0);
    gConsole = nullptr;
    gHaveSavedModes = 0;
    gResetLength = 0;
    gTerminationSignal = 0;
}

void TerminalConsole::endIfInterrupted() {
    // Never from inside an unwinding: a screen restored by a destructor must not throw.
    if (ctrlCPending() && !ctrlCTrapArmed() && std::uncaught_exceptions() == 0) checkTrap();
}

void TerminalConsole::flush() {
    Terminal& t = *terminal_;
    if (!t.active) return;
    t.lastDraw = Clock::now();
    t.dirty = false;
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);

    if (rows < kScreenRows || columns < kScreenColumns) {
        // The program goes on underneath; the screen comes back when the terminal is big enough.
        werase(stdscr);
        const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
        const std::string lines[] = {"The terminal is too small (" + size + ").",
                                     "Please make it at least 80x25."};
        for (int line = 0; line < 2 && line < rows; ++line) {
            mvwaddnstr(stdscr, line, 0, lines[line].c_str(), columns);
        }
        t.tooSmall = true;
        t.decoder.clear();  // keys typed before are no answer to a screen the user cannot see
        t.drawnValid = false;
        t.pictureDrawn = false;
        t.showCursor(false);
        wrefresh(stdscr);
        return;
    }
    if (t.tooSmall) {
        t.tooSmall = false;
        t.startOver();
    }

    if (t.picture) {
        if (!t.pictureDrawn) {
            werase(stdscr);
            const auto shown = renderPictureCells(*t.picture, columns, rows);
            for (int y = 0; y < static_cast<int>(shown.size()) && y < rows; ++y) {
                for (int x = 0; x < static_cast<int>(shown[y].size()) && x < columns; ++x) {
                    const PictureCell& cell = shown[y][x];
                    const bool single = ::wcwidth(static_cast<wchar_t>(cell.glyph)) == 1;
                    t.put(y, x, single ? cell.glyph : U' ', cell.foreground, cell.background);
                }
            }
            t.pictureDrawn = true;
        }
        t.showCursor(false);
        wrefresh(stdscr);
        return;
    }

    const ScreenCells& shadow = cells();
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            const Cell& cell = shadow[row][column];
            if (t.drawnValid && t.drawn[row][column] == cell) continue;
            t.put(row, column, t.glyphs[cell.character], cell.foreground, cell.background);
        }
    }
    t.drawn = shadow;
    t.drawnValid = true;
    // The print position is where typing goes, as on the PC screen.
    wmove(stdscr, std::min(cursorRow(), kScreenRows) - 1, cursorColumn() - 1);
    t.showCursor(true);
    wrefresh(stdscr);
}

void TerminalConsole::cellsChanged() {
    Terminal& t = *terminal_;
    t.dirty = true;
    endIfInterrupted();
    if (t.active && Clock::now() - t.lastDraw >= kUnpresentedRedrawInterval) flush();
}

void TerminalConsole::present() {
    Terminal& t = *terminal_;
    endIfInterrupted();
    if (t.active && t.dirty && Clock::now() - t.lastDraw >= kRedrawInterval) flush();
}

bool TerminalConsole::presentDue() const {
    Terminal& t = *terminal_;
    const Clock::time_point now = Clock::now();
    // While the terminal is too small to draw on, a pass is still due now and then: a progress
    // screen looks for keys at the passes it draws.
    Clock::time_point& since = t.active ? t.lastDraw : t.lastDueWhileInactive;
    if (now - since < kRedrawInterval) return false;
    if (!t.active) since = now;
    return true;
}

void TerminalConsole::setTextMode() {
    Terminal& t = *terminal_;
    if (t.picture) {
        t.picture.reset();
        t.window.close();
        if (t.active) t.startOver();
    }
    Console::setTextMode();
}

void TerminalConsole::showPicture(const Picture& picture) {
    Terminal& t = *terminal_;
    t.picture = picture;
    t.pictureDrawn = false;
    if (t.active && !t.windowRefused) t.windowRefused = !t.window.show(picture);
    flush();
}

void TerminalConsole::leavePicture() {
    Terminal& t = *terminal_;
    if (!t.picture) return;
    t.picture.reset();
    t.window.close();
    if (t.active) t.startOver();
    flush();
}

void TerminalConsole::beep() {
    if (terminal_->active) ::beep();
}

std::string TerminalConsole::timeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// Everything the terminal has sent goes to the key decoder. While the terminal is too small to
// show the screen, nothing typed reaches the program (the user cannot see what it would answer);
// a Ctrl+C is still noted.
void TerminalConsole::takeTerminalInput() {
    Terminal& t = *terminal_;
    for (;;) {
        const int byte = wgetch(stdscr);
        if (byte == ERR) return;
        if (byte == KEY_RESIZE) {
            t.startOver();
            flush();
            continue;
        }
        if (byte < 0 || byte > 0xff) continue;  // with the keypad off curses decodes no other key
        if (t.tooSmall) {
            if (byte == 3) noteCtrlC();
            continue;
        }
        const char text = static_cast<char>(byte);
        t.decoder.feed(std::string_view(&text, 1), Clock::now());
    }
}

std::string TerminalConsole::readKey() {
    Terminal& t = *terminal_;
    endIfInterrupted();
    if (!t.active) return "";
    if (t.dirty && Clock::now() - t.lastDraw >= kRedrawInterval) flush();
    if (t.window.isOpen()) {
        if (auto key = windowKey()) return *key;
    }
    takeTerminalInput();
    if (std::optional<std::string> key = t.tooSmall ? std::nullopt : t.decoder.next(Clock::now())) {
        if (*key != keys::kCtrlC) return *key;
        noteCtrlC();  // Ctrl+C as a character, where the terminal sends no signal
        endIfInterrupted();
    }
    return "";
}

// A key typed into the picture's window, decoded as the same key typed in the terminal.
std::optional<std::string> TerminalConsole::windowKey() {
    const std::string bytes = terminal_->window.pollKey();
    if (bytes.empty()) return std::nullopt;
    const std::vector<std::string> decoded = decodeKeys(bytes);
    if (decoded.empty()) return std::nullopt;  // a character the PC lacks
    if (decoded.front() != keys::kCtrlC) return decoded.front();
    noteCtrlC();
    endIfInterrupted();
    return "";
}

void TerminalConsole::idleWhileWaiting() {
    std::this_thread::sleep_for(kIdleSleep);
}

void TerminalConsole::pause(long steps) {
    flush();
    if (steps <= 0) return;
    const Clock::time_point end = Clock::now() + steps * kPauseStep;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        endIfInterrupted();
        takeTerminalInput();  // keys typed meanwhile wait for the program; a resize redraws
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(10)));
    }
    endIfInterrupted();
}

bool TerminalConsole::canStart(std::string_view program) {
    const std::filesystem::path path = programBeside(program);
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace radon
