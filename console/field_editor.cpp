/*
 * Edits one numeric field from the keyboard: each key changes the pending text, redraws the field
 * or ends the edit with a value. The state is that text and a flag telling whether anything was
 * typed; both are reset after a refusal. On Enter or a cursor key the text must pass one of two
 * syntax tests, then its value as a double must lie in the field's range, and a separate
 * conversion to float is handed back. The console's colours are shared state too: each key is
 * handled starting in blue on red, and an edit ends in light grey on blue.
 */
#include "console/field_editor.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "model/num_text.h"

namespace radon {

namespace {

// An int, since 205 does not fit a signed char; it is cast where the string is built.
constexpr int kDoubleHorizontal = 205;
constexpr char kEnterCharacter = 13;
constexpr char kEscapeCharacter = 27;
constexpr char kBackspaceCharacter = 8;
constexpr int kF1Scan = 59;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSign(char c) {
    return c == '+' || c == '-';
}

bool isExponentLetter(char c) {
    return c == 'E' || c == 'e';
}

// The characters a numeric field takes.
bool isFieldCharacter(char c) {
    return isDigit(c) || c == '.' || isSign(c) || isExponentLetter(c);
}

// The leading part of a text that has the form of a number, ready for conversion ("0" when it
// has no digit before the exponent letter); a plus sign is dropped.
struct NumberPart {
    std::string text = "0";
    bool negativeExponent = false;
};

// Keeps the longest prefix that std::from_chars can read. "+12.5E+3x" gives "12.5e+3": a leading
// plus is dropped because from_chars rejects it, while a plus inside the exponent is allowed
// there.
NumberPart leadingNumber(std::string_view text) {
    std::size_t at = 0;
    std::string number;
    if (at < text.size() && isSign(text[at])) {
        if (text[at] == '-') number += '-';
        ++at;
    }
    int digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (isDigit(text[at])) {
            ++digits;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number += text[at];
    }
    // Without a digit, as in an empty text or "-.", the default "0" is returned, so the conversion
    // has a number to read.
    if (digits == 0) return {};
    NumberPart part{number, false};
    if (at < text.size() && isExponentLetter(text[at])) {
        std::size_t next = at + 1;
        std::string exponent = "e";
        if (next < text.size() && isSign(text[next])) exponent += text[next++];
        const std::size_t firstDigit = next;
        while (next < text.size() && isDigit(text[next])) exponent += text[next++];
        // The exponent is taken over only with at least one digit; "2.5E-" stays "2.5". That also
        // guarantees that exponent[1] exists.
        if (next > firstDigit) {
            part.text += exponent;
            part.negativeExponent = exponent[1] == '-';
        }
    }
    return part;
}

// The text must come from leadingNumber, whose form from_chars accepts; only the range error is
// handled here.
template <typename Number>
Number converted(const NumberPart& part) {
    Number value = 0;
    const char* first = part.text.data();
    const auto result = std::from_chars(first, first + part.text.size(), value);
    // from_chars leaves the value untouched on this error, so it is chosen by the exponent's sign:
    // as a float, "1e-60" becomes 0 and "-1e60" becomes minus infinity.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the type's range: far below it is zero, far above it no field accepts.
        value = part.negativeExponent ? Number(0) : std::numeric_limits<Number>::infinity();
        if (part.text.front() == '-') value = -value;
    }
    return value;
}

void blankField(Console& console, const EditField& field) {
    console.moveTo(field.row, field.column);
    console.writeBlanks(field.width);
}

// Starting one column in, a text of at most width - 1 characters ends on the field's last column:
// with width 11 that is column + 1 to column + 10.
void showTyped(Console& console, const EditField& field, const std::string& text) {
    console.moveTo(field.row, field.column + 1);
    console.write(text);
}

void drawAtRest(Console& console, const EditField& field, float value) {
    console.setColour(field.restForeground, field.restBackground);
    drawFieldValue(console, field.row, field.column, field.width, value);
}

// The bell, the message over the frame line, a key, and the frame line put back.
void refuse(Console& console, ExitKey exitKey, std::string_view message) {
    // The cut keeps the message off the right corner, and the repair below, which writes exactly
    // as many line characters as the message had, off it as well.
    constexpr std::size_t kFrameLineLength = 78;  // columns 2 to 79, between the corners
    message = message.substr(0, kFrameLineLength);
    console.beep();
    if (exitKey == ExitKey::Enter) {
        console.setColour(kBlack, kLightGrey);
    } else {
        console.setColour(kBlue, kLightGrey);
    }
    console.moveTo(kInvalidEntryRow, kInvalidEntryColumn);
    console.writeLine(message);
    console.waitKey();
    console.setColour(kLightGrey, kBlue);
    console.moveTo(kInvalidEntryRow, kInvalidEntryColumn);
    console.write(std::string(message.size(), static_cast<char>(kDoubleHorizontal)));
    console.setColour(kBlue, kRed);
}

// Only the four cursor codes end an edit. ExitKey::Enter has the value 0 but is no scan code, so a
// scan of 0 falls to the default.
std::optional<ExitKey> cursorExit(int scan) {
    switch (scan) {
        case static_cast<int>(ExitKey::Up):
            return ExitKey::Up;
        case static_cast<int>(ExitKey::Down):
            return ExitKey::Down;
        case static_cast<int>(ExitKey::Left):
            return ExitKey::Left;
        case static_cast<int>(ExitKey::Right):
            return ExitKey::Right;
        default:
            return std::nullopt;
    }
}

// State of a single edit. The arguments are held by reference, so the object must not outlive the
// call that supplied them; editField builds and runs it in one expression.
class FieldEditor {
  public:
    FieldEditor(Console& console, const EditField& field, float preset, const std::function<void()>& showHelp,
                const RefusalMessage& refusalMessage)
        : console_(console),
          field_(field),
          preset_(preset),
          showHelp_(showHelp),
          refusalMessage_(refusalMessage) {}

    FieldEdit run() {
        for (;;) {
            // Set again for each key because the handlers leave other colours behind, and
            // typeCharacter blanks the field before it sets any itself.
            console_.setColour(kBlue, kRed);
            const std::string key = console_.nextKey();
            std::optional<FieldEdit> done;
            // Extended keys arrive as a zero character followed by the scan code. The cast to
            // unsigned char keeps codes above 127 from turning negative.
            if (key.size() == 2 && key[0] == '\0') {
                done = extendedKey(static_cast<unsigned char>(key[1]));
            } else if (key.size() == 1) {
                done = characterKey(key[0]);
            } else {
                console_.beep();
            }
            if (done) return *done;
        }
    }

  private:
    std::optional<FieldEdit> characterKey(char c) {
        if (c == kEnterCharacter) return commit(ExitKey::Enter);
        if (c == kEscapeCharacter) {
            // Esc leaves the field as drawn and skips every check; only the colours are put back,
            // as finish does.
            console_.setColour(kLightGrey, kBlue);
            return FieldEdit{preset_, ExitKey::Enter, true, false};
        }
        if (isFieldCharacter(c)) {
            typeCharacter(c);
        } else if (c == kBackspaceCharacter) {
            backspace();
        } else {
            console_.beep();
        }
        return std::nullopt;
    }

    std::optional<FieldEdit> extendedKey(int scan) {
        if (scan == kF1Scan) {
            if (showHelp_) showHelp_();
            // The help window may have covered the field: show the pending text again, so the
            // field never shows a value other than the one Enter would store.
            if (!text_.empty()) {
                console_.setColour(kBlue, kRed);
                blankField(console_, field_);
                showTyped(console_, field_, text_);
                console_.setColour(kLightGrey, kBlue);
            }
            return std::nullopt;
        }
        if (const auto exitKey = cursorExit(scan)) return commit(*exitKey);
        console_.beep();
        return std::nullopt;
    }

    void typeCharacter(char c) {
        // On a choice the character is not kept, only the flag is set. A commit then judges the
        // empty text, which passes the syntax test and reads as 0, against the range.
        if (field_.isChoice) {
            touched_ = true;
            return;
        }
        blankField(console_, field_);
        // With width 11 the eleventh character is refused. The field has just been blanked, so the
        // old text has to be shown again.
        if (static_cast<int>(text_.size()) >= field_.width - 1) {
            console_.beep();
            showTyped(console_, field_, text_);
            console_.setColour(kLightGrey, kBlue);
            return;
        }
        text_ += c;
        touched_ = true;
        console_.setColour(kBlue, kRed);
        blankField(console_, field_);
        showTyped(console_, field_, text_);
        console_.setColour(kLightGrey, kBlue);
    }

    void backspace() {
        if (field_.isChoice) {
            touched_ = true;
            return;
        }
        if (!text_.empty()) text_.pop_back();
        console_.setColour(kBlue, kRed);
        blankField(console_, field_);
        // Removing the last character, or pressing Backspace on an empty text, counts as starting
        // over: restart clears touched_, so a following Enter gives the preset and not 0.
        if (text_.empty()) {
            console_.beep();
            restart();
        } else {
            showTyped(console_, field_, text_);
        }
    }

    std::optional<FieldEdit> commit(ExitKey exitKey) {
        // An untouched field returns its preset without a syntax or range check.
        if (!touched_) return finish(preset_, exitKey, false);
        const bool wellFormed = isIntegerText(text_) || isDecimalText(text_);
        // The range is tested on the double because rounding to float can move a value across a
        // limit: 0.1 becomes about 0.1000000015.
        if (wellFormed && field_.range.contains(fieldTextValue(text_))) {
            return finish(fieldTextSingle(text_), exitKey, true);
        }
        // Both arms are std::string, and the temporary lives until refuse returns, so the view it
        // receives stays valid.
        refuse(console_, exitKey, refusalMessage_ ? refusalMessage_(text_) : std::string(kInvalidEntry));
        // The loop in run goes on with an empty text, so Enter pressed straight after a refusal
        // yields the preset.
        restart();
        return std::nullopt;
    }

    FieldEdit finish(float value, ExitKey exitKey, bool typed) {
        // Only Enter draws the resting look; after a cursor key the caller does it, as it moves
        // the highlight.
        if (exitKey == ExitKey::Enter) drawAtRest(console_, field_, value);
        console_.setColour(kLightGrey, kBlue);
        return FieldEdit{value, exitKey, false, typed};
    }

    void restart() {
        text_.clear();
        touched_ = false;
    }

    Console& console_;
    const EditField& field_;
    const float preset_;
    const std::function<void()>& showHelp_;
    const RefusalMessage& refusalMessage_;
    std::string text_;
    // Set by any typed character (and, on a choice, by Backspace), so that a commit knows
    // something was typed even when Backspace has removed it again.
    bool touched_ = false;
};

}  // namespace

FieldEdit editField(Console& console, const EditField& field, float preset,
                    const std::function<void()>& showHelp, const RefusalMessage& refusalMessage) {
    return FieldEditor(console, field, preset, showHelp, refusalMessage).run();
}

// Accepts the empty text, "0", "12" and "-5"; refuses "05", "-0" and a lone sign. "1E3" fails here
// and, having no point, in isDecimalText too, so an exponent needs a point: "1.E3".
bool isIntegerText(std::string_view text) {
    if (text.find('.') != std::string_view::npos) return false;
    if (text.empty()) return true;
    const char first = text[0];
    if (first == '0' && text.size() > 1) return false;
    if (isSign(first) && (text.size() < 2 || !isDigit(text[1]) || text[1] == '0')) return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!isDigit(text[i])) return false;
    }
    // The first character is not looked at further: "E" or "e" followed by digits passes.
    return true;
}

// Counts acceptable characters in good and stops at the first bad one; the text passes when the
// count reaches its length. "1.2.3" stops at the second point with 3 of 5. A text without a point
// passes only when empty.
bool isDecimalText(std::string_view text) {
    const std::size_t length = text.size();
    if (text.find('.') == std::string_view::npos) return length == 0;
    const char first = text[0];
    if (!isDigit(first) && !isSign(first) && first != '.') return false;
    if (first == '.' && length == 1) return false;
    std::size_t good = 1;
    // A leading zero must be followed by the point: "0.5" goes on, while "00.5" has counted 1 of 4
    // and fails.
    if (first == '0' && (length < 2 || text[1] != '.')) return good >= length;
    int points = first == '.' ? 1 : 0;
    // Gives a zero character past the end, so the look-ahead after an exponent letter needs no
    // length checks.
    auto at = [&](std::size_t i) { return i < length ? text[i] : '\0'; };
    for (std::size_t i = 1; i < length; ++i) {
        const char d = text[i];
        if (d == '.') {
            if (++points > 1) break;
            ++good;
        } else if (isDigit(d) || isSign(d)) {
            ++good;
        } else if (isExponentLetter(d)) {
            ++good;
            const char e = at(i + 1);
            // "1.E-25" counts 6 of 6 and passes; "1.E-256" counts 6 of 7 and fails.
            if (isSign(e)) {
                // A signed exponent ends the text: at most two digits may follow it.
                ++good;
                if (isDigit(at(i + 2))) {
                    ++good;
                    if (isDigit(at(i + 3))) ++good;
                }
                break;
            }
            // A digit right after the letter is counted here and again when the loop reaches it.
            if (isDigit(e)) ++good;
        } else {
            break;
        }
    }
    return good >= length;
}

double fieldTextValue(std::string_view text) {
    return converted<double>(leadingNumber(text));
}

// Converts from the text, not from the double of fieldTextValue, since narrowing that would round
// a second time.
float fieldTextSingle(std::string_view text) {
    return converted<float>(leadingNumber(text));
}

void drawFieldValue(Console& console, int row, int column, int width, float value) {
    console.moveTo(row, column);
    console.writeNumber(value, Separator::Join);
    // The blanks wipe what a longer value or typed text left behind in the field.
    console.writeBlanks(width - static_cast<int>(numText(value).size()));
}

void drawEntryKeyLegend(Console& console) {
    constexpr char kUpArrow = 24, kDownArrow = 25, kRightArrow = 26, kLeftArrow = 27;
    const std::string arrows{kUpArrow, '/', kDownArrow, '/', kRightArrow, '/', kLeftArrow, '/'};
    // The whole legend is written first in the caller's colours, then the key names are written
    // over it. Their columns follow from the text: "Esc" is at offset 12, so 8 + 12 = 20, and the
    // arrows at offset 29, so 37. Changing the wording means changing these.
    console.moveTo(21, 8);
    console.write("F1 : HELP   Esc: Main Menu   " + arrows + "Return : EnterData");
    console.setColour(kBlack, kLightGrey);
    console.moveTo(21, 8);
    console.writeLine("F1 ");
    console.moveTo(21, 20);
    console.writeLine("Esc");
    console.moveTo(21, 37);
    console.writeLine(arrows + "Return");
    console.setColour(kLightGrey, kBlue);
}

}  // namespace radon
