#pragma once

#include <filesystem>

#include "batch/rgb_image.h"

namespace radon {

// Writes the picture as an 8-bit RGB PNG file. False when it could not be written.
bool writeRgbPng(const RgbImage& image, const std::filesystem::path& path);

}  // namespace radon
