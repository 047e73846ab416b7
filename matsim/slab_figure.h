#pragma once

namespace radon {

class Console;
class DataFiles;

// The plan view of the slab with its mats, to scale in whole cells (6 pixels a cell), on the
// graphics screen, from the inputs in MATSIM.TMP; waits for a key and gives the text screen back.
void drawSlabFigure(Console& console, DataFiles& files);

}  // namespace radon
