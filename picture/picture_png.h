#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "picture/picture.h"
#include "picture/vga_palette.h"

namespace radon {

// Writes the picture as an 8-bit palette PNG file. False when it could not be written.
bool writePicturePng(const Picture& picture, const std::filesystem::path& path);

// The file name for a picture of this name: letters, digits and '-' kept, ".png" added, and
// "-2", "-3", ... before it when a file of the name already exists there (in any letter case).
std::string freshPngName(const std::filesystem::path& directory, const std::string& pictureName);

// Saves the picture under a fresh name in the directory, never replacing a file; returns the
// path written, or nothing when it could not be written.
std::optional<std::filesystem::path> savePictureAsNewPng(const Picture& picture,
                                                         const std::filesystem::path& directory);

}  // namespace radon
