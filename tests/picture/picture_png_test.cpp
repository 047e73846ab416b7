/*
 * Writes pictures and RGB images as PNG files, reads them back through libpng and compares single
 * pixels, then checks what is reported when writing fails. Two layers are covered: the plain
 * writers, which take a path and return a problem text, and savePictureAsNewPng(), which picks a
 * free name from the picture's name and leaves no partial file behind. Each test works in a
 * temporary directory of its own, so directory entries can be counted exactly.
 */
#include "picture/picture_png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "picture/colour_numbers.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// The picture's pixels as read back from its PNG file, in RGB.
std::vector<std::uint8_t> readRgb(const fs::path& path, png_uint_32& width, png_uint_32& height) {
    png_image image{};
    // libpng's simplified API requires the version to be set before the first call and the rest of
    // the structure to be zero.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format has to be set before the buffer is sized, because PNG_IMAGE_SIZE depends on it.
    // Asking for RGB also makes libpng turn palette indices into colours, so both kinds of file
    // can be compared in the same way.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    return rgb;
}

TEST(PicturePng, HoldsThePixelsInThePaletteColours) {
    TempDir dir;
    Picture picture;
    // One pixel of each colour number, 40 apart in row 7; the last is at x = 600, still inside the
    // 640 columns.
    for (int x = 0; x < 16; ++x) picture.at(x * 40, 7) = static_cast<std::uint8_t>(x);
    ASSERT_TRUE(writePicturePng(picture, dir / "p.png").written());

    png_uint_32 width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = readRgb(dir / "p.png", width, height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    for (int x = 0; x < 16; ++x) {
        // Three bytes a pixel and no padding between rows: colour 2 is at (7 * 640 + 80) * 3 =
        // 13680.
        const std::size_t at = (7u * 640u + static_cast<std::size_t>(x) * 40u) * 3u;
        EXPECT_EQ(rgb[at], kVgaPalette[static_cast<std::size_t>(x)].red) << x;
        EXPECT_EQ(rgb[at + 1], kVgaPalette[static_cast<std::size_t>(x)].green) << x;
        EXPECT_EQ(rgb[at + 2], kVgaPalette[static_cast<std::size_t>(x)].blue) << x;
    }
    EXPECT_EQ(kVgaPalette[kLightBlue].blue, 0xFF);
    EXPECT_EQ(kVgaPalette[kBrown].green, 0x55);
}

TEST(PicturePng, RgbImagesKeepTheirColours) {
    TempDir dir;
    RgbImage image(30, 20, Rgb{10, 20, 30});
    image.fill(5, 5, 2, 2, Rgb{200, 100, 50});
    ASSERT_TRUE(writeRgbPng(image, dir / "map.png").written());
    png_uint_32 width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = readRgb(dir / "map.png", width, height);
    ASSERT_EQ(width, 30u);
    ASSERT_EQ(height, 20u);
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 3),
              (std::vector<std::uint8_t>{10, 20, 30}));
    // The box starts at (5, 5) and is 2 by 2, so (6, 6) is its last pixel. Reading that one also
    // shows that the last two arguments of fill() are a size and not a second corner.
    const std::size_t at = (6u * 30u + 6u) * 3u;
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin() + at, rgb.begin() + at + 3),
              (std::vector<std::uint8_t>{200, 100, 50}));
}

// Both writers say why a file could not be written, in the system's words.
TEST(PicturePng, AFileThatCannotBeWrittenSaysWhy) {
    TempDir dir;
    // A directory under the target name makes opening it for writing fail, even for a user with
    // every permission.
    fs::create_directory(dir / "taken.png");
    const std::function<PngWrite(const fs::path&)> writers[] = {
        [](const fs::path& path) { return writePicturePng(Picture{}, path); },
        [](const fs::path& path) {
            return writeRgbPng(RgbImage(8, 8, Rgb{0, 0, 0}), path);
        },
    };
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "taken.png", "Is a directory"},
        {dir / "missing" / "p.png", "No such file or directory"},
    };
    for (const auto& write : writers) {
        for (const auto& [path, problem] : cases) {
            const PngWrite written = write(path);
            EXPECT_FALSE(written.written()) << path;
            EXPECT_EQ(written.problem, problem) << path;
        }
    }
}

// While it lives, files of this process cannot grow beyond a few bytes: writing more fails as
// on a full disk ("File too large"), not on opening.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error instead and the writer can report it. It is
        // ignored before the limit is lowered, so there is no moment in which a write could end
        // the test program.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the
        // destructor raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The reverse order of the constructor: the limit goes back first, while the signal is
        // still ignored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

TEST(PicturePng, AFileCutShortWhileWritingSaysWhy) {
    TempDir dir;
    PngWrite picture, image;
    {
        // The PNG signature takes 8 bytes and the header chunk 25, together 33 of the 40. The
        // limit holds for the whole process, so it lives only in this block and is gone before the
        // expectations print anything.
        const FileSizeLimit limit(40);  // the signature and the header fit, the pixels do not
        picture = writePicturePng(Picture{}, dir / "p.png");
        image = writeRgbPng(RgbImage(8, 8, Rgb{0, 0, 0}), dir / "map.png");
    }
    EXPECT_EQ(picture.problem, "File too large");
    EXPECT_EQ(image.problem, "File too large");
    // The lambda ends the limit as soon as the save has returned. A failed save still names the
    // file it was meant for, but must not leave it in the directory.
    const PictureSave save = [&] {
        const FileSizeLimit limit(40);
        Picture named;
        named.name = "slab-figure";
        return savePictureAsNewPng(named, dir.path());
    }();
    EXPECT_EQ(save.problem, "File too large");
    EXPECT_EQ(save.fileName, "slab-figure.png");
    EXPECT_FALSE(dir.has("slab-figure.png"));
}

TEST(PicturePng, FreshNamesSkipFilesOfTheNameInAnyLetterCase) {
    TempDir dir;
    EXPECT_EQ(freshPngName(dir.path(), "slab-figure"), "slab-figure.png");
    // On a file system that ignores letter case, this name and slab-figure.png would be the same
    // file. Numbering starts at 2, and as that is taken too, 3 is the first free one.
    dir.put("Slab-Figure.PNG", "x");
    dir.put("slab-figure-2.png", "x");
    EXPECT_EQ(freshPngName(dir.path(), "slab-figure"), "slab-figure-3.png");
    // Characters such as the slash become hyphens, so a picture's name cannot point into another
    // directory.
    EXPECT_EQ(freshPngName(dir.path(), "a b/c"), "a-b-c.png");
    EXPECT_EQ(freshPngName(dir.path(), ""), "picture.png");
}

TEST(PicturePng, ASavedPictureTakesAFreshNameAndNeverReplacesAFile) {
    TempDir dir;
    Picture picture;
    picture.name = "cross-section-axial-k15";
    dir.put("cross-section-axial-k15.png", "someone else's");
    const PictureSave save = savePictureAsNewPng(picture, dir.path());
    EXPECT_TRUE(save.saved());
    EXPECT_EQ(save.fileName, "cross-section-axial-k15-2.png");
    EXPECT_EQ(save.path, dir / "cross-section-axial-k15-2.png");
    EXPECT_EQ(dir.read("cross-section-axial-k15.png"), "someone else's");
    png_uint_32 width = 0, height = 0;
    EXPECT_EQ(readRgb(save.path, width, height).size(), 640u * 480u * 3u);
    // Nothing but the two pictures is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(PicturePng, APictureThatCannotBeSavedSaysUnderWhichNameAndWhy) {
    TempDir dir;
    // A file of that name would only move the picture on to the next number, but a directory in
    // the way is reported as a problem under the first name.
    fs::create_directory(dir / "slab-figure.png");
    Picture picture;
    picture.name = "slab-figure";
    struct Case {
        fs::path directory;
        std::string fileName, problem;
    };
    const Case cases[] = {
        {dir.path(), "slab-figure.png", "a directory has that name"},
        {dir / "missing", "slab-figure.png", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const PictureSave save = savePictureAsNewPng(picture, c.directory);
        EXPECT_FALSE(save.saved()) << c.directory;
        EXPECT_EQ(save.fileName, c.fileName) << c.directory;
        EXPECT_EQ(save.problem, c.problem) << c.directory;
        // The path is filled in only for a picture that was saved, while the file name is there in
        // both cases for the message.
        EXPECT_TRUE(save.path.empty()) << c.directory;
    }
    // The temporary file is gone again; the directory in the way is untouched.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_directory(dir / "slab-figure.png"));
}

}  // namespace
}  // namespace radon
