#pragma once

#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"

namespace radon {

// Thrown when a program waits for a key and the script has none left; carries the screen.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The console of the tests: keys come from a script, the cells stay in memory, nothing waits.
class MemoryConsole : public Console {
  public:
    MemoryConsole() = default;

    // Script keys: each text is one key (use keys::kF1 and friends for extended keys).
    MemoryConsole& press(const std::string& key);
    MemoryConsole& pressEach(std::string_view characters);  // one key per character
    MemoryConsole& type(std::string_view line);             // the characters, then Enter
    std::size_t keysLeft() const { return script_.size(); }

    // Called after every screen change, e.g. to press Ctrl+C when a screen shows a text.
    void onScreenChange(std::function<void(MemoryConsole&)> hook) { hook_ = std::move(hook); }

    void setTime(std::string time) { time_ = std::move(time); }
    // Like a terminal that shows the screen a few times a second: presentDue() says yes to one
    // question in `every` (the first one included). 1, the default: to all.
    void setPresentEvery(int every) { presentEvery_ = every; }
    // Programs that can be started; all of the suite by default.
    void setStartablePrograms(std::set<std::string> programs) { startable_ = std::move(programs); }

    // What the tests look at.
    std::string row(int number) const;  // 80 characters of a 1-based row
    std::string text(int row, int column, int length) const;
    std::string screenText() const;  // all 25 rows, one per line
    int beeps() const { return beeps_; }
    long pausedSteps() const { return pausedSteps_; }
    const std::vector<Picture>& picturesShown() const { return pictures_; }
    bool showingPicture() const { return showingPicture_; }
    int emptyReads() const { return emptyReads_; }

    void beep() override { ++beeps_; }
    bool presentDue() const override {
        return presentEvery_ <= 1 || presentQuestions_++ % presentEvery_ == 0;
    }
    std::string timeOfDay() override { return time_; }
    std::string readKey() override;
    void pause(long steps) override { pausedSteps_ += steps; }
    void showPicture(const Picture& picture) override;
    void leavePicture() override { showingPicture_ = false; }

  protected:
    bool canStart(std::string_view program) override;
    void cellsChanged() override;
    void idleWhileWaiting() override;

  private:
    std::deque<std::string> script_;
    std::function<void(MemoryConsole&)> hook_;
    bool inHook_ = false;
    std::string time_ = "12:00:00";
    std::set<std::string> startable_{"RADON", "PITSIM", "MATSIM", "XSGRAPH", "ENTER"};
    int beeps_ = 0;
    long pausedSteps_ = 0;
    int presentEvery_ = 1;
    mutable long presentQuestions_ = 0;
    int emptyReads_ = 0;
    std::vector<Picture> pictures_;
    bool showingPicture_ = false;
};

}  // namespace radon
