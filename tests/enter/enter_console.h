#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "enter/entry_fields.h"

namespace radon::testing {

// A scripted console that keeps the screen on which every key was taken, so a test can look at
// the screen as the user saw it at each step of a dialogue.
class EnterConsole : public MemoryConsole {
  public:
    using MemoryConsole::MemoryConsole;

    struct Screen {
        std::string key;
        ScreenCells cells;
        std::vector<std::string> rows;  // rows[1] to rows[25]

        std::string text(int row, int column, int length) const {
            return rows[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(column - 1),
                                                              static_cast<std::size_t>(length));
        }
        bool shows(int row, int column, const std::string& wanted) const {
            return text(row, column, static_cast<int>(wanted.size())) == wanted;
        }
        const Cell& cell(int row, int column) const { return cells[row - 1][column - 1]; }
        // The field drawn blue on red, if any.
        std::optional<EntryField> highlighted() const {
            for (EntryField field : allEntryFields()) {
                const EditField& edit = entryFieldDescription(field).edit;
                const Cell& at = cell(edit.row, edit.column);
                if (at.foreground == kBlue && at.background == kRed) return field;
            }
            return std::nullopt;
        }
        std::string dump() const {
            std::string all;
            for (std::size_t row = 1; row < rows.size(); ++row) all += rows[row] + "\n";
            return all;
        }
    };

    std::string readKey() override {
        std::string key = MemoryConsole::readKey();
        if (!key.empty()) {
            Screen screen{key, cells(), {""}};
            for (int row = 1; row <= kScreenRows; ++row) screen.rows.push_back(this->row(row));
            screens_.push_back(std::move(screen));
        }
        return key;
    }

    const std::vector<Screen>& screens() const { return screens_; }

    // The screens on which a key was taken while they showed the text at that place.
    std::vector<Screen> screensShowing(int row, int column, const std::string& text) const {
        std::vector<Screen> found;
        for (const Screen& screen : screens_)
            if (screen.shows(row, column, text)) found.push_back(screen);
        return found;
    }

  private:
    std::vector<Screen> screens_;
};

}  // namespace radon::testing
