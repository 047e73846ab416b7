#pragma once

namespace radon {

class Console;

void drawSlabFigure(Console& console);

}  // namespace radon
