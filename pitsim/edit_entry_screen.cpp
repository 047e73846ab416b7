/*
 * Runs the data entry as a small state machine: each visit edits one place and returns the Target
 * to go to next, until that is Leave. The four upper fields and the count lead to a confirmation;
 * its Y draws the suction table, and the last cell leads back to the same confirmation, where Y
 * now reports the data ready. tablePass_ tells the two passes apart, and N in either one starts
 * again from the first field. Accepted values go straight into the caller's inputs.
 */
#include "pitsim/edit_entry_screen.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/frames.h"
#include "pitsim/pit_fields.h"

namespace radon {

namespace {

constexpr int kConfirmRow = 18;
constexpr int kHintRow = 19;
constexpr int kConfirmColumn = 5;
constexpr std::string_view kConfirmPrompt = "Are these the correct data? [Y/N]: ";

// Where the user is on the screen (the four upper fields first, in the order of their table).
enum class Place { SlabLength, SlabWidth, Permeability, PitRadius, Count, Table, Confirmation, Leave };

// The three cells of a row of the suction table.
enum class Part { X, Y, Pressure };

// point and part matter only while place is Table; their defaults let the other places be returned
// in short form, as {Place::Leave}.
struct Target {
    Place place;
    int point = 1;  // 1 to 3, for a table cell
    Part part = Part::X;
};

// The four upper fields besides the count.
struct UpperField {
    // Row and column do two jobs: they place the field on the screen and, through pitFieldMember,
    // pick the member of the inputs it edits.
    int row;
    int column;
    float startValue;  // written at every screen start; also what Enter with nothing typed stores
    Place up, down, left, right, enter;
};

// The start values and the moves of the upper pass, in the order of Place.
const UpperField& upperField(Place place) {
    using enum Place;
    // clang-format off
    static const UpperField kFields[] = {
        // row     column        start   up          down          left          right      Enter
        {kSlabRow, kLeftColumn,  50,     Count,      Permeability, SlabLength,   SlabWidth, SlabWidth},
        {kSlabRow, kRightColumn, 50,     PitRadius,  PitRadius,    SlabLength,   SlabWidth, Permeability},
        {kSoilRow, kLeftColumn,  6E-07f, SlabLength, Count,        Permeability, PitRadius, PitRadius},
        {kSoilRow, kRightColumn, 48,     SlabWidth,  Count,        Permeability, PitRadius, Count},
    };
    // clang-format on
    return kFields[std::clamp(static_cast<int>(place), 0, 3)];
}

int partColumn(Part part) {
    switch (part) {
        case Part::X:
            return kXColumn;
        case Part::Y:
            return kYColumn;
        default:
            return kPressureColumn;
    }
}

std::string upperCase(std::string text) {
    // The lambda takes an unsigned char because std::toupper is undefined for the negative values
    // a plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

class EditEntryScreen {
  public:
    EditEntryScreen(Console& console, PitInputs& inputs, bool& dataReady)
        : console_(console), inputs_(inputs), dataReady_(dataReady) {}

    void run() {
        drawStart();
        Target at{Place::SlabLength};
        while (at.place != Place::Leave) {
            switch (at.place) {
                case Place::Count:
                    at = visitCount();
                    break;
                case Place::Table:
                    at = visitCell(at);
                    break;
                case Place::Confirmation:
                    at = confirm();
                    break;
                // The four upper fields share one routine; their Place values 0 to 3 are also
                // their index in the table of upperField.
                default:
                    at = visitUpper(upperField(at.place));
                    break;
            }
        }
    }

  private:
    // Serves both the first display and the restart after N. It resets the four upper fields and
    // the count, but not the suction positions and pressures, which keep their values.
    void drawStart() {
        console_.setTextMode();
        console_.setColour(kLightGrey, kBlue);
        console_.clearScreen();
        ScreenFrame(console_, 1, 80, 2, 23);
        ScreenFrame(console_, 3, 78, 4, 10);
        console_.moveTo(3, 15);
        console_.writeLine("E D I T  /  E N T R Y    D A T A   M E N U");
        ScreenFrame(console_, 3, 78, 20, 22);
        drawEntryKeyLegend(console_);

        // The start values must be stored before the labels are drawn, because the drawing below
        // reads them back from inputs_.
        for (Place place : {Place::SlabLength, Place::SlabWidth, Place::Permeability, Place::PitRadius}) {
            const UpperField& field = upperField(place);
            *pitFieldMember(inputs_, field.row, field.column) = field.startValue;
        }
        inputs_.suctionCount = 1;
        drawLabel(kSlabRow, 4, "Slab length (ft)   : ", kLeftColumn, inputs_.slabLength);
        drawLabel(kSlabRow, 40, "Slab width (ft)  : ", kRightColumn, inputs_.slabWidth);
        drawLabel(kSoilRow, 4, "Permeability (cm2) : ", kLeftColumn, inputs_.permeability);
        drawLabel(kSoilRow, 40, "Pit Radius (cm)  : ", kRightColumn, inputs_.pitRadius);
        drawLabel(kCountRow, 4, "No. suction points : ", kLeftColumn, inputs_.suctionCount);
        // The other two choices, so that 1, 2 and 3 stand in columns 26, 29 and 32.
        console_.writeLine("2  3");
        tablePass_ = false;
    }

    void drawLabel(int row, int column, std::string_view label, int fieldColumn, float value) {
        console_.moveTo(row, column);
        console_.write(label);
        drawPitField(console_, row, fieldColumn, value, kBlack, kLightGrey);
    }

    // Highlights the field and edits it. Enter stores the edited value and follows field.enter; a
    // cursor key does not store it and goes through leaveUpper. From the slab length, for example,
    // Enter goes to the slab width and Down to the permeability.
    Target visitUpper(const UpperField& field) {
        float& member = *pitFieldMember(inputs_, field.row, field.column);
        drawPitField(console_, field.row, field.column, member, kBlue, kRed);
        const FieldEdit edit = editField(console_, inputs_, field.row, field.column, field.startValue);
        if (edit.escaped) return {Place::Leave};
        switch (edit.exitKey) {
            case ExitKey::Enter:
                member = edit.value;
                return {field.enter};
            case ExitKey::Up:
                return leaveUpper(field, field.up);
            case ExitKey::Down:
                return leaveUpper(field, field.down);
            case ExitKey::Left:
                return leaveUpper(field, field.left);
            default:
                return leaveUpper(field, field.right);
        }
    }

    // Draws the stored value again in the resting colours, so that the highlight does not stay
    // behind on a field the user has left.
    Target leaveUpper(const UpperField& field, Place next) {
        drawPitField(console_, field.row, field.column, *pitFieldMember(inputs_, field.row, field.column),
                     kBlack, kLightGrey);
        return {next};
    }

    // The count is a choice of three columns stepped with right and left; every arrival starts
    // again from one point.
    Target visitCount() {
        inputs_.suctionCount = 1;
        for (;;) {
            const int count = static_cast<int>(inputs_.suctionCount);
            const int column = countColumn(count);
            drawPitField(console_, kCountRow, column, inputs_.suctionCount, kBlue, kRed);
            const FieldEdit edit = editField(console_, inputs_, kCountRow, column, 1);
            if (edit.escaped) return {Place::Leave};
            if (edit.exitKey == ExitKey::Enter) {
                inputs_.suctionCount = edit.value;
                // Marks the coming confirmation as that of the upper pass, whose Y opens the table
                // instead of leaving the screen.
                tablePass_ = false;
                return {Place::Confirmation};
            }
            // The highlight is taken off the old column first, since the next round of the loop
            // may highlight another one.
            drawPitField(console_, kCountRow, column, inputs_.suctionCount, kLightGrey, kBlue);
            if (edit.exitKey == ExitKey::Up) return {Place::Permeability};
            if (edit.exitKey == ExitKey::Down) return {Place::SlabLength};
            // Left is a step of kMaxSuctionPoints - 1 forward, which keeps the remainder from
            // going negative. With three points, Right takes 3 to (2 + 1) % 3 + 1 = 1, and Left
            // takes 1 to (0 + 2) % 3 + 1 = 3.
            const int step = edit.exitKey == ExitKey::Right ? 1 : kMaxSuctionPoints - 1;
            inputs_.suctionCount = static_cast<float>((count - 1 + step) % kMaxSuctionPoints + 1);
        }
    }

    // The count is a float stored as it was edited, so it is cut to a whole number and held within
    // the table before it is used for rows: 2.7 gives 2, and 0 gives 1.
    int pointCount() const {
        return std::clamp(static_cast<int>(inputs_.suctionCount), 1, kMaxSuctionPoints);
    }

    Target visitCell(const Target& cell) {
        // Points count from 1, so point 1 stands on kFirstPointRow itself.
        const int row = kFirstPointRow + cell.point - 1;
        const int column = partColumn(cell.part);
        float& member = *pitFieldMember(inputs_, row, column);
        drawPitField(console_, row, column, member, kBlue, kRed);
        const FieldEdit edit = editField(console_, inputs_, row, column, 0);
        if (edit.escaped) return {Place::Leave};
        // Only Enter stores the edited value; after a cursor key the cell is redrawn from the
        // member.
        if (edit.exitKey == ExitKey::Enter) {
            member = edit.value;
            return cellAfterEnter(cell);
        }
        drawPitField(console_, row, column, member, kLightGrey, kBlue);
        return cellAfterCursor(cell, edit.exitKey);
    }

    // Up and down wrap over the rows in use, left and right within a row.
    Target cellAfterCursor(const Target& cell, ExitKey key) const {
        const int rows = pointCount();
        Target next = cell;
        const int part = static_cast<int>(cell.part);
        switch (key) {
            case ExitKey::Up:
                // With two points in use, Up from point 1 goes to 2 and Down from 2 goes to 1; the
                // part stays the same.
                next.point = cell.point == 1 ? rows : cell.point - 1;
                break;
            case ExitKey::Down:
                next.point = cell.point >= rows ? 1 : cell.point + 1;
                break;
            case ExitKey::Left:
                // Adding 2 modulo 3 is one step back without a negative number: from X (0) it
                // gives 2, the pressure.
                next.part = static_cast<Part>((part + 2) % 3);
                break;
            default:
                next.part = static_cast<Part>((part + 1) % 3);
                break;
        }
        return next;
    }

    // Enter walks the cells in reading order: X, Y, pressure, then X of the next point. The
    // pressure of the last point in use leads to the confirmation, so two points take six cells.
    Target cellAfterEnter(const Target& cell) const {
        if (cell.part != Part::Pressure)
            return {Place::Table, cell.point, static_cast<Part>(static_cast<int>(cell.part) + 1)};
        if (cell.point < pointCount()) return {Place::Table, cell.point + 1, Part::X};
        return {Place::Confirmation};
    }

    // Draws only the heading and the point numbers; visitCell shows a value when its cell is
    // reached.
    void drawTable() {
        console_.moveTo(12, 4);
        console_.writeLine("Suction          X (ft)         Y (ft)    Applied Pressure (Pa)");
        for (int point = 1; point <= pointCount(); ++point) {
            console_.moveTo(kFirstPointRow + point - 1, 7);
            console_.writeLine(std::to_string(point));
        }
    }

    Target confirm() {
        for (;;) {
            console_.setColour(kLightGrey, kBlue);
            console_.moveTo(kConfirmRow, kConfirmColumn);
            // Upper-casing lets y and n count too. The whole answer is compared, so "YES" is
            // refused and the question comes again.
            const std::string answer = upperCase(console_.lineInput(kConfirmPrompt, InputForm::Plain));
            if (answer == "N") {
                // drawStart also clears tablePass_, so after N the user goes through both
                // confirmations again.
                drawStart();
                return {Place::SlabLength};
            }
            if (answer == "Y") {
                // Wipes the question and any hint left by a refused answer: 37 blanks cover the 35
                // characters of the prompt and two of the answer, 21 cover the hint.
                console_.moveTo(kConfirmRow, kConfirmColumn);
                console_.writeBlanks(37);
                console_.moveTo(kHintRow, kConfirmColumn);
                console_.writeBlanks(21);
                if (tablePass_) {
                    // The one place where the flag is set, so leaving with Esc cannot change it.
                    dataReady_ = true;
                    return {Place::Leave};
                }
                drawTable();
                tablePass_ = true;
                return {Place::Table, 1, Part::X};
            }
            console_.beep();
            showPressOnly();
        }
    }

    void showPressOnly() {
        console_.moveTo(kHintRow, kConfirmColumn);
        console_.write("Press only ");
        // Only the two letters blink, so the colour is switched for each and put back after it.
        console_.setColour(kRed + kBlink, kBlue);
        console_.write(" Y");
        console_.setColour(kLightGrey, kBlue);
        console_.write("  or ");
        console_.setColour(kRed + kBlink, kBlue);
        console_.writeLine(" N");
        console_.setColour(kLightGrey, kBlue);
        // The refused answer is wiped before the question is asked again.
        console_.moveTo(kConfirmRow, 40);
        // The prompt fills columns 5 to 39, so the answer begins in column 40.
        console_.writeLine(std::string(8, ' '));
    }

    // References to the caller's own objects, which must outlive the screen; a stored value
    // reaches the caller even when the user then leaves with Esc.
    Console& console_;
    PitInputs& inputs_;
    bool& dataReady_;
    bool tablePass_ = false;  // the confirmation ends the table pass rather than the upper one
};

}  // namespace

void editEntryScreen(Console& console, PitInputs& inputs, bool& dataReady) {
    EditEntryScreen(console, inputs, dataReady).run();
}

}  // namespace radon
