#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "picture/picture.h"
#include "picture/rgb_image.h"

namespace radon {

// How writing a PNG file went: why it could not be written ("No space left on device"), or
// nothing when it was.
struct PngWrite {
    std::string problem;
    bool written() const { return problem.empty(); }
};

// Writes the picture as an 8-bit palette PNG file of the 16 colours, whole or not at all (through
// a temporary of a new name beside it).
PngWrite writePicturePng(const Picture& picture, const std::filesystem::path& path);
PngWrite writePicturePng(const Picture& picture, std::FILE* file);

// Writes the image as an 8-bit RGB PNG file, whole or not at all.
PngWrite writeRgbPng(const RgbImage& image, const std::filesystem::path& path);
PngWrite writeRgbPng(const RgbImage& image, std::FILE* file);

// The file name for a picture of this name: letters, digits and '-' kept, ".png" added, and
// "-2", "-3", ... before it when a file of the name already exists there (in any letter case).
std::string freshPngName(const std::filesystem::path& directory, const std::string& pictureName);

// Where a picture was saved, or why it was not.
struct PictureSave {
    std::string fileName;        // the name it was saved under, or was to be saved under
    std::filesystem::path path;  // the file written; empty when none was
    std::string problem;         // why it was not saved; empty when it was
    bool saved() const { return problem.empty(); }
};

// Saves the picture under a fresh name in the directory, never replacing a file.
PictureSave savePictureAsNewPng(const Picture& picture, const std::filesystem::path& directory);

}  // namespace radon
