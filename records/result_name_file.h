#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace radon {

class DataFiles;

// NFILE.NMA: the name of the pressure-extension file the graph viewer plots, one text item on
// one line. Written whole or not at all; false when it could not be stored.
bool writeResultFileName(DataFiles& files, std::string_view name);

// Nothing when NFILE.NMA is missing or empty.
std::optional<std::string> readResultFileName(DataFiles& files);

}  // namespace radon
