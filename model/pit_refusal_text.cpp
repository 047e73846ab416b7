/*
 * Maps each refusal to a fixed message with a blank at both ends. The texts are string literals,
 * so callers may keep the pointer but must not free it.
 */
#include "model/pit_refusal_text.h"

namespace radon {

const char* pitRefusalText(PitRefusal refusal) {
    switch (refusal) {
        case PitRefusal::None:
            return "";
        case PitRefusal::NoCellSize:
            return " Your pit radius must be more than 0 ";
        case PitRefusal::GridTooLarge:
            return " Your grid has too many cells for memory ";
        case PitRefusal::SuctionTooClose:
            return " Your suction location is too close ";
        case PitRefusal::NoSuction:
            return " Your applied pressures are all 0 Pa ";
        case PitRefusal::NoPermeability:
            return " Your permeability must not be 0 ";
        case PitRefusal::SharedSuctionCell:
            return " Two suction points share one cell ";
        case PitRefusal::NoFlow:
            return " Your applied pressures are too small to draw any flow ";
        case PitRefusal::FlowTooLarge:
            return " Your inputs draw too large a flow to count ";
    }
    // Reached only by a value outside the enumeration; the result is therefore never null.
    return "";
}

}  // namespace radon
