#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "model/input_range.h"

namespace radon {

// The accepted values of a field: the range of the input it stands for.
using FieldRange = InputRange;

// One input field of a data-entry screen, as the program's field table describes it.
struct EditField {
    int row = 0;
    int column = 0;               // the field starts here; typed text is shown from column + 1
    int width = 11;               // w: columns blanked while typing; at most w - 1 characters are typed
    FieldRange range;             // values a typed text may denote
    bool isChoice = false;        // a choice stepped with the cursor keys: typing is ignored
    int restForeground = kBlack;  // colours of the field redrawn at rest after Enter
    int restBackground = kLightGrey;
};

// The key that ended an edit: the scan codes of the cursor keys, Enter for Enter and for Esc.
enum class ExitKey : int { Enter = 0, Up = 72, Down = 80, Left = 75, Right = 77 };

// What one edit of a field came to.
struct FieldEdit {
    float value = 0;  // the value the field takes (the preset when nothing was typed)
    ExitKey exitKey = ExitKey::Enter;
    bool escaped = false;  // Esc: value means nothing, the caller leaves its screen
    bool typed = false;    // the value comes from accepted typed text; the caller stores it
};

// The message a refused text gets over the frame line at row 23, from the text typed; at most 78
// characters. Without one, every refused text gets kInvalidEntry.
using RefusalMessage = std::function<std::string(std::string_view typed)>;

// Edits one field key by key. The caller has drawn the field highlighted. Typing, Backspace,
// F1 (showHelp, which may be empty) and the range and syntax checks with their message at row 23
// are handled here; the call returns on an accepted Enter or cursor key, or on Esc. After Enter
// the field is redrawn at rest with its value; after a cursor key the caller redraws it.
FieldEdit editField(Console& console, const EditField& field, float preset,
                    const std::function<void()>& showHelp, const RefusalMessage& refusalMessage = {});

// The two syntax tests a typed text must pass one of.
bool isIntegerText(std::string_view text);
bool isDecimalText(std::string_view text);

// The number a typed text denotes: its longest leading part of the form of a number; 0 when that
// part has no digit before the exponent letter.
double fieldTextValue(std::string_view text);
// The same number rounded once to single precision.
float fieldTextSingle(std::string_view text);

// Draws a field's value as numText, its blank and blanks up to the width, in the current colours.
void drawFieldValue(Console& console, int row, int column, int width, float value);

// The key legend of the data-entry screens at row 21, the keys themselves black on light grey.
void drawEntryKeyLegend(Console& console);

// The message of a refused text and the frame line it covers.
inline constexpr std::string_view kInvalidEntry = "Invalid entry. Try again...";
inline constexpr int kInvalidEntryRow = 23;
inline constexpr int kInvalidEntryColumn = 2;

}  // namespace radon
