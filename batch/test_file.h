#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace radon {

// A pressure field extension (communication) test: a vacuum applied at one test point, the flow
// drawn there, and the vacuum read at test holes across the slab. Read from CSV in two parts, each
// with a header row that names its columns with their units, as the fan curves do:
//
//   point,x (ft),y (ft),radius (cm),vacuum (in. w.c.),flow (cfm)
//   T,25,25,46,1.0,6.5
//   hole,x (ft),y (ft),vacuum (Pa)
//   A,15,25,30.2
//   B,5,25,6.1
//
// Vacuums are positive (Pa or in. w.c. below the room), in either column order; the flow (cfm, L/s
// or m3/h) may be left out or left empty when it was not measured. Positions (ft or m) are from the
// slab edge, as the pits' are; the radius is in cm or in. The text is read as batch/csv_rows.h
// reads a table (a byte-order mark, comments, semicolons and decimal commas).
struct TestHole {
    std::string name;
    double xFt = 0;
    double yFt = 0;
    double vacuumPa = 0;
    int row = 0;  // of the file, for messages
};

struct FieldTest {
    std::string pointName;
    double xFt = 0;
    double yFt = 0;
    double radiusCm = 0;
    double vacuumPa = 0;
    std::optional<double> flowCm3s;  // drawn at the test point, positive
    int pointRow = 0;
    std::vector<TestHole> holes;
};

// False, with one line naming the row and the reason.
bool parseFieldTest(const std::string& text, FieldTest& test, std::string& problem);
bool readFieldTest(const std::filesystem::path& file, FieldTest& test, std::string& problem);

// Whether the test point and every hole lie on the slab (0 to its length and width); false, with
// the row of the first that does not.
bool fieldTestOnSlab(const FieldTest& test, double lengthFt, double widthFt, std::string& problem);

}  // namespace radon
