/*
 * Finds the first active suction point too near the edge and words its position and the permitted
 * cells.
 */
#include "model/pit_suction_place.h"

namespace radon {

SuctionPlaceText suctionPlaceText(const PitGrid& grid) {
    const int rows = grid.widthCells;
    const int columns = grid.lengthCells;
    for (int i = 0; i < grid.activePoints; ++i) {
        const int row = grid.suctionRow[i];
        const int column = grid.suctionColumn[i];
        // The exact opposite of tooCloseToEdge in the grid setup; change both together, or a
        // refused point may get no explanation.
        if (row > 1 && column > 1 && row < rows - 1 && column < columns - 1) continue;
        SuctionPlaceText text;
        text.where = "point " + std::to_string(i + 1) + " lies in cell row " + std::to_string(row) +
                     ", column " + std::to_string(column) + " of " + std::to_string(rows) + " x " +
                     std::to_string(columns) + " cells";
        // With 3 rows the range would read "2 to 1", so it is left out.
        if (rows >= 4 && columns >= 4) {
            text.allowed = "a suction cell needs rows 2 to " + std::to_string(rows - 2) +
                           " and columns 2 to " + std::to_string(columns - 2);
        }
        return text;
    }
    return {};
}

}  // namespace radon
