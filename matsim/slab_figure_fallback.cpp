// Stands in for the slab figure until its own source joins the program; removed then.
#include "console.h"
#include "slab_figure.h"

namespace radon {

void drawSlabFigure(Console& console) {
    console.clearScreen();
    console.moveTo(12, 17);
    console.writeLine("THE SLAB FIGURE IS NOT PART OF THIS BUILD YET");
    console.moveTo(13, 17);
    console.writeLine("Press any key to return to MAIN MENU");
    console.waitKey();
}

}  // namespace radon
