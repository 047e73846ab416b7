#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "picture/colour_numbers.h"
#include "picture/picture.h"
#include "records/data_files.h"
#include "records/separator.h"

namespace radon {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// Key texts returned by readKey.
namespace keys {
inline const std::string kEnter = "\r";
inline const std::string kEscape = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kCtrlC = "\x03";  // scripted in tests; the terminal reports it as a notice
inline const std::string kF1 = std::string("\0;", 2);
inline const std::string kUp = std::string("\0H", 2);
inline const std::string kDown = std::string("\0P", 2);
inline const std::string kLeft = std::string("\0K", 2);
inline const std::string kRight = std::string("\0M", 2);
inline const std::string kOtherExtended = std::string("\0\x85", 2);  // F11: any other extended key
}  // namespace keys

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t foreground = kLightGrey;  // 0..15, +16 blinking
    std::uint8_t background = kBlack;      // 0..7
    bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

enum class InputForm { Plain, Question };

// Thrown by runProgram: the current program's flow ends and the named program starts.
struct HandOver {
    std::string program;  // upper-case name as the programs spell it ("PITSIM")
};

// Thrown when an armed Ctrl+C trap is sprung; the trapping program catches it in its menu loop.
struct CtrlCTrapSprung {};

// Thrown when the user presses Ctrl+C in a program that does not trap it: the program ends.
struct ProgramInterrupted {};

// Thrown when SIGTERM or SIGHUP came during a guarded run: once the run has put its files back
// on the way out, the program ends with the signal's status (128 + signal).
struct ProgramTerminated {
    int signal;
};

// The text console every program talks to: an 80x25 grid of cells, the keyboard, the clock and
// program hand-over. Screen writes go to a shadow copy of the cells; realisations decide how and
// when the shadow reaches the user. The data files are not the console's: a program's flow gets
// them beside it (see runFlow).
class Console {
  public:
    Console();
    virtual ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Screen.
    virtual void setTextMode();
    void clearScreen();
    void setColour(int foreground, int background);
    void moveTo(int row, int column);
    void write(std::string_view text);
    void writeLine(std::string_view text);
    void writeNumber(float value, Separator separator);
    void writeBlanks(int count);
    int screenChar(int row, int column) const;
    const Cell& cell(int row, int column) const;  // 1-based
    const ScreenCells& cells() const { return cells_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }

    // Saves and restores every cell with the cursor and colours, for windows drawn over a screen.
    struct Snapshot {
        ScreenCells cells;
        int row, column, foreground, background;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& saved);

    // The screen is complete for the moment (a progress screen before its next sweep): a
    // realisation that shows the cells at a bounded rate shows them now if it is time to.
    virtual void present() {}
    // Whether present() would show the cells now; once it would, it stays so until it has. A
    // progress screen need not draw what would not be shown.
    virtual bool presentDue() const { return true; }

    virtual void beep() = 0;
    virtual std::string timeOfDay() = 0;

    // Keyboard. readKey never blocks: it returns "" when no key is waiting.
    virtual std::string readKey() = 0;
    void waitKey();
    std::string nextKey();  // readKey until a key arrives, and return it
    std::string lineInput(std::string_view prompt, InputForm form);
    // The same, but Esc gives the answer up: nothing is returned, and the line is left as it is.
    std::optional<std::string> lineInputOrEscape(std::string_view prompt, InputForm form);
    float lineInputNumber(std::string_view prompt, InputForm form);

    // Waits the given number of steps without output or key reading.
    virtual void pause(long steps) = 0;

    // Ends this program's flow (throws HandOver) and starts the named one; when the program
    // cannot be started, tells the user so and returns to the caller with the screen as it was.
    // runFlow closes the flow's data files before the hand-over goes on.
    void runProgram(std::string_view name);

    // Ctrl+C: a trapping program arms the trap and calls checkTrap between steps; any console
    // operation also checks it. Without the trap a Ctrl+C ends the program.
    void armCtrlCTrap(bool armed);
    bool ctrlCTrapArmed() const { return trapArmed_.load(std::memory_order_relaxed); }
    bool ctrlCPending() const { return ctrlC_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& ctrlCFlag() const { return ctrlC_; }
    void checkTrap();  // throws CtrlCTrapSprung when armed and pending (and clears the notice)
    void noteCtrlC();  // records a Ctrl+C press (safe from a signal handler)

    // SIGTERM and SIGHUP: during a guarded run (one that puts files back on every way out) the
    // signal is noted as a Ctrl+C is, stops the run as the cancel flag, and the next checkTrap
    // throws ProgramTerminated, trap or not. Outside a guarded run the terminal ends the program
    // at once.
    void guardRun(bool guarded);
    bool runGuarded() const { return runGuarded_.load(std::memory_order_relaxed); }
    void noteTermination(int signal);  // safe from a signal handler

    // Graphics screen: the picture replaces the text screen until leavePicture.
    virtual void showPicture(const Picture& picture) = 0;
    virtual void leavePicture() = 0;

  protected:
    // Whether the named program exists and can be started.
    virtual bool canStart(std::string_view program) = 0;
    // Called after every change of the shadow cells, so a realisation can schedule a redraw.
    virtual void cellsChanged() {}
    // Called when the program is about to wait for a key: everything must be shown now.
    virtual void flush() {}
    // What a Ctrl+C without a trap does (end the program).
    virtual void interrupted();
    // Called while a key is awaited and none has come: a short sleep, or a test's verdict.
    virtual void idleWhileWaiting() {}

  private:
    std::optional<std::string> typedLine(std::string_view prompt, InputForm form, bool escapeGivesUp);
    void putCharacter(std::uint8_t character);
    void lineEnd();
    void showCannotStart(std::string_view program);

    ScreenCells cells_{};
    int row_ = 1;
    int column_ = 1;
    int foreground_ = kLightGrey;
    int background_ = kBlack;
    // Read by the terminal's signal handlers, so lock-free atomics.
    std::atomic<bool> trapArmed_{false};
    std::atomic<bool> ctrlC_{false};
    std::atomic<bool> runGuarded_{false};
    std::atomic<int> termination_{0};  // the signal noted during a guarded run
    static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
};

// A guarded run (Console::guardRun) for the lifetime of the object.
class GuardedRun {
  public:
    explicit GuardedRun(Console& console) : console_(console) { console_.guardRun(true); }
    ~GuardedRun() { console_.guardRun(false); }
    GuardedRun(const GuardedRun&) = delete;
    GuardedRun& operator=(const GuardedRun&) = delete;

  private:
    Console& console_;
};

// Runs a program's flow on the console with its data files, and returns the program it handed
// over to, or "" when it simply ended. A hand-over closes the files first, so the next program
// finds every file written whole.
template <typename Flow>
std::string runFlow(Console& console, DataFiles& files, Flow&& flow) {
    try {
        flow(console, files);
    } catch (const HandOver& handOver) {
        files.closeAll();
        return handOver.program;
    }
    return "";
}

}  // namespace radon
