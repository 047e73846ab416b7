/*
 * Runs the data entry as a loop over places: each visit to a field or to the confirmation question
 * returns the next place, until one says to leave. Edits go straight into the caller's inputs, so
 * they stay changed even when the user escapes. A Y at the question leads through the check, which
 * can send the user back to the field to correct, and then to the store; a failed store also
 * returns to the fields. The drawing relies on the rows and columns shared with the field table.
 */
#include "enter/entry_screen.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/frames.h"
#include "enter/entry_check.h"
#include "enter/entry_fields.h"
#include "enter/entry_help.h"
#include "enter/entry_navigation.h"
#include "enter/entry_store.h"

namespace radon {

namespace {

constexpr int kConfirmRow = 18;
constexpr int kHintRow = 19;
constexpr int kConfirmColumn = 5;
// The prompt takes 35 characters from column 5, so the answer starts at column 40; a prompt of
// another length has to move this too.
constexpr int kAnswerColumn = 40;
constexpr int kLastInnerColumn = 79;
constexpr std::string_view kConfirmPrompt = "Are these the correct data? [Y/N]: ";
constexpr std::string_view kTitle = "E D I T  /  E N T R Y    D R A I N M A T   D A T A";
constexpr std::string_view kTableHeading =
    "Drainmat     Position         Length (ft)       Distance from edge (ft)";

// The labels of the upper frame: a left and a right column on each of its three rows.
struct Label {
    int row;
    int column;
    std::string_view text;
};
// The text lengths are fitted to the field columns: 22 characters from column 5 reach the left
// fields at 27, and 21 from column 40 reach the right ones at 61.
constexpr Label kLabels[] = {
    {kSlabRow, 5, "Slab length (ft)    : "}, {kSlabRow, 40, "Slab width (ft)    : "},
    {kSoilRow, 5, "Permeability (cm2)  : "}, {kSoilRow, 40, "Pressure (Pa)      : "},
    {kMatsRow, 5, "Number of drainmats : "}, {kMatsRow, 40, "Drainmat width (cm): "},
};

std::string upperCase(std::string text) {
    // The character is taken as unsigned because toupper is not defined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The colour is set first, as blanks take the current one, and it stays set for the caller. 79 - 5
// + 1 = 75 blanks stop just short of the outer frame at column 80.
void blankConfirmRows(Console& console) {
    console.setColour(kLightGrey, kBlue);
    for (int row : {kConfirmRow, kHintRow}) {
        console.moveTo(row, kConfirmColumn);
        console.writeBlanks(kLastInnerColumn - kConfirmColumn + 1);
    }
}

// Where the user is: a field, or the confirmation question (no field).
struct Place {
    std::optional<EntryField> field;
    // Tested before the field, since an empty field alone means the question.
    bool leave = false;
};

class EntryScreen {
  public:
    EntryScreen(Console& console, DataFiles& files, MatInputs& inputs, double maxCells)
        : console_(console), files_(files), inputs_(inputs), maxCells_(maxCells) {}

    EntryOutcome run() {
        drawScreen();
        Place at{EntryField::SlabLength};
        for (;;) {
            if (at.leave) return outcome_;
            at = at.field ? visit(*at.field) : confirm();
        }
    }

  private:
    int mats() const { return inputs_.matCount == 2 ? 2 : 1; }

    void drawScreen() {
        console_.setTextMode();
        console_.setColour(kLightGrey, kBlue);
        console_.clearScreen();
        ScreenFrame(console_, 1, 80, 2, 23);
        console_.moveTo(3, (kScreenColumns - static_cast<int>(kTitle.size())) / 2 + 1);
        console_.writeLine(kTitle);
        ScreenFrame(console_, 3, 78, 4, 12);
        for (const Label& label : kLabels) {
            console_.moveTo(label.row, label.column);
            console_.write(label.text);
        }
        for (EntryField field : allEntryFields()) {
            // Mat fields are left to drawMatRow, which knows whether to dim them.
            if (matOfField(field) == 0) drawAtRest(field);
        }
        console_.moveTo(kTableRow, 5);
        console_.writeLine(kTableHeading);
        drawMatRow(1);
        drawMatRow(2);
        ScreenFrame(console_, 3, 78, 20, 22);
        drawEntryKeyLegend(console_);
    }

    // A mat's row in the table; the second mat's row is dimmed while there is one mat.
    void drawMatRow(int mat) {
        const bool inUse = mat <= mats();
        const int foreground = inUse ? kLightGrey : kDarkGrey;
        console_.setColour(foreground, kBlue);
        console_.moveTo(kFirstMatRow + mat - 1, kMatNumberColumn);
        console_.write(std::to_string(mat));
        for (EntryField field : {positionField(mat), lengthField(mat), distanceField(mat)})
            drawEntryField(console_, field, entryValue(inputs_, field), foreground, kBlue);
    }

    void drawAtRest(EntryField field) {
        const EditField& edit = entryFieldDescription(field).edit;
        drawEntryField(console_, field, entryValue(inputs_, field), edit.restForeground, edit.restBackground);
    }

    void drawHighlighted(EntryField field) {
        drawEntryField(console_, field, entryValue(inputs_, field), kBlue, kRed);
    }

    FieldEdit edit(EntryField field) {
        return editField(
            console_, entryFieldDescription(field).edit, entryValue(inputs_, field),
            [this, field] { showEntryHelp(console_, field); },
            [field](std::string_view typed) { return entryRefusalMessage(field, typed); });
    }

    Place visit(EntryField field) {
        return entryFieldDescription(field).edit.isChoice ? visitChoice(field) : visitNumber(field);
    }

    Place visitNumber(EntryField field) {
        drawHighlighted(field);
        const FieldEdit edited = edit(field);
        // Escape returns before the value is stored, so text typed into this field is dropped
        // while earlier edits stay.
        if (edited.escaped) return leave(EntryOutcome::Escaped);
        // Enter with nothing typed keeps the value shown; a cursor key keeps what was typed.
        if (edited.typed || edited.exitKey == ExitKey::Enter) entryValue(inputs_, field) = edited.value;
        // After Enter the editor's own drawing of the number is left standing; after a cursor key
        // the resting colours are put back here.
        if (edited.exitKey != ExitKey::Enter) drawAtRest(field);
        return {fieldAfter(field, edited.exitKey, mats())};
    }

    // A choice is stepped with the left and right keys; typing is refused by the editor.
    Place visitChoice(EntryField field) {
        for (;;) {
            drawHighlighted(field);
            const FieldEdit edited = edit(field);
            if (edited.escaped) return leave(EntryOutcome::Escaped);
            // Left and right do not reach fieldAfter from a choice; they change the value, and the
            // loop opens the same field again with it.
            if (edited.exitKey == ExitKey::Left || edited.exitKey == ExitKey::Right) {
                step(field);
                continue;
            }
            drawAtRest(field);  // also after Enter, which the editor drew as a number
            return {fieldAfter(field, edited.exitKey, mats())};
        }
    }

    void step(EntryField field) {
        float& value = entryValue(inputs_, field);
        value = otherChoice(field, value);
        if (field != EntryField::MatCount) return;
        // The second mat comes into use with a position the user can see and step.
        float& position = inputs_.matPosition[1];
        if (mats() == 2 && position != kAxial && position != kTransversal) position = kAxial;
        // Redrawn in both directions: from 1 to 2 the row lights up, from 2 to 1 it is dimmed with
        // its values kept.
        drawMatRow(2);
    }

    Place confirm() {
        for (;;) {
            console_.setColour(kLightGrey, kBlue);
            console_.moveTo(kConfirmRow, kConfirmColumn);
            // The whole answer has to be one letter: y passes as Y, but YES or an empty line is
            // refused and the question comes again.
            const std::string answer = upperCase(console_.lineInput(kConfirmPrompt, InputForm::Plain));
            if (answer == "N") {
                blankConfirmRows(console_);
                return {EntryField::SlabLength};
            }
            if (answer == "Y") {
                blankConfirmRows(console_);
                return storeChecked();
            }
            console_.beep();
            showPressOnly();
        }
    }

    // The inputs are checked as the mat program will check them, then stored.
    Place storeChecked() {
        // The check comes first so that inputs with a problem do not reach the files. The
        // problem's field becomes the next place, so the user lands where the correction is
        // needed.
        if (const std::optional<EntryProblem> problem = entryProblem(inputs_, maxCells_)) {
            console_.beep();
            showEntryMessage(console_, problem->message, "Press any key to correct it");
            return {problem->field};
        }
        switch (storeEnteredInputs(files_, inputs_)) {
            case EntryStoreResult::Stored:
                return leave(EntryOutcome::Stored);
            case EntryStoreResult::InputsNotStored:
                console_.beep();
                showEntryMessage(console_, "The data could not be stored in MATSIM.TMP; it is as it was",
                                 "Press any key to return to the data");
                break;
            case EntryStoreResult::FlagsNotStored:
                console_.beep();
                showEntryMessage(console_, "The data are in MATSIM.TMP, but FLAG.TMP could not be written",
                                 "Press any key to return to the data");
                break;
        }
        // Both failures come here with the inputs still in memory, so the user can go on to the
        // question and answer Y again to retry.
        return {EntryField::SlabLength};
    }

    void showPressOnly() {
        console_.moveTo(kHintRow, kConfirmColumn);
        console_.write("Press only ");
        console_.setColour(kRed + kBlink, kBlue);
        console_.write(" Y");
        console_.setColour(kLightGrey, kBlue);
        console_.write("  or ");
        console_.setColour(kRed + kBlink, kBlue);
        console_.writeLine(" N");
        console_.setColour(kLightGrey, kBlue);
        // The refused answer is wiped before the question is asked again.
        console_.moveTo(kConfirmRow, kAnswerColumn);
        console_.writeBlanks(kLastInnerColumn - kAnswerColumn + 1);
    }

    // Sets the outcome and the leave flag together; run() returns outcome_ only after a place made
    // here, so the initial value of outcome_ is not what the caller gets.
    Place leave(EntryOutcome outcome) {
        outcome_ = outcome;
        return {std::nullopt, true};
    }

    // References, not copies: the three objects have to outlive the screen, and inputs_ is the
    // caller's record that each edit changes.
    Console& console_;
    DataFiles& files_;
    MatInputs& inputs_;
    const double maxCells_;
    EntryOutcome outcome_ = EntryOutcome::Escaped;
};

}  // namespace

EntryOutcome runEntryScreen(Console& console, DataFiles& files, MatInputs& inputs, double maxCells) {
    return EntryScreen(console, files, inputs, maxCells).run();
}

void showEntryMessage(Console& console, std::string_view message, std::string_view keyHint) {
    // Blanked first so that no rest of the question or of a longer message stays beside the text.
    // From column 5 to 79 a message has room for 75 characters before it meets the frame.
    blankConfirmRows(console);
    console.setColour(kYellow, kBlue);
    console.moveTo(kConfirmRow, kConfirmColumn);
    console.write(message);
    console.setColour(kLightGrey, kBlue);
    console.moveTo(kHintRow, kConfirmColumn);
    console.write(keyHint);
    console.waitKey();
    blankConfirmRows(console);
}

}  // namespace radon
