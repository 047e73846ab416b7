#pragma once

#include <string>

#include "model/mat_inputs.h"
#include "model/mat_run_check.h"

namespace radon {

// The broken rule in words ("DRAINMAT (1) is 45 ft long: an axial mat may be at most the slab
// length less 6 ft, 44 ft"). MATSIM only says that an error was detected; the batch tool names
// the rule.
std::string matRuleText(const MatInputs& inputs, const BrokenMatRule& broken);

// The first broken rule of the inputs in words, or "" when they keep the rules.
std::string brokenMatRuleText(const MatInputs& inputs);

// Why inputs that keep the rules cannot be run, as MATSIM shows it under the error message
// ("" for None).
std::string matRunRefusalText(const MatRunRefusal& refusal);

}  // namespace radon
