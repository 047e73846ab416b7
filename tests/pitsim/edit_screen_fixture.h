#pragma once

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "model/pit_inputs.h"
#include "pitsim/edit_entry_screen.h"
#include "tests/support/screen_recorder.h"

namespace radon::testing {

inline const std::string kConfirmPrompt = "Are these the correct data? [Y/N]: ";

// The edit/entry screen on a scripted console, with the inputs cleared as the menu clears them.
struct EditScreen {
    EditScreen() { console.watch(18, 5, kConfirmPrompt); }

    void run() { editEntryScreen(console, inputs, dataReady); }

    // Scripts: every key of the list, one after the other.
    EditScreen& keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) console.press(key);
        return *this;
    }
    EditScreen& enters(int count) {
        for (int i = 0; i < count; ++i) console.press(radon::keys::kEnter);
        return *this;
    }
    EditScreen& pressEach(const std::string& characters) {
        console.pressEach(characters);
        return *this;
    }
    EditScreen& type(const std::string& text) {
        console.type(text);
        return *this;
    }

    // The screen on which the last key of the script was taken.
    const ScreenRecorder::Screen& lastKeyScreen() const { return console.keyScreens().back(); }
    std::size_t confirmations() const { return console.appearances(18, 5, kConfirmPrompt).size(); }

    ScreenRecorder console;
    PitInputs inputs;
    bool dataReady = false;
};

// Where runs of highlighted cells (blue on red) start on a screen.
inline std::vector<std::pair<int, int>> highlights(const ScreenRecorder::Screen& screen) {
    std::vector<std::pair<int, int>> found;
    for (int row = 1; row <= kScreenRows; ++row) {
        bool inRun = false;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = screen.cell(row, column);
            const bool lit = cell.foreground == kBlue && cell.background == kRed;
            if (lit && !inRun) found.emplace_back(row, column);
            inRun = lit;
        }
    }
    return found;
}

inline std::pair<int, int> at(int row, int column) {
    return {row, column};
}

// Whether every cell of a stretch of a row has these colours.
inline bool coloured(const ScreenRecorder::Screen& screen, int row, int first, int last, int foreground,
                     int background) {
    for (int column = first; column <= last; ++column) {
        const Cell& cell = screen.cell(row, column);
        if (cell.foreground != foreground || cell.background != background) return false;
    }
    return true;
}

}  // namespace radon::testing
