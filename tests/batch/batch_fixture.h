/*
 * Runs the batch program inside the test process and turns what it leaves behind into values a
 * test can compare. A test passes arguments naming a TempDir to runRadonModel, then compares the
 * status and streams in BatchResult and the directory as seen by filesIn or namesIn. Pictures go
 * through readRgbPng into an RgbPicture, whose pixels are compared and printed by the Rgb
 * operators at the end.
 */
#pragma once

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "picture/picture_png.h"
#include "tests/support/temp_dir.h"

namespace radon::testing {

// What one radon-model run printed and returned.
struct BatchResult {
    // Starts at -1, so a result that was never filled in does not look like the success status 0.
    int status = -1;
    std::string out;
    std::string err;
};

inline BatchResult runRadonModel(std::vector<std::string> args, const BatchSession& session = {}) {
    std::ostringstream out, err;
    BatchResult result;
    result.status = runBatch(std::move(args), out, err, session);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Every file of a directory by name, with its contents.
inline std::map<std::string, std::string> filesIn(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files[entry.path().filename().string()] = dir.read(entry.path().filename().string());
    return files;
}

// The names of a directory's entries (hidden ones too), in order.
inline std::vector<std::string> namesIn(const TempDir& dir) {
    std::vector<std::string> names;
    // With an error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(), error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified. The sort goes by character code, so capitals come first:
    // CONTOUR.DAT, Suctpit.Tmp, notes.txt.
    std::sort(names.begin(), names.end());
    return names;
}

// A PNG file read back as RGB.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    Rgb at(int x, int y) const {
        // Three bytes a pixel, rows from the top without padding: at width 10, pixel (2, 1) starts
        // at byte (1 * 10 + 2) * 3 = 36. Nothing checks x and y, so they must lie inside the
        // picture.
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {bytes[i], bytes[i + 1], bytes[i + 2]};
    }
};

inline std::optional<RgbPicture> readRgbPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format, so image.format must be set before this.
    picture.bytes.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 asks libpng for tightly packed rows, which at() relies on.
    if (!png_image_finish_read(&image, nullptr, picture.bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

}  // namespace radon::testing

namespace radon {

inline bool operator==(const Rgb& a, const Rgb& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

}  // namespace radon
