#include "model/fine_cases.h"

#include <cmath>
#include <string>

#include "model/pit_grid.h"
#include "model/plain_number.h"
#include "model/units.h"

namespace radon {

namespace {

double cm(float feet) {
    return static_cast<double>(feet) * kCmPerFootExact;
}

FineBox slabBox(float length, float width, float permeability, double cell_cm) {
    FineBox box;
    box.length_cm = cm(std::fabs(length));
    box.width_cm = cm(std::fabs(width));
    box.depth_cm = box.width_cm / 2;
    box.cell_cm = cell_cm;
    box.mobility = static_cast<double>(permeability) / static_cast<double>(kAirViscosity);
    return box;
}

int matsOf(const MatInputs& inputs) {
    return inputs.matCount == 1 ? 1 : 2;
}

std::string cmText(double value) {
    return plainNumber(static_cast<float>(value)) + " cm";
}

}  // namespace

double modelPitCell_cm(const PitInputs& inputs) {
    return setUpPitGrid(inputs).cellSize;
}

FineBox finePitBox(const PitInputs& inputs, double cell_cm) {
    FineBox box = slabBox(inputs.slabLength, inputs.slabWidth, inputs.permeability, cell_cm);
    for (int i = 0; i < activeSuctionPoints(inputs); ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        FineCavity pit;
        pit.x = cm(std::fabs(inputs.suctionX[at]));
        pit.y = cm(std::fabs(inputs.suctionY[at]));
        pit.radius = inputs.pitRadius;
        pit.pressure_dyncm2 = -10.0 * inputs.appliedPressure[at];
        box.cavities.push_back(pit);
    }
    return box;
}

FineBox fineMatBox(const MatInputs& inputs, double cell_cm) {
    FineBox box = slabBox(inputs.slabLength, inputs.slabWidth, inputs.permeability, cell_cm);
    for (int m = 0; m < matsOf(inputs); ++m) {
        const std::size_t at = static_cast<std::size_t>(m);
        const double length = cm(inputs.matLength[at]);
        const double distance = cm(inputs.matDistance[at]);
        const double half = inputs.matWidth / 2.0;
        FineCavity mat;
        mat.shape = FineCavity::Shape::TopRectangle;
        if (inputs.matPosition[at] == kTransversal) {
            mat.y0 = (box.width_cm - length) / 2, mat.y1 = mat.y0 + length;
            mat.x0 = distance - half, mat.x1 = distance + half;
        } else {
            mat.x0 = (box.length_cm - length) / 2, mat.x1 = mat.x0 + length;
            mat.y0 = distance - half, mat.y1 = distance + half;
        }
        mat.pressure_dyncm2 = -10.0 * inputs.pressure;
        box.cavities.push_back(mat);
    }
    return box;
}

std::string finePitProblem(const PitInputs& inputs, double cell_cm) {
    const double r = inputs.pitRadius;
    if (!(cell_cm > 0) || !(cell_cm < modelPitCell_cm(inputs)))
        return "cell " + cmText(cell_cm) + " is not finer than the pit model's own " +
               cmText(modelPitCell_cm(inputs));
    // Any cell centre lies within 0.87 of a cell of the pit's centre, so a cell no larger than
    // the radius always holds one inside the cavity.
    if (cell_cm > r) return "cell " + cmText(cell_cm) + " is larger than the pit radius " + cmText(r);
    const FineBox box = finePitBox(inputs, cell_cm);
    bool suction = false;
    for (const FineCavity& pit : box.cavities) suction = suction || pit.pressure_dyncm2 != 0;
    if (!suction) return "a suction of 0 Pa at every pit moves no air";
    for (std::size_t i = 0; i < box.cavities.size(); ++i) {
        const FineCavity& pit = box.cavities[i];
        if (pit.x - r < cell_cm || pit.x + r > box.length_cm - cell_cm || pit.y - r < cell_cm ||
            pit.y + r > box.width_cm - cell_cm || r > box.depth_cm - cell_cm)
            return "pit " + std::to_string(i + 1) + " reaches within a cell of the slab's edge";
        for (std::size_t j = 0; j < i; ++j) {
            const double dx = pit.x - box.cavities[j].x, dy = pit.y - box.cavities[j].y;
            if (std::sqrt(dx * dx + dy * dy) < 2 * r)
                return "pits " + std::to_string(j + 1) + " and " + std::to_string(i + 1) + " overlap";
        }
    }
    return "";
}

std::string fineMatProblem(const MatInputs& inputs, double cell_cm) {
    const double width = inputs.matWidth;
    // A soil that lets nothing through, or no suction, gives a system with nothing to solve.
    if (!(inputs.permeability > 0) || std::isinf(inputs.permeability))
        return "a permeability of " + plainNumber(inputs.permeability) + " cm2 lets nothing flow";
    if (inputs.pressure == 0) return "a suction of 0 Pa moves no air";
    if (!(cell_cm > 0) || !(cell_cm < width))
        return "cell " + cmText(cell_cm) + " is not finer than the mat model's own " + cmText(width) +
               " (the mat width)";
    const FineBox box = fineMatBox(inputs, cell_cm);
    for (std::size_t m = 0; m < box.cavities.size(); ++m) {
        const FineCavity& mat = box.cavities[m];
        if (mat.x0 < cell_cm || mat.x1 > box.length_cm - cell_cm || mat.y0 < cell_cm ||
            mat.y1 > box.width_cm - cell_cm || !(mat.x1 - mat.x0 >= cell_cm))
            return "mat " + std::to_string(m + 1) + " reaches within a cell of the slab's edge";
    }
    return "";
}

}  // namespace radon
