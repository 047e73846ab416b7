#pragma once

#include "model/pit_grid.h"

namespace radon {

// The message line of a refused pit analysis as PITSIM shows it (empty for None).
const char* pitRefusalText(PitRefusal refusal);

}  // namespace radon
