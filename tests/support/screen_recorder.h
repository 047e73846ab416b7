#pragma once

#include <string>
#include <vector>

#include "console/memory_console.h"

// Checks the text shown at a place of a recorded screen.
#define EXPECT_TEXT(screen, row, column, expected) \
    EXPECT_EQ(testing::textAt(screen, row, column, expected), std::string(expected))

namespace radon::testing {

// A scripted console that keeps the screens a test wants to look at: the screen on which every
// key was taken, and the screen each time a watched text came onto it.
class ScreenRecorder : public MemoryConsole {
  public:
    using MemoryConsole::MemoryConsole;

    struct Screen {
        std::string key;                // the key taken on it ("" for a watched screen)
        std::vector<std::string> rows;  // rows[1] to rows[25]
        ScreenCells cells;
        std::string text(int row, int column, int length) const {
            return rows[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(column - 1),
                                                              static_cast<std::size_t>(length));
        }
        const Cell& cell(int row, int column) const { return cells[row - 1][column - 1]; }
    };

    std::string readKey() override {
        std::string key = MemoryConsole::readKey();
        if (!key.empty()) keyScreens_.push_back(screenNow(key));
        return key;
    }

    const std::vector<Screen>& keyScreens() const { return keyScreens_; }

    // The screens, in order, on which a key was taken while they showed the text at that place.
    std::vector<Screen> keysTakenOn(int row, int column, const std::string& text) const {
        std::vector<Screen> found;
        for (const Screen& seen : keyScreens_)
            if (seen.text(row, column, static_cast<int>(text.size())) == text) found.push_back(seen);
        return found;
    }

    // From now on, keeps the screen every time the text comes onto it at that place (the text is
    // best the last one a screen writes, so the screen is complete).
    void watch(int row, int column, const std::string& text) {
        watches_.push_back({row, column, text, false, {}});
    }
    const std::vector<Screen>& appearances(int row, int column, const std::string& text) const {
        for (const Watch& w : watches_)
            if (w.row == row && w.column == column && w.text == text) return w.screens;
        static const std::vector<Screen> none;
        return none;
    }

  protected:
    void cellsChanged() override {
        for (Watch& w : watches_) {
            const bool shown =
                MemoryConsole::text(w.row, w.column, static_cast<int>(w.text.size())) == w.text;
            if (shown && !w.shown) w.screens.push_back(screenNow(""));
            w.shown = shown;
        }
        MemoryConsole::cellsChanged();
    }

  private:
    struct Watch {
        int row, column;
        std::string text;
        bool shown;
        std::vector<Screen> screens;
    };

    Screen screenNow(const std::string& key) const {
        Screen seen{key, {""}, cells()};
        for (int row = 1; row <= kScreenRows; ++row) seen.rows.push_back(this->row(row));
        return seen;
    }

    std::vector<Screen> keyScreens_;
    std::vector<Watch> watches_;
};

// The text at a place, as long as the expected one, for EXPECT_EQ.
inline std::string textAt(const ScreenRecorder::Screen& screen, int row, int column,
                          const std::string& like) {
    return screen.text(row, column, static_cast<int>(like.size()));
}

}  // namespace radon::testing
