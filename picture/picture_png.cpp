#include "picture/picture_png.h"

#include <png.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <system_error>
#include <vector>

#include "picture/vga_palette.h"
#include "records/data_files.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

// Where libpng's error message goes: libpng reports errors by longjmp, after this handler.
struct LibpngError {
    char message[128] = "";
};

[[noreturn]] void keepLibpngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<LibpngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

// The writing itself holds no C++ objects with destructors, for the longjmp. Returns why it
// failed, or nothing.
const char* writeRows(std::FILE* file, png_bytep* rows, LibpngError& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keepLibpngError, nullptr);
    if (png == nullptr) return "the PNG writer could not be started";
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return "the PNG writer could not be started";
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return error.message;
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
    return nullptr;
}

std::string systemError(int number) {
    return std::generic_category().message(number);
}

std::string fileStem(const std::string& pictureName) {
    std::string stem;
    for (unsigned char c : pictureName) stem += std::isalnum(c) || c == '-' ? static_cast<char>(c) : '-';
    return stem.empty() ? "picture" : stem;
}

}  // namespace

PngWrite writePicturePng(const Picture& picture, const fs::path& path) {
    std::vector<png_byte> pixels(picture.pixels.begin(), picture.pixels.end());
    for (auto& pixel : pixels) pixel &= 15;
    std::vector<png_bytep> rows(Picture::kHeight);
    for (int y = 0; y < Picture::kHeight; ++y)
        rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y) * Picture::kWidth];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return {systemError(errno)};
    errno = 0;
    LibpngError error;
    const char* failed = writeRows(file, rows.data(), error);
    // A failed write of the file itself says more in the system's words than in libpng's.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeErrno = errno;
    if (failed != nullptr) return {writeErrno != 0 ? systemError(writeErrno) : std::string(failed)};
    if (!closed) return {systemError(closeErrno)};
    return {};
}

PngWrite writeRgbPng(const RgbImage& image, const fs::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGB;
    const int written = png_image_write_to_file(&png, path.c_str(), 0, image.bytes().data(), 0, nullptr);
    png_image_free(&png);
    if (written != 0) return {};
    return {png.message[0] != '\0' ? std::string(png.message) : "the PNG file could not be written"};
}

std::string freshPngName(const fs::path& directory, const std::string& pictureName) {
    const DataFiles files(directory);
    const std::string stem = fileStem(pictureName);
    std::string name = stem + ".png";
    for (int number = 2; files.exists(name); ++number) name = stem + "-" + std::to_string(number) + ".png";
    return name;
}

PictureSave savePictureAsNewPng(const Picture& picture, const fs::path& directory) {
    const fs::path temporary = directory / (".picture." + std::to_string(::getpid()) + ".png.part");
    const PngWrite write = writePicturePng(picture, temporary);
    if (!write.written()) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return {freshPngName(directory, picture.name), {}, write.problem};
    }
    // link() never replaces a file: when another file took the name meanwhile, the next is tried.
    std::string name;
    std::string problem = "no free file name";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = freshPngName(directory, picture.name);
        const fs::path target = directory / name;
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return {name, target, ""};
        }
        if (errno == EEXIST) {
            // Another file took the name meanwhile: the next one is tried. A name held by what is
            // not a file (a directory) stays the fresh name, so trying again would not help.
            if (freshPngName(directory, picture.name) != name) continue;
            std::error_code ignored;
            problem = fs::is_directory(target, ignored) ? "a directory has that name" : systemError(EEXIST);
            break;
        }
        // A file system without hard links: the name was free a moment ago.
        std::error_code error;
        fs::rename(temporary, target, error);
        if (!error) return {name, target, ""};
        problem = error.message();
        break;
    }
    ::unlink(temporary.c_str());
    return {name, {}, problem};
}

}  // namespace radon
