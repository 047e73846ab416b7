#include "picture/picture_png.h"

#include <png.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "records/data_files.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

// libpng reports errors by longjmp, so the writing itself holds no C++ objects with destructors.
bool writeRows(std::FILE* file, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i] = png_color{kVgaPalette[static_cast<std::size_t>(i)].red,
                               kVgaPalette[static_cast<std::size_t>(i)].green,
                               kVgaPalette[static_cast<std::size_t>(i)].blue};
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, Picture::kWidth, Picture::kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string fileStem(const std::string& pictureName) {
    std::string stem;
    for (unsigned char c : pictureName) stem += std::isalnum(c) || c == '-' ? static_cast<char>(c) : '-';
    return stem.empty() ? "picture" : stem;
}

}  // namespace

bool writePicturePng(const Picture& picture, const fs::path& path) {
    std::vector<png_byte> pixels(picture.pixels.begin(), picture.pixels.end());
    for (auto& pixel : pixels) pixel &= 15;
    std::vector<png_bytep> rows(Picture::kHeight);
    for (int y = 0; y < Picture::kHeight; ++y)
        rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y) * Picture::kWidth];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = writeRows(file, rows.data());
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

std::string freshPngName(const fs::path& directory, const std::string& pictureName) {
    const DataFiles files(directory);
    const std::string stem = fileStem(pictureName);
    std::string name = stem + ".png";
    for (int number = 2; files.exists(name); ++number) name = stem + "-" + std::to_string(number) + ".png";
    return name;
}

std::optional<fs::path> savePictureAsNewPng(const Picture& picture, const fs::path& directory) {
    const fs::path temporary = directory / (".picture." + std::to_string(::getpid()) + ".png.part");
    if (!writePicturePng(picture, temporary)) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::nullopt;
    }
    // link() never replaces a file: when another file took the name meanwhile, the next is tried.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path target = directory / freshPngName(directory, picture.name);
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return target;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: the name was free a moment ago.
        std::error_code error;
        fs::rename(temporary, target, error);
        if (!error) return target;
        break;
    }
    ::unlink(temporary.c_str());
    return std::nullopt;
}

}  // namespace radon
