/*
 * Draws a title and numbered items, then moves one highlighted bar by digit or cursor key until
 * Enter returns its number. The bar is drawn at its new item first and the item it left is then
 * redrawn plain, which is why the loop keeps both current and previous.
 */
#include "console/menu_box.h"

#include <cmath>

#include "console/console.h"
#include "model/num_text.h"

namespace radon {

namespace {

constexpr int kSelectionColumn = 48;  // the leading blank of the selection number

class Menu {
  public:
    Menu(Console& console, const std::vector<std::string>& items, const Rectangle& box)
        : console_(console), items_(items), box_(box) {}

    void drawItem(int number, bool highlighted) {
        if (highlighted) console_.setColour(kBlue, kLightGrey);
        console_.moveTo(box_.top + 2 + number, box_.left + 4);
        console_.writeLine("[" + numText(static_cast<float>(number)) + " ]  " + items_[number - 1]);
        // Back to the plain colours, so that the next item or the selection number is not drawn
        // highlighted.
        console_.setColour(kLightGrey, kBlue);
    }

    void showSelection(int number) {
        console_.moveTo(box_.bottom - 1, kSelectionColumn);
        console_.writeNumber(static_cast<float>(number), Separator::Join);
    }

    int count() const { return static_cast<int>(items_.size()); }

  private:
    Console& console_;
    const std::vector<std::string>& items_;
    Rectangle box_;
};

}  // namespace

int MenuBox(Console& console, const std::string& title, const std::vector<std::string>& items,
            const Rectangle& box, bool drawsFrame) {
    Menu menu(console, items, box);
    if (drawsFrame) {
        console.clearScreen();
        MenuFrame(console, box.left, box.right, box.top, box.bottom);
    }
    // Centres the title: 20 characters start at column 30, and 21 give 29.5, which the default
    // rounding to even also takes to 30.
    console.moveTo(box.top + 1,
                   static_cast<int>(std::nearbyint((80 - static_cast<int>(title.size())) / 2.0)));
    console.writeLine(title);
    for (int number = 1; number <= menu.count(); ++number) menu.drawItem(number, false);

    int current = 1;
    int previous = 1;
    menu.drawItem(1, true);
    console.moveTo(box.bottom - 1, kSelectionColumn + 1);
    console.write("1");

    for (;;) {
        const std::string key = console.nextKey();
        if (key.size() == 1) {
            const char c = key[0];
            if (key == keys::kEnter) break;
            if (c >= '1' && c <= '9') {
                const int digit = c - '0';
                // A digit is one key, so items past 9 are reached with the cursor keys only.
                if (digit > menu.count()) {
                    console.beep();
                    continue;
                }
                current = digit;
                menu.drawItem(current, true);
                // Typing the digit of the current item must not reach the plain redraw, which
                // would wipe the highlight just drawn.
                if (current != previous) {
                    menu.drawItem(previous, false);
                    menu.showSelection(current);
                    previous = current;
                }
            } else {
                console.beep();
            }
            continue;
        }
        if (key == keys::kDown || key == keys::kUp) {
            if (key == keys::kDown) {
                // Wraps at both ends: with 5 items, 4 gives 4 % 5 + 1 = 5 and 5 gives 5 % 5 + 1 =
                // 1; Up from 1 goes to 5.
                current = current % menu.count() + 1;
            } else {
                current = current == 1 ? menu.count() : current - 1;
            }
            menu.drawItem(current, true);
            if (current != previous) menu.drawItem(previous, false);
            menu.showSelection(current);
            previous = current;
        } else {
            console.beep();
        }
    }
    console.clearScreen();
    console.setColour(kLightGrey, kBlue);
    return current;
}

}  // namespace radon
