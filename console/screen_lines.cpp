#include "console/screen_lines.h"

#include "console/console.h"

namespace radon {

void writeLabelledNumber(Console& console, int row, int column, const std::string& label, float value) {
    console.moveTo(row, column);
    console.write(label);
    console.writeNumber(value, Separator::LineEnd);
}

void endRenameDialogue(Console& console, const std::string& message) {
    console.beep();
    console.moveTo(21, 5);
    console.writeBlanks(74);
    console.moveTo(21, 5);
    console.write(message);
    console.moveTo(22, 5);
    console.writeBlanks(74);
    console.moveTo(22, 5);
    console.write("Press any key to return to MAIN MENU");
    console.waitKey();
}

}  // namespace radon
