/*
 * Feeds a program keys from a queue and keeps what it shows in memory for later inspection. Keys
 * queued by press and its two wrappers leave from the front in readKey. A read on an empty queue
 * is counted and gives an empty text, while idleWhileWaiting throws instead, so a script that is
 * too short ends the run rather than hanging it.
 */
#include "console/memory_console.h"

namespace radon {

MemoryConsole& MemoryConsole::press(const std::string& key) {
    script_.push_back(key);
    return *this;
}

MemoryConsole& MemoryConsole::pressEach(std::string_view characters) {
    for (char c : characters) script_.emplace_back(1, c);
    return *this;
}

MemoryConsole& MemoryConsole::type(std::string_view line) {
    pressEach(line);
    return press(keys::kEnter);
}

std::string MemoryConsole::readKey() {
    if (script_.empty()) {
        ++emptyReads_;
        return "";
    }
    std::string key = script_.front();
    script_.pop_front();
    if (key == keys::kCtrlC) {
        noteCtrlC();  // a notice, not a key
        return "";
    }
    return key;
}

void MemoryConsole::idleWhileWaiting() {
    if (script_.empty()) {
        throw ScriptExhausted("the program waits for a key, but the script has none left. Screen:\n" +
                              screenText());
    }
}

bool MemoryConsole::canStart(std::string_view program) {
    return startable_.count(std::string(program)) != 0;
}

void MemoryConsole::cellsChanged() {
    // A hook that changes the screen itself would come back here; inHook_ stops that recursion.
    // The catch below resets it, so a throwing hook does not silence later changes.
    if (!hook_ || inHook_) return;
    inHook_ = true;
    try {
        hook_(*this);
    } catch (...) {
        inHook_ = false;
        throw;
    }
    inHook_ = false;
}

void MemoryConsole::showPicture(const Picture& picture) {
    pictures_.push_back(picture);
    showingPicture_ = true;
}

std::string MemoryConsole::row(int number) const {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
        text += static_cast<char>(cell(number, column).character);
    }
    return text;
}

std::string MemoryConsole::text(int rowNumber, int column, int length) const {
    return row(rowNumber).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

std::string MemoryConsole::screenText() const {
    std::string text;
    for (int number = 1; number <= kScreenRows; ++number) text += row(number) + "\n";
    return text;
}

}  // namespace radon
