#pragma once

#include <string>

#include "model/mat_inputs.h"

namespace radon {

// Which rule of the mat inputs is broken, in words, for inputs that matInputsBreakRules refuses
// ("DRAINMAT (1) is 45 ft long: an axial mat may be at most the slab length less 6 ft, 44 ft").
// The decision stays with matInputsBreakRules; the interactive program only says that an error was
// detected, so this names the rule for a reader of the batch message. A shared description of the
// broken rule next to matInputsBreakRules should replace it.
std::string brokenMatRuleText(const MatInputs& inputs);

}  // namespace radon
