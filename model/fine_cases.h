#pragma once

#include "model/building.h"
#include "model/fine_grid.h"
#include "model/mat_inputs.h"
#include "model/pit_inputs.h"

namespace radon {

// The models' cases on the fine grid: the models' own box (the slab's footprint, half the slab's
// width deep) with cells of `cell_cm`.

// Each active pit is the hemisphere of its radius under the slab at its place, held at minus its
// applied pressure.
FineBox finePitBox(const PitInputs& inputs, double cell_cm);

// Each mat is held over its true footprint: its width centred on its distance from the slab side
// it runs along, its length centred on the slab as the mat program places it.
FineBox fineMatBox(const MatInputs& inputs, double cell_cm);

// Why the fine grid cannot hold a case at this cell size, or "" when it can: a cell no finer
// than the models' own, a cavity or mat too small to hold a cell centre, or one that reaches the
// slab's edge.
std::string finePitProblem(const PitInputs& inputs, double cell_cm);
std::string fineMatProblem(const MatInputs& inputs, double cell_cm);

// Puts the building (model/building.h) around a case's box: the layers under the footprint, the
// ground beyond the slab, the footings and the leaks from the room, in the box's cm and mobilities.
// "" or why the box cannot hold it, naming the case's field.
std::string applyBuilding(const BuildingInputs& building, FineBox& box);

// The conductance of a gap of `width_mm` through a slab `thickness_cm` thick, per cm of its
// length (laminar: w^3 / (12 mu t)), cm3/s per dyn/cm2 per cm.
double gapConductance(double width_mm, double thickness_cm);
// An opening's conductance, cm3/s per dyn/cm2: from its effective leakage area (the orifice that
// passes its flow at 4 Pa), or from L/s per Pa.
double openingConductance(const BuildingOpening& opening);

// The models' own cell size: the pit's sqrt(2 pi r2 / 5), the mat's width.
double modelPitCell_cm(const PitInputs& inputs);

}  // namespace radon
