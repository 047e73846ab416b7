/*
 * Writes labelled values and the messages of a rename dialogue at fixed places, and tests a typed
 * name. Message rows are blanked before writing, since a shorter text would leave the tail of the
 * old one.
 */
#include "console/screen_lines.h"

#include "console/console.h"
#include "records/data_files.h"

namespace radon {

namespace {

constexpr std::size_t kMaxRenameLength = 6;

}  // namespace

void writeLabelledNumber(Console& console, int row, int column, const std::string& label, float value) {
    console.moveTo(row, column);
    console.write(label);
    console.writeNumber(value, Separator::LineEnd);
}

// The length is tested on the typed name, the characters on the full file name; the first rule
// broken gives the message.
std::string renameNameProblem(const std::string& name, const std::string& fileName) {
    if (name.empty()) return "The name is empty: choose a name of 1 to 6 characters.";
    if (name.size() > kMaxRenameLength) return "The name is longer than 6 characters: choose a shorter one.";
    if (!isPlainFileName(fileName)) return "A name may not hold / \\ < > : \" | ? * or control characters.";
    return "";
}

void askForAnotherName(Console& console, const std::string& message) {
    console.beep();
    console.moveTo(22, 61);
    // Wipes columns 61 to 73 only, so the rest of row 22 stays.
    console.writeBlanks(13);
    console.moveTo(21, 5);
    console.writeBlanks(74);
    console.moveTo(21, 5);
    console.write(message);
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
