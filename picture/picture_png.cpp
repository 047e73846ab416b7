#include "picture/picture_png.h"

#include <png.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "picture/vga_palette.h"
#include "records/data_files.h"
#include "records/temporary_file.h"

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

// Opens a new temporary of its own beside the path (never a name that is there already) as a
// stream for the writer.
std::FILE* openTemporaryStream(std::optional<TemporaryFile>& temporary, const fs::path& besideOf,
                               std::string& problem) {
    temporary = TemporaryFile::besideTarget(besideOf);
    if (!temporary) {
        problem = systemError(errno);
        return nullptr;
    }
    std::FILE* file = ::fdopen(temporary->releaseDescriptor(), "wb");
    if (file == nullptr) problem = systemError(errno);
    return file;
}

// Writes through a temporary that is renamed onto the path once the file is whole, so the path
// holds a whole picture or stays as it was, and a link planted at it is replaced, not followed.
template <typename Write>
PngWrite writePngWhole(const fs::path& path, Write write) {
    std::optional<TemporaryFile> temporary;
    std::string problem;
    std::FILE* file = openTemporaryStream(temporary, path, problem);
    if (file == nullptr) return {problem};
    PngWrite written = write(file);
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!written.written()) return written;
    if (!closed) return {systemError(errno)};
    if (!temporary->renameOnto(path)) return {systemError(errno)};
    return {};
}

}  // namespace

PngWrite writePicturePng(const Picture& picture, std::FILE* file) {
    std::vector<png_byte> pixels(picture.pixels.begin(), picture.pixels.end());
    for (auto& pixel : pixels) pixel &= 15;
    std::vector<png_bytep> rows(Picture::kHeight);
    for (int y = 0; y < Picture::kHeight; ++y)
        rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y) * Picture::kWidth];
    errno = 0;
    LibpngError error;
    const char* failed = writeRows(file, rows.data(), error);
    // A failed write of the file itself says more in the system's words than in libpng's.
    const int writeErrno = errno;
    if (failed != nullptr) return {writeErrno != 0 ? systemError(writeErrno) : std::string(failed)};
    return {};
}

PngWrite writeRgbPng(const RgbImage& image, std::FILE* file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGB;
    const int written = png_image_write_to_stdio(&png, file, 0, image.bytes().data(), 0, nullptr);
    png_image_free(&png);
    if (written != 0) return {};
    return {png.message[0] != '\0' ? std::string(png.message) : "the PNG file could not be written"};
}

PngWrite writePicturePng(const Picture& picture, const fs::path& path) {
    return writePngWhole(path, [&picture](std::FILE* file) { return writePicturePng(picture, file); });
}

PngWrite writeRgbPng(const RgbImage& image, const fs::path& path) {
    return writePngWhole(path, [&image](std::FILE* file) { return writeRgbPng(image, file); });
}

std::string freshPngName(const fs::path& directory, const std::string& pictureName) {
    const DataFiles files(directory);
    const std::string stem = fileStem(pictureName);
    std::string name = stem + ".png";
    for (int number = 2; files.exists(name); ++number) name = stem + "-" + std::to_string(number) + ".png";
    return name;
}

PictureSave savePictureAsNewPng(const Picture& picture, const fs::path& directory) {
    std::optional<TemporaryFile> written;
    std::string openProblem;
    std::FILE* file = openTemporaryStream(written, directory / "picture.png", openProblem);
    if (file == nullptr) return {freshPngName(directory, picture.name), {}, openProblem};
    PngWrite write = writePicturePng(picture, file);
    errno = 0;
    if (std::fclose(file) != 0 && write.written()) write = {systemError(errno)};
    if (!write.written()) return {freshPngName(directory, picture.name), {}, write.problem};
    const fs::path temporary = written->path();  // removed when `written` goes
    // link() never replaces a file: when another file took the name meanwhile, the next is tried.
    std::string name;
    std::string problem = "no free file name";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = freshPngName(directory, picture.name);
        const fs::path target = directory / name;
        if (::link(temporary.c_str(), target.c_str()) == 0) return {name, target, ""};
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
        if (written->renameOnto(target)) return {name, target, ""};
        problem = systemError(errno);
        break;
    }
    return {name, {}, problem};
}

}  // namespace radon
