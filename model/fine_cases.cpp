/*
 * Turns the inputs of a pit or mat case into a box for the fine grid, in cm, dyn/cm2 and
 * mobilities, and says in words why a box cannot be solved. The two problem functions build the
 * same box the solve would get and test its cavities against the cell size, so what is checked
 * matches what is solved. The building step comes after a case's box is made: it reads the
 * cavities already there, may replace the depth, and appends layers, footings and leaks to the
 * box. Each check reports the first obstacle as text, and an empty string means there was none.
 */
#include "model/fine_cases.h"

#include <cmath>
#include <string>
#include <vector>

#include "model/pit_grid.h"
#include "model/plain_number.h"
#include "model/units.h"

namespace radon {

namespace {

double cm(float feet) {
    return static_cast<double>(feet) * kCmPerFootExact;
}

// The part that pits and mats share. The sign of the slab's sides is dropped, and the depth
// follows from the width: a slab 600 cm wide gets a box 300 cm deep. Mobility is permeability over
// viscosity, so the solver needs no viscosity of its own.
FineBox slabBox(float length, float width, float permeability, double cell_cm) {
    FineBox box;
    box.length_cm = cm(std::fabs(length));
    box.width_cm = cm(std::fabs(width));
    box.depth_cm = box.width_cm / 2;
    box.cell_cm = cell_cm;
    box.mobility = static_cast<double>(permeability) / static_cast<double>(kAirViscosity);
    return box;
}

// Any count other than 1 is taken as two mats, so the loop in fineMatBox never goes past index 1.
int matsOf(const MatInputs& inputs) {
    return inputs.matCount == 1 ? 1 : 2;
}

std::string cmText(double value) {
    return plainNumber(static_cast<float>(value)) + " cm";
}

}  // namespace

// Runs the pit model's own grid set-up rather than repeating its formula, so the comparison in
// finePitProblem follows that model if its cell size changes.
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
        // Suction is entered as a positive number of Pa and held as a negative pressure in
        // dyn/cm2, 10 to the Pa: 250 Pa becomes -2500.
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
        // The mat width is already in cm, unlike its length and distance, which are converted from
        // feet.
        const double half = inputs.matWidth / 2.0;
        FineCavity mat;
        mat.shape = FineCavity::Shape::TopRectangle;
        // A transversal mat runs across the slab: its length lies along y, centred, and its
        // distance is measured along x. On a slab 600 cm wide, a mat 400 cm long spans y from 100
        // to 500. The other position swaps the axes.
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
    // Written as negated comparisons so that a cell size that is not a number is refused too.
    if (!(cell_cm > 0) || !(cell_cm < modelPitCell_cm(inputs)))
        return "cell " + cmText(cell_cm) + " is not finer than the pit model's own " +
               cmText(modelPitCell_cm(inputs));
    // Any cell centre lies within 0.87 of a cell of the pit's centre, so a cell no larger than
    // the radius always holds one inside the cavity.
    if (cell_cm > r) return "cell " + cmText(cell_cm) + " is larger than the pit radius " + cmText(r);
    const FineBox box = finePitBox(inputs, cell_cm);
    bool suction = false;
    // One pit with suction is enough; the others may be held at 0.
    for (const FineCavity& pit : box.cavities) suction = suction || pit.pressure_dyncm2 != 0;
    if (!suction) return "a suction of 0 Pa at every pit moves no air";
    for (std::size_t i = 0; i < box.cavities.size(); ++i) {
        const FineCavity& pit = box.cavities[i];
        // Leaves at least one cell of free soil between the cavity and each side and the bottom.
        // With a radius of 20 cm and cells of 5 cm, a pit centre nearer than 25 cm to a side is
        // refused.
        if (pit.x - r < cell_cm || pit.x + r > box.length_cm - cell_cm || pit.y - r < cell_cm ||
            pit.y + r > box.width_cm - cell_cm || r > box.depth_cm - cell_cm)
            return "pit " + std::to_string(i + 1) + " reaches within a cell of the slab's edge";
        // Looking only at earlier pits tests each pair once. Pits that just touch, with centres
        // exactly two radii apart, pass.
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
    // Built only once the cell size and soil have passed, since the remaining tests concern where
    // each mat lies.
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

namespace radon {

namespace {

// The air's density, g/cm3, and the pressure an effective leakage area is stated at, dyn/cm2.
constexpr double kAirDensity = 1.2e-3;
constexpr double kLeakageAreaPressure_dyncm2 = 40;

double footCm(double feet) {
    return feet * kCmPerFootExact;
}

std::string listPlace(const char* list, std::size_t i) {
    return std::string(list) + "[" + std::to_string(i) + "]";
}

// True when exactly one coordinate stays the same, so both a slanted line and one of no length are
// refused. The comparison is exact, with no tolerance.
bool isAxisAligned(double x0, double y0, double x1, double y1) {
    return (x0 == x1) != (y0 == y1);
}

}  // namespace

// The width goes from mm to cm before it is cubed, so doubling a gap lets eight times the flow
// through. The thickness divides, so it must not be 0; applyBuilding checks it before calling.
double gapConductance(double width_mm, double thickness_cm) {
    const double w = width_mm / 10;
    return w * w * w / (12 * static_cast<double>(kAirViscosity) * thickness_cm);
}

// A leakage area is turned into a linear conductance that matches the orifice at 4 Pa only. There
// the speed is sqrt(2 x 40 / 0.0012), about 258 cm/s, so each cm2 gives about 6.5 cm3/s per
// dyn/cm2.
double openingConductance(const BuildingOpening& opening) {
    if (!opening.byArea) return opening.conductance_lps_per_pa * 100;  // 1000 cm3/s over 10 dyn/cm2
    const double speed = std::sqrt(2 * kLeakageAreaPressure_dyncm2 / kAirDensity);
    return opening.leakageArea_cm2 * speed / kLeakageAreaPressure_dyncm2;
}

// Writes into the box as it goes and stops at the first problem, so after a non-empty answer the
// box is partly changed and must not be solved. Layers, barriers and leaks are appended, so a
// second call on the same box would double them.
std::string applyBuilding(const BuildingInputs& b, FineBox& box) {
    FineBuilding& fine = box.building;
    const double length = box.length_cm, width = box.width_cm;
    // Bounds far past any building, so that the cell counts stay within the grid's integers.
    if (!(b.margin_ft >= 0 && b.margin_ft <= 1000)) return "ground.margin_ft: give 0 to 1000 ft";
    fine.margin_cm = footCm(b.margin_ft);
    // The depth has to be settled before the footings and layers, which are measured against it.
    // Without one, the box keeps the depth it came with.
    if (b.depth_ft) {
        if (!(*b.depth_ft > 0 && *b.depth_ft <= 1000))
            return "ground.depth_ft: give a depth above 0, up to 1000 ft";
        box.depth_cm = footCm(*b.depth_ft);
    }
    fine.bottomOpen = b.bottomOpen;
    box.openSides = b.sidesOpen;
    fine.beyondIsGround = b.beyondIsGround;
    if (b.footingDepth_cm < 0 || b.footingDepth_cm > box.depth_cm)
        return "ground.footing_depth_cm: give 0 (none) up to the modelled depth";
    fine.footingDepth_cm = b.footingDepth_cm;
    if (!(b.slabThickness_cm > 0 && b.slabThickness_cm <= 1000))
        return "slab.thickness_cm: give a thickness above 0, up to 1000 cm";

    double layers = 0;
    for (std::size_t i = 0; i < b.layers.size(); ++i) {
        const BuildingLayer& layer = b.layers[i];
        const std::string place = listPlace("soil.layers", i);
        // A layer thinner than a tenth of a millimetre is none a grid can hold.
        if (!(layer.thickness_cm >= 0.01))
            return place + ".thickness_cm: give a thickness of 0.01 cm or more";
        if (!(layer.permeability_cm2 > 0) || std::isinf(layer.permeability_cm2))
            return place + ".permeability_cm2: give a permeability above 0";
        if (!(layer.horizontalToVertical > 0) || std::isinf(layer.horizontalToVertical))
            return place + ".horizontal_to_vertical: give a ratio above 0";
        // A count of 0 is let through and leaves the grid to choose the cells from the layer's
        // thickness.
        if (layer.cells < 0 || layer.cells > 1000) return place + ".cells: give 1 to 1000 cells";
        FineLayer fl;
        fl.thickness_cm = layer.thickness_cm;
        fl.horizontalMobility = layer.permeability_cm2 / static_cast<double>(kAirViscosity);
        // The given permeability is the horizontal one; a ratio of 10 makes the vertical mobility
        // a tenth of it.
        fl.verticalMobility = fl.horizontalMobility / layer.horizontalToVertical;
        fl.cells = layer.cells;
        fine.layers.push_back(fl);
        layers += layer.thickness_cm;
    }
    // The layers must end above the bottom of the box, so some of the box's own soil remains below
    // them.
    if (layers >= box.depth_cm)
        return "soil.layers: " + plainNumber(static_cast<float>(layers)) +
               " cm thick, not within the modelled depth of " +
               plainNumber(static_cast<float>(box.depth_cm)) + " cm (ground.depth_ft)";

    // The footprint's corners, or the slab's rectangle's.
    std::vector<double> cx, cy;
    // With no footprint given, the corners serve only the walls and the region test below; the
    // box's footprint stays empty, which the grid reads as the whole rectangle.
    if (b.footprint.empty()) {
        cx = {0, length, length, 0};
        cy = {0, 0, width, width};
    } else {
        if (b.footprint.size() < 4) return "footprint: give at least 4 corners";
        for (std::size_t i = 0; i < b.footprint.size(); ++i) {
            const double x = footCm(b.footprint[i].x_ft), y = footCm(b.footprint[i].y_ft);
            if (x < 0 || x > length || y < 0 || y > width)
                return listPlace("footprint", i) +
                       ": beyond the slab's rectangle (slab.length_ft x slab.width_ft)";
            cx.push_back(x);
            cy.push_back(y);
        }
        for (std::size_t i = 0; i < cx.size(); ++i) {
            // The last corner is joined back to the first, so a slanted closing side is reported
            // at corner 0.
            const std::size_t j = (i + 1) % cx.size();
            if (!isAxisAligned(cx[i], cy[i], cx[j], cy[j]))
                return listPlace("footprint", j) + ": a side runs along x or along y, from the corner before";
        }
        fine.footprintX = cx;
        fine.footprintY = cy;
    }

    for (std::size_t i = 0; i < b.footings.size(); ++i) {
        const BuildingLine& f = b.footings[i];
        const std::string place = listPlace("footings", i);
        if (!isAxisAligned(f.x0_ft, f.y0_ft, f.x1_ft, f.y1_ft))
            return place + ": a footing runs along x or along y";
        if (!(f.size > 0) || f.size > box.depth_cm)
            return place + ".depth_cm: give a depth above 0 within the modelled depth";
        FineBarrier bar;
        // A footing from (5, 10) to (20, 10) ft runs along the length, at y = 10 ft, from x = 5 to
        // 20 ft. The ends may come in either order, as the grid sorts them.
        bar.alongLength = f.y0_ft == f.y1_ft;
        bar.at_cm = footCm(bar.alongLength ? f.y0_ft : f.x0_ft);
        bar.from_cm = footCm(bar.alongLength ? f.x0_ft : f.y0_ft);
        bar.to_cm = footCm(bar.alongLength ? f.x1_ft : f.y1_ft);
        bar.depth_cm = f.size;
        fine.barriers.push_back(bar);
    }

    if (!(b.perimeterGap_mm >= 0 && b.perimeterGap_mm <= 100))
        return "leaks.perimeter_gap_mm: give 0 to 100 mm";
    if (b.perimeterGap_mm > 0) {
        // An empty list means every wall. Wall i runs from corner i to the next, so with four
        // corners wall 3 goes from corner 3 back to corner 0.
        std::vector<int> walls = b.walls;
        if (walls.empty())
            for (std::size_t i = 0; i < cx.size(); ++i) walls.push_back(static_cast<int>(i));
        for (std::size_t i = 0; i < walls.size(); ++i) {
            // Tested while still signed, before the index is cast to an unsigned type.
            if (walls[i] < 0 || walls[i] >= static_cast<int>(cx.size()))
                return listPlace("leaks.walls", i) + ": the footprint has walls 0 to " +
                       std::to_string(cx.size() - 1);
            const std::size_t from = static_cast<std::size_t>(walls[i]), to = (from + 1) % cx.size();
            FineLeak gap;
            gap.kind = FineLeak::Kind::PerimeterGap;
            gap.x0 = cx[from], gap.y0 = cy[from], gap.x1 = cx[to], gap.y1 = cy[to];
            gap.conductance = gapConductance(b.perimeterGap_mm, b.slabThickness_cm);
            fine.leaks.push_back(gap);
        }
    }
    // Tests the bounding rectangle, not the footprint. The grid adds a leak only to columns under
    // the slab, so a part of a crack outside the footprint carries nothing.
    const auto onSlab = [&](double x, double y) { return x >= 0 && x <= length && y >= 0 && y <= width; };
    for (std::size_t i = 0; i < b.cracks.size(); ++i) {
        const BuildingLine& c = b.cracks[i];
        const std::string place = listPlace("leaks.cracks", i);
        if (!(c.size > 0 && c.size <= 100)) return place + ".width_mm: give a width above 0, up to 100 mm";
        FineLeak crack;
        crack.x0 = footCm(c.x0_ft), crack.y0 = footCm(c.y0_ft), crack.x1 = footCm(c.x1_ft),
        crack.y1 = footCm(c.y1_ft);
        if (!onSlab(crack.x0, crack.y0) || !onSlab(crack.x1, crack.y1)) return place + ": beyond the slab";
        crack.conductance = gapConductance(c.size, b.slabThickness_cm);
        fine.leaks.push_back(crack);
    }
    for (std::size_t i = 0; i < b.openings.size(); ++i) {
        const BuildingOpening& o = b.openings[i];
        const std::string place = listPlace("leaks.openings", i);
        FineLeak opening;
        opening.kind = FineLeak::Kind::Opening;
        // An opening is a point, so both ends coincide, and its conductance is a total for one
        // column, not per cm as for gaps and cracks.
        opening.x0 = opening.x1 = footCm(o.x_ft);
        opening.y0 = opening.y1 = footCm(o.y_ft);
        if (!onSlab(opening.x0, opening.y0)) return place + ": beyond the slab";
        opening.conductance = openingConductance(o);
        // Checked after the conversion, so one test covers both ways of giving an opening.
        if (!(opening.conductance > 0) || std::isinf(opening.conductance))
            return place + ": give a leakage_area_cm2 or a conductance_lps_per_pa above 0";
        fine.leaks.push_back(opening);
    }
    fine.roomPressure_dyncm2 = 10 * b.roomPressure_pa;

    // Each held region lies on the footprint: its centre and the corners of its extent.
    for (std::size_t k = 0; k < box.cavities.size(); ++k) {
        const FineCavity& c = box.cavities[k];
        const bool pit = c.shape == FineCavity::Shape::Hemisphere;
        const double x0 = pit ? c.x - c.radius : c.x0, x1 = pit ? c.x + c.radius : c.x1;
        const double y0 = pit ? c.y - c.radius : c.y0, y1 = pit ? c.y + c.radius : c.y1;
        // Nine points are tested: the corners of the region's extent, the middles of its sides and
        // its centre. A pit counts as the square around its circle.
        const double xs[] = {x0, x1, (x0 + x1) / 2}, ys[] = {y0, y1, (y0 + y1) / 2};
        for (double x : xs)
            for (double y : ys) {
                // Counts the sides crossed by a line from the point towards larger x; an odd count
                // means inside. Comparing with > at both ends counts a shared corner once and
                // skips sides along x, so the division never meets equal y values. In a square
                // from 0 to 10, the point (5, 5) crosses only the side at x = 10.
                bool inside = false;
                for (std::size_t i = 0, j = cx.size() - 1; i < cx.size(); j = i++)
                    if ((cy[i] > y) != (cy[j] > y) &&
                        x < (cx[j] - cx[i]) * (y - cy[i]) / (cy[j] - cy[i]) + cx[i])
                        inside = !inside;
                if (!inside)
                    return std::string(pit ? "pits[" : "mats[") + std::to_string(k) +
                           "]: not within the footprint";
            }
    }
    return "";
}

}  // namespace radon
