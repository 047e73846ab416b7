#include "xsgraph/xsgraph_flow.h"

#include "console/console.h"
#include "console/graphics_screen.h"
#include "records/data_files.h"
#include "records/top_layer.h"
#include "xsgraph/cross_section_graph.h"
#include "xsgraph/hand_back.h"
#include "xsgraph/question_screen.h"

namespace radon {

namespace {

// Without a complete run to plot there is nothing to do here: say why and go back to MATSIM.
void showLoadProblem(Console& console, const std::string& problem) {
    console.clearScreen();
    console.moveTo(10, 10);
    console.write("The pressure extension graph cannot be drawn:");
    console.moveTo(12, 10);
    console.write(problem);
    console.moveTo(14, 10);
    console.write("Run a Data Analysis, then view its Pressure Extension File.");
    console.moveTo(16, 10);
    console.write("Press any key to return to MATSIM");
    console.waitKey();
    console.clearScreen();
}

}  // namespace

void runXsgraph(Console& console, DataFiles& files) {
    // The text screen as MATSIM leaves it for the graph: light grey on blue, before the first
    // question as after every graph.
    console.setColour(kLightGrey, kBlue);
    TopLayerLoad load = loadTopLayer(files);
    if (!load.layer) {
        // Nothing was plotted, so MATSIM keeps whatever inputs it had.
        const std::int16_t dataReady = heldDataReady(files);
        showLoadProblem(console, load.problem);
        handBackToMatsim(console, files, dataReady);
        return;
    }
    const TopLayer& layer = *load.layer;
    console.clearScreen();
    GraphicsScreen screen(console, files.directory());
    for (;;) {
        const Slice slice = askSlice(console, layer);
        const std::string answer = showCrossSection(console, screen, layer, slice);
        if (answer != "y" && answer != "Y") break;
    }
    handBackToMatsim(console, files, -1);
}

}  // namespace radon
