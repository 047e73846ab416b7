/*
 * Passes the pixels to libpng's simplified writer in one call; the row stride of 0 means rows
 * packed without padding, the top row first.
 */
#include "batch/rgb_png.h"

#include <png.h>

namespace radon {

bool writeRgbPng(const RgbImage& image, const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGB;
    const int written = png_image_write_to_file(&png, path.c_str(), 0, image.bytes().data(), 0, nullptr);
    png_image_free(&png);
    return written != 0;
}

}  // namespace radon
