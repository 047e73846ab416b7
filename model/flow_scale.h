#pragma once

namespace radon {

// Whether the flows of a run can be counted in single precision, where every pressure and flow
// of the run is stored.
enum class FlowScale {
    Countable,
    TooSmall,  // the held pressure, or its flow through a face, lies below the normal numbers:
               // the field and the balance lose their digits and the run would never stop
    TooLarge,  // the flows could grow beyond the largest number: the balance would be infinite
};

// The scale of a run whose fixed cells hold at most `heldPressure` (Pa, either sign) on a grid
// of `cells` cells with the face constants of the run. Every pressure of the field lies between
// the held pressure and 0, so no face carries more than the held pressure's flow against
// atmospheric, and no sum of the balance adds more faces than the cells have.
FlowScale flowScale(float heldPressure, float faceFactor, float faceArea, double cells);

}  // namespace radon
