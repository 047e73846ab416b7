/*
 * Turns the CSV text of a field test into a FieldTest in the model's units, or into one line with
 * the row and the reason it was refused. Rows are taken in order: a header fixes the columns and
 * units in force, and a data row is read against the last header, so a header must come before its
 * rows. One reader keeps that state, with the point and hole names seen so far, for the whole
 * text. The first reason stops the reading. Whether the positions fit the slab is a separate
 * check, made on a test already read.
 */
#include "batch/test_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "batch/csv_rows.h"
#include "batch/flow_units.h"
#include "batch/json_text.h"
#include "batch/record_file.h"
#include "model/plain_number.h"
#include "records/number_parse.h"

namespace radon {

namespace {

// As the reader's state, None means that no header has been read yet; as partOf's answer, that the
// first cell is an ordinary name.
enum class Part { None, Point, Holes };
// The reader's maps are sorted by this order, so the cells of a data row are checked in it
// whatever the order of the columns, and the first reason reported follows it.
enum class Quantity { X, Y, Radius, Vacuum, Flow };
enum class Unit {
    Feet,
    Metres,
    Centimetres,
    Inches,
    Pascals,
    InchesOfWater,
    Cfm,
    LitresPerSecond,
    CubicMetresPerHour
};

// Filled by columnOf; both members hold only when it returned no reason.
struct Column {
    Quantity quantity;
    Unit unit;
};

// Keeps letters and digits only, so spacing, points and brackets do not count: "Test point"
// becomes "testpoint" and "(in. w.c.)" becomes "inwc". With keepSlash "(L/s)" becomes "l/s". The
// loop takes unsigned char because std::isalnum and std::tolower are undefined for the negative
// values a plain char can have.
std::string lowerLetters(const std::string& text, bool keepSlash) {
    std::string letters;
    for (unsigned char c : text)
        if (std::isalnum(c) || (keepSlash && c == '/')) letters += static_cast<char>(std::tolower(c));
    return letters;
}

// A row padded with separators would otherwise fail the count of cells against its header. A row
// of empty cells alone comes back empty, which parseFieldTest skips. Empty cells in the middle
// stay, since they hold the place of a column.
std::vector<std::string> withoutTrailingEmptyCells(std::vector<std::string> cells) {
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

// The test's figures become single-precision inputs of a run.
constexpr double kLargestFigure = std::numeric_limits<float>::max();

// The part a header row starts, from its first cell.
Part partOf(const std::string& firstCell) {
    const std::string word = lowerLetters(firstCell, false);
    if (word == "point" || word == "testpoint") return Part::Point;
    if (word == "hole" || word == "testhole" || word == "holes" || word == "testholes") return Part::Holes;
    return Part::None;
}

// The quantity and unit of a header cell such as "vacuum (in. w.c.)"; "" or the reason.
std::string columnOf(const std::string& cell, Column& column) {
    // Without a bracket, open is npos: the whole cell is the name and the unit stays empty. No
    // list below has an empty unit, so a column that names none is refused.
    const std::size_t open = cell.find('(');
    const std::string name = lowerLetters(cell.substr(0, open), false);
    const std::string unit = open == std::string::npos ? "" : lowerLetters(cell.substr(open), true);
    const auto unitIs = [&unit](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&unit](const char* n) { return unit == n; });
    };
    const std::string quoted = "'" + shownText(cell) + "'";
    if (name == "x" || name == "y") {
        column.quantity = name == "x" ? Quantity::X : Quantity::Y;
        if (unitIs({"ft", "feet"})) {
            column.unit = Unit::Feet;
        } else if (unitIs({"m"})) {
            column.unit = Unit::Metres;
        } else {
            return quoted + ": a unit not understood (positions in ft or m)";
        }
    } else if (name == "radius") {
        column.quantity = Quantity::Radius;
        if (unitIs({"cm"})) {
            column.unit = Unit::Centimetres;
        } else if (unitIs({"in", "inch", "inches"})) {
            column.unit = Unit::Inches;
        } else {
            return quoted + ": a unit not understood (the radius in cm or in.)";
        }
    } else if (name == "vacuum") {
        column.quantity = Quantity::Vacuum;
        if (unitIs({"pa"})) {
            column.unit = Unit::Pascals;
        } else if (unitIs({"inwc", "inh2o", "inwg", "inchesofwater", "inchesofwatercolumn"})) {
            column.unit = Unit::InchesOfWater;
        } else {
            return quoted + ": a unit not understood (a vacuum in Pa or in. w.c.)";
        }
    } else if (name == "flow") {
        column.quantity = Quantity::Flow;
        if (unitIs({"cfm"})) {
            column.unit = Unit::Cfm;
        } else if (unitIs({"l/s", "ls", "lps"})) {
            column.unit = Unit::LitresPerSecond;
        } else if (unitIs({"m3/h", "m3h", "cmh"})) {
            column.unit = Unit::CubicMetresPerHour;
        } else {
            return quoted + ": a unit not understood (a flow in cfm, L/s or m3/h)";
        }
    } else {
        return quoted + ": not a column of a test (x, y, radius, vacuum, flow)";
    }
    return "";
}

// The model's units are ft, cm, Pa and cm3/s. Feet, centimetres and pascals are already that and
// fall to the default; a unit added to the enum without a case here would pass through
// unconverted.
double inModelUnits(double value, Unit unit) {
    switch (unit) {
        case Unit::InchesOfWater:
            return inchesOfWaterToPascals(value);
        case Unit::Cfm:
            return cfmToCubicCmPerSecond(value);
        case Unit::LitresPerSecond:
            return litresPerSecondToCubicCmPerSecond(value);
        case Unit::CubicMetresPerHour:
            return cubicMetresPerHourToCubicCmPerSecond(value);
        case Unit::Metres:
            return metresToFeet(value);
        case Unit::Inches:
            return inchesToCentimetres(value);
        default:
            return value;
    }
}

// Names a column for messages with its usual units, which need not be the one the file's header
// gave.
const char* quantityName(Quantity q) {
    switch (q) {
        case Quantity::X:
            return "x (ft)";
        case Quantity::Y:
            return "y (ft)";
        case Quantity::Radius:
            return "radius (cm)";
        case Quantity::Vacuum:
            return "vacuum (Pa or in. w.c.)";
        case Quantity::Flow:
            return "flow (cfm or L/s)";
    }
    return "";
}

// Writes straight into the caller's FieldTest, held by reference, so that object must outlive the
// reader, and a refused test keeps what was read before the bad row. A header call sets the part
// and columns that the data calls use until the next header.
class TestReader {
  public:
    explicit TestReader(FieldTest& test) : test_(test) {}

    // "" or the reason, without the row.
    std::string header(const std::vector<std::string>& cells, Part part) {
        part_ = part;
        // A further header of either part starts afresh and may change the order or units of the
        // columns. The point seen and the hole names carry over, so a hole named again under a
        // second header is still caught.
        columns_.clear();
        for (std::size_t i = 1; i < cells.size(); ++i) {
            Column column{};
            if (std::string why = columnOf(cells[i], column); !why.empty()) return why;
            // Compared by quantity and not by text, so "x (ft)" beside "x (m)" is a repeat too.
            if (columns_.count(column.quantity))
                return "the column " + shownText(cells[i]) + " is given twice";
            if (part == Part::Holes &&
                (column.quantity == Quantity::Radius || column.quantity == Quantity::Flow))
                return "'" + shownText(cells[i]) + "': a test hole has no " +
                       lowerLetters(cells[i].substr(0, cells[i].find('(')), false) +
                       " (its columns: x, y, vacuum)";
            // The index counts the name cell as 0: in "hole,x (ft),y (ft),vacuum (Pa)" the vacuum
            // is kept as 3 and Pascals.
            columns_[column.quantity] = {i, column.unit};
        }
        std::vector<Quantity> needed{Quantity::X, Quantity::Y, Quantity::Vacuum};
        // Put third so that missing columns are reported in the order x, y, radius, vacuum. Flow
        // is not on the list because it is optional.
        if (part == Part::Point) needed.insert(needed.begin() + 2, Quantity::Radius);
        for (Quantity q : needed)
            if (!columns_.count(q))
                return std::string("a missing column: the ") +
                       (part == Part::Point ? "test point's" : "test holes'") + " header has no " +
                       quantityName(q) + " column";
        return "";
    }

    // Converts and checks the cells of all columns first and stores the row last, so a refused row
    // adds nothing to the test. Needs at least one cell, the name.
    std::string data(const std::vector<std::string>& cells, int row, const CsvRows& table) {
        if (part_ == Part::None)
            return "a header row comes first (point,x (ft),y (ft),radius (cm),vacuum (Pa),flow (cfm))";
        std::map<Quantity, double> values;
        const std::string name = cells[0];
        const std::string shown = shownText(name);  // in the messages
        if (name.empty())
            return "give the name of the " + std::string(part_ == Part::Point ? "test point" : "test hole") +
                   " in the first column";
        for (const auto& [quantity, place] : columns_) {
            // Trailing empty cells were cut, so a row can be shorter than its header. Under six
            // header cells "T,25,25,46,1.0," arrives as five; the flow's index 5 is past the end,
            // reads as empty and counts as not measured.
            const std::string cell = place.first < cells.size() ? cells[place.first] : "";
            if (cell.empty() && quantity == Quantity::Flow) continue;  // not measured
            const std::string cellShown = shownText(cell);
            const std::optional<double> number = csvNumber(cell, table);
            if (!number)
                return shown + ": " + quantityName(quantity) + " " +
                       (cell.empty() ? "is empty" : "'" + cellShown + "' is not a number");
            values[quantity] = inModelUnits(*number, place.second);
            // Checked after the conversion, which can carry a figure past the limit. The negated
            // <= also refuses NaN, for which the comparison is false.
            if (!(std::fabs(values[quantity]) <= kLargestFigure))
                return shown + ": " + quantityName(quantity) + " '" + cellShown +
                       "' is beyond single precision";
            // A vacuum of 0 passes here, since a hole may read nothing; the test point is held to
            // more below.
            if (quantity == Quantity::Vacuum && *number < 0)
                return shown + ": a vacuum of " + cellShown +
                       " has the wrong sign (a vacuum is given as a positive number, below the room)";
            if (quantity == Quantity::Flow && !(*number > 0))
                return shown + ": a flow of " + cellShown +
                       " cannot be the flow drawn (give it as a positive number, or leave it empty when it "
                       "was not measured)";
        }
        // The header has no repeats, so the map has one entry for each of its cells after the
        // name. With five columns a row may have six cells; a seventh would belong to no column.
        if (cells.size() > columns_.size() + 1) return shown + ": more cells than the header names";
        if (part_ == Part::Point) {
            if (pointSeen_) return shown + ": a second test point (a test has one)";
            pointSeen_ = true;
            if (!(values[Quantity::Vacuum] > 0))
                return shown + ": a vacuum of 0 at the test point draws nothing (give the applied vacuum)";
            test_.pointName = name;
            // These lookups cannot invent a zero: header refused a part without the columns, and
            // the loop above returned on a cell it could not read.
            test_.xFt = values[Quantity::X];
            test_.yFt = values[Quantity::Y];
            test_.radiusCm = values[Quantity::Radius];
            test_.vacuumPa = values[Quantity::Vacuum];
            // Asks count first because [] would insert a 0 and turn a flow that was not measured
            // into a flow of zero.
            if (values.count(Quantity::Flow)) test_.flowCm3s = values[Quantity::Flow];
            test_.pointRow = row;
            return "";
        }
        // Names are compared letter for letter, so "A" and "a" are two holes. The point's name is
        // not in the set, so a hole may share it.
        if (!holeNames_.insert(name).second) return "hole " + shown + " is named twice";
        test_.holes.push_back(
            {name, values[Quantity::X], values[Quantity::Y], values[Quantity::Vacuum], row});
        return "";
    }

    bool pointSeen() const { return pointSeen_; }

  private:
    FieldTest& test_;
    Part part_ = Part::None;
    // Cell index and unit of each quantity in the header now in force.
    std::map<Quantity, std::pair<std::size_t, Unit>> columns_;
    bool pointSeen_ = false;
    std::set<std::string> holeNames_;
};

}  // namespace

// The test is complete only when this returns true: it is cleared at the start and filled row by
// row. The problem is written only on failure.
bool parseFieldTest(const std::string& text, FieldTest& test, std::string& problem) {
    test = FieldTest{};
    TestReader reader(test);
    const CsvRows table = csvRows(text);
    for (const CsvRow& read : table.rows) {
        const std::vector<std::string> cells = withoutTrailingEmptyCells(read.cells);
        if (cells.empty()) continue;
        const Part part = partOf(cells[0]);
        // A point or hole may itself be called "hole": the word makes a header only when the next
        // cell is not a number. "hole,x (ft),y (ft),vacuum (Pa)" is a header, "hole,15,25,30.2" a
        // row of data.
        const bool isHeader = part != Part::None && cells.size() > 1 && !csvNumber(cells[1], table);
        const std::string why = isHeader ? reader.header(cells, part) : reader.data(cells, read.row, table);
        if (!why.empty()) {
            problem = "row " + std::to_string(read.row) + ": " + why;
            return false;
        }
    }
    // Looked at only after the last row, because the two parts may come in either order.
    if (!reader.pointSeen()) {
        problem =
            "no test point: give a 'point' header row and the row of the point where the vacuum was applied";
        return false;
    }
    if (test.holes.empty()) {
        problem = "no test holes: give a 'hole' header row and a row per hole";
        return false;
    }
    return true;
}

bool readFieldTest(const std::filesystem::path& file, FieldTest& test, std::string& problem) {
    return readTextTable(
        file, "a field test",
        [&](const std::string& text, std::string& why) { return parseFieldTest(text, test, why); }, problem);
}

// The edges count as on the slab: with a length of 50 ft, x = 50 passes and x = 50.1 is refused.
// The point comes before the holes and x before y, so the problem names one place and one
// coordinate.
bool fieldTestOnSlab(const FieldTest& test, double lengthFt, double widthFt, std::string& problem) {
    const auto check = [&](const std::string& what, int row, double x, double y) {
        // Narrowed to float for the message only; the comparisons below use the doubles.
        const auto feet = [](double v) { return plainNumber(static_cast<float>(v)); };
        std::string why;
        if (x < 0 || x > lengthFt) {
            why = "x " + feet(x) + " ft is outside the slab (0 to " + feet(lengthFt) + " ft)";
        } else if (y < 0 || y > widthFt) {
            why = "y " + feet(y) + " ft is outside the slab (0 to " + feet(widthFt) + " ft)";
        } else {
            return true;
        }
        problem = "row " + std::to_string(row) + ": " + what + " at " + why;
        return false;
    };
    if (!check("the test point " + shownText(test.pointName), test.pointRow, test.xFt, test.yFt))
        return false;
    for (const TestHole& hole : test.holes)
        if (!check("hole " + shownText(hole.name), hole.row, hole.xFt, hole.yFt)) return false;
    return true;
}

}  // namespace radon
