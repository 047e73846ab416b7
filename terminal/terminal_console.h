#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace radon {

// The path of a program of the suite (its lower-case name) in the directory of the running
// executable: programs hand over to their neighbours, whatever the current directory is.
std::filesystem::path programBeside(std::string_view program);

// The console users get: the shadow cells shown on a real terminal through ncurses, as code page
// 437 glyphs in the 16 text colours, in the top-left 80x25 cells of the terminal. The bytes typed
// (in the terminal or the picture's window) become keys through the KeyDecoder; while the
// terminal is too small to show the screen, typed keys are dropped.
// Only one may exist at a time (it owns the terminal and the Ctrl+C, SIGTERM and SIGHUP signals).
class TerminalConsole : public Console {
  public:
    // Takes over the terminal; throws std::runtime_error when standard input/output is no usable
    // terminal.
    TerminalConsole();
    ~TerminalConsole() override;

    // Gives the terminal back as it was (cursor, colours, normal screen, line mode). Safe to call
    // more than once; the console shows nothing afterwards.
    void restoreTerminal();

    void setTextMode() override;
    void beep() override;
    std::string timeOfDay() override;
    std::string readKey() override;
    void pause(long steps) override;
    void showPicture(const Picture& picture) override;
    void leavePicture() override;
    void present() override;
    bool presentDue() const override;

  protected:
    bool canStart(std::string_view program) override;
    void cellsChanged() override;
    void flush() override;
    void idleWhileWaiting() override;

  private:
    struct Terminal;
    void endIfInterrupted();
    void takeTerminalInput();
    std::optional<std::string> windowKey();

    std::unique_ptr<Terminal> terminal_;
};

}  // namespace radon
