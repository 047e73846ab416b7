/*
 * Writes the first layer of the pressure field as text lines through file number 1, with cell
 * numbers counted from 1.
 */
#include "records/contour_file.h"

#include "records/data_files.h"
#include "solver/relaxation.h"

namespace radon {

bool writeContourFile(DataFiles& files, const PressureField& field) {
    if (!files.openForWriting(1, "contour.dat")) return false;
    for (int y = 1; y <= field.width(); ++y) {
        for (int x = 1; x <= field.length(); ++x) {
            const bool written =
                files.writeItems(1, {numberItem(static_cast<float>(y)), numberItem(static_cast<float>(x)),
                                     numberItem(field.at(1, y, x), Separator::LineEnd)});
            if (!written) {
                // Closing would store the lines gathered so far over the earlier file; abandoning
                // drops them.
                files.abandonFile(1);
                return false;
            }
        }
    }
    return files.closeFile(1);
}

}  // namespace radon
