#include "console/console.h"

#include <algorithm>
#include <cctype>

#include "console/frames.h"
#include "model/num_text.h"
#include "records/number_parse.h"

namespace radon {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

}  // namespace

Console::Console() {
    for (auto& row : cells_) row.fill(Cell{' ', kLightGrey, kBlack});
}

Console::~Console() = default;

void Console::setTextMode() {
    foreground_ = kLightGrey;
    background_ = kBlack;
    clearScreen();
}

void Console::clearScreen() {
    const Cell blank{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
    for (auto& row : cells_) row.fill(blank);
    row_ = 1;
    column_ = 1;
    cellsChanged();
}

void Console::setColour(int foreground, int background) {
    foreground_ = std::clamp(foreground, 0, 31);
    background_ = std::clamp(background, 0, 7);
}

void Console::moveTo(int row, int column) {
    row_ = std::clamp(row, 1, kScreenRows);
    column_ = std::clamp(column, 1, kScreenColumns);
}

void Console::putCharacter(std::uint8_t character) {
    if (row_ > kScreenRows) return;  // the screen never scrolls
    cells_[row_ - 1][column_ - 1] =
        Cell{character, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
    if (++column_ > kScreenColumns) {
        column_ = 1;
        ++row_;
    }
}

void Console::lineEnd() {
    column_ = 1;
    row_ = std::min(row_ + 1, kScreenRows + 1);
}

void Console::write(std::string_view text) {
    for (char c : text) putCharacter(static_cast<std::uint8_t>(c));
    cellsChanged();
}

void Console::writeLine(std::string_view text) {
    write(text);
    lineEnd();
}

void Console::writeNumber(float value, Separator separator) {
    write(numText(value) + " ");
    if (separator == Separator::LineEnd) {
        lineEnd();
    } else if (separator == Separator::Zone && column_ != 1) {
        const int zone = nextZoneStart(column_ - 1);
        if (zone > kScreenColumns) {
            lineEnd();
        } else {
            column_ = zone;
        }
    }
}

void Console::writeBlanks(int count) {
    if (count > 0) write(std::string(static_cast<std::size_t>(count), ' '));
}

const Cell& Console::cell(int row, int column) const {
    row = std::clamp(row, 1, kScreenRows);
    column = std::clamp(column, 1, kScreenColumns);
    return cells_[row - 1][column - 1];
}

int Console::screenChar(int row, int column) const {
    return cell(row, column).character;
}

Console::Snapshot Console::snapshot() const {
    return {cells_, row_, column_, foreground_, background_};
}

void Console::restore(const Snapshot& saved) {
    cells_ = saved.cells;
    row_ = saved.row;
    column_ = saved.column;
    foreground_ = saved.foreground;
    background_ = saved.background;
    cellsChanged();
}

std::string Console::nextKey() {
    flush();
    for (;;) {
        checkTrap();
        std::string key = readKey();
        checkTrap();
        if (!key.empty()) return key;
        idleWhileWaiting();
    }
}

void Console::waitKey() {
    nextKey();
}

std::string Console::lineInput(std::string_view prompt, InputForm form) {
    return *typedLine(prompt, form, false);
}

std::optional<std::string> Console::lineInputOrEscape(std::string_view prompt, InputForm form) {
    return typedLine(prompt, form, true);
}

std::optional<std::string> Console::typedLine(std::string_view prompt, InputForm form, bool escapeGivesUp) {
    write(prompt);
    if (form == InputForm::Question) write("? ");
    std::string typed;
    for (;;) {
        const std::string key = nextKey();
        if (key == keys::kEnter) break;
        if (escapeGivesUp && key == keys::kEscape) return std::nullopt;
        if (key.size() != 1) continue;  // extended keys do not edit the line
        const auto c = static_cast<unsigned char>(key[0]);
        if (c == 8 || c == 127) {
            if (!typed.empty() && column_ > 1) {
                typed.pop_back();
                --column_;
                write(" ");
                --column_;
            }
        } else if (c >= 32 && column_ < kScreenColumns) {
            typed += key;
            write(key);
        }
    }
    lineEnd();
    return trimmed(typed);
}

float Console::lineInputNumber(std::string_view prompt, InputForm form) {
    const int row = row_;
    const int column = column_;
    for (;;) {
        moveTo(row, column);
        const std::string answer = lineInput(prompt, form);
        if (auto value = parseNumber(answer)) return *value;
        // Not a number: the bell, the answer wiped, the same question again.
        beep();
        moveTo(row, column);
        writeBlanks(kScreenColumns - column + 1);
    }
}

void Console::runProgram(std::string_view name) {
    const std::string program = upperCase(name);
    if (!canStart(program)) {
        showCannotStart(program);
        return;
    }
    throw HandOver{program};
}

void Console::showCannotStart(std::string_view program) {
    const Snapshot saved = snapshot();
    setColour(kWhite, kRed);
    const int left = 14, right = 67, top = 10, bottom = 15;
    for (int row = top; row <= bottom; ++row) {
        moveTo(row, left);
        writeBlanks(right - left + 1);
    }
    ScreenFrame(*this, left, right, top, bottom);
    const std::string line1 = "The program " + std::string(program) + " cannot be started:";
    const std::string line2 = "it is not installed beside this one.";
    const std::string line3 = "Press any key to continue...";
    moveTo(11, 41 - static_cast<int>(line1.size()) / 2);
    write(line1);
    moveTo(12, 41 - static_cast<int>(line2.size()) / 2);
    write(line2);
    moveTo(14, 41 - static_cast<int>(line3.size()) / 2);
    write(line3);
    beep();
    waitKey();
    restore(saved);
}

void Console::armCtrlCTrap(bool armed) {
    trapArmed_.store(armed, std::memory_order_relaxed);
}

void Console::noteCtrlC() {
    ctrlC_.store(true, std::memory_order_relaxed);
}

void Console::guardRun(bool guarded) {
    runGuarded_.store(guarded, std::memory_order_relaxed);
}

void Console::noteTermination(int signal) {
    termination_.store(signal);
    ctrlC_.store(true);
}

void Console::checkTrap() {
    if (!ctrlC_.load(std::memory_order_relaxed)) return;
    ctrlC_.store(false, std::memory_order_relaxed);
    if (const int signal = termination_.exchange(0)) throw ProgramTerminated{signal};
    if (ctrlCTrapArmed()) throw CtrlCTrapSprung{};
    interrupted();
}

void Console::interrupted() {
    throw ProgramInterrupted{};
}

}  // namespace radon
