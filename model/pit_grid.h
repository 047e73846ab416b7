#pragma once

#include <array>

#include "model/pit_inputs.h"

namespace radon {

// Why an analysis of the inputs cannot go ahead.
enum class PitRefusal {
    None,
    NoCellSize,         // a pit radius of 0 gives cells of no size
    GridTooLarge,       // more cells than the program can hold
    SuctionTooClose,    // a suction cell on or next to the edge of the grid
    NoSuction,          // every active point has 0 Pa: nothing would ever flow
    NoPermeability,     // the soil lets nothing flow
    SharedSuctionCell,  // two active points in one cell: the flows could never balance
    NoFlow,             // suction and permeability so small that no flow registers in single precision
    FlowTooLarge,       // suction and permeability so large that the flows could not be finite
};

// The most cells a pressure field may have (256 MiB of single-precision pressures).
inline constexpr double kMaxPitCells = 67108864.0;

// The grid of cubic cells under the slab and the constants that turn pressure differences into
// flows. Cell indexes are 1-based; index 0 of the point arrays is suction point 1.
struct PitGrid {
    float cellSize = 0;    // cm: the five open faces of a cell have the area of a pit hemisphere
    float faceArea = 0;    // cm2
    float mobility = 0;    // permeability / viscosity of air
    float faceFactor = 0;  // mobility / cell size
    int depthCells = 0;    // nz: the soil is modelled half as deep as the slab is wide
    int widthCells = 0;    // ny
    int lengthCells = 0;   // nx
    int cellCount = 0;     // nz x ny x nx
    int activePoints = 0;
    std::array<int, kMaxSuctionPoints> suctionRow{};         // iy, across the width
    std::array<int, kMaxSuctionPoints> suctionColumn{};      // ix, along the length
    std::array<float, kMaxSuctionPoints> suctionPressure{};  // Pa, minus the applied pressure
    PitRefusal refusal = PitRefusal::None;
};

// Turns the inputs into the grid and checks that an analysis of it can run and come to an end.
// When the refusal is NoCellSize nothing else has been computed.
PitGrid setUpPitGrid(const PitInputs& inputs);

}  // namespace radon
