#pragma once

#include <string>

#include "batch/case_file.h"

namespace radon {

// The JSON as text (dump(indent)), each fractional number in the fewest digits that read back as
// the same double: nlohmann's own writer sometimes gives 17 (22.439330000000002 for 22.43933).
std::string jsonDump(const CaseJson& json, int indent = -1);

}  // namespace radon
