#include "records/temporary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "records/data_files.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// Someone who can write the data folder plants links at the names a writer might use for its
// temporary; the files they point at must stay as they were.
TEST(TemporaryFile, PlantedLinksAreNeverFollowed) {
    testing::TempDir data;
    testing::TempDir elsewhere;
    elsewhere.put("precious", "keep me");
    const fs::path precious = elsewhere / "precious";
    for (const std::string& name :
         {".CONTOUR.DAT." + std::to_string(::getpid()) + ".part",
          ".contour.dat." + std::to_string(::getpid()) + ".part", std::string(".CONTOUR.DAT.part")}) {
        fs::create_symlink(precious, data / name);
    }
    DataFiles files(data.path());
    ASSERT_TRUE(files.openForWriting(1, "CONTOUR.DAT"));
    ASSERT_TRUE(files.writeItems(1, {numberItem(1.5f, Separator::LineEnd)}));
    ASSERT_TRUE(files.closeFile(1));
    EXPECT_EQ(elsewhere.read("precious"), "keep me");
    EXPECT_EQ(data.read("CONTOUR.DAT"), " 1.5 \r\n");
}

TEST(TemporaryFile, EachTemporaryHasANewNameAndNoneIsLeftBehind) {
    testing::TempDir data;
    std::optional<TemporaryFile> first = TemporaryFile::besideTarget(data / "PRES.DAT");
    std::optional<TemporaryFile> second = TemporaryFile::besideTarget(data / "PRES.DAT");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    EXPECT_EQ(first->path().parent_path(), data.path());
    ASSERT_TRUE(first->write("new") && first->placeAt(data / "PRES.DAT"));
    second.reset();  // dropped unplaced: removed
    EXPECT_EQ(namesIn(data.path()), std::set<std::string>{"PRES.DAT"});
    EXPECT_EQ(data.read("PRES.DAT"), "new");
}

TEST(TemporaryFile, TakesThePermissionsOfAPlainNewFile) {
    testing::TempDir data;
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeWholeFile(data / "OUTP.TMP", "x"));
    ::umask(mask);
    EXPECT_EQ(
        fs::status(data / "OUTP.TMP").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Files made beside the temporaries at the same time (a study writes cases side by side) keep the
// permissions the umask gives them: making a temporary never widens them, not even for a moment.
TEST(TemporaryFile, OtherThreadsKeepTheirPermissions) {
    testing::TempDir data;
    const mode_t mask = ::umask(022);
    std::atomic<bool> making{true};
    std::thread writer([&] {
        while (making) TemporaryFile::besideTarget(data / "OUTP.TMP");  // made and dropped
    });
    constexpr int kDirectories = 3000;
    for (int i = 0; i < kDirectories; ++i) fs::create_directory(data / ("case-" + std::to_string(i)));
    making = false;
    writer.join();
    ::umask(mask);
    const fs::perms plain = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
    int widened = 0;
    for (int i = 0; i < kDirectories; ++i)
        widened += (fs::status(data / ("case-" + std::to_string(i))).permissions() & fs::perms::all) != plain;
    EXPECT_EQ(widened, 0) << "directories made with other permissions than the umask gives";
}

// A target that is a link is replaced by the new file; the file it pointed at is not written.
TEST(TemporaryFile, ATargetLinkIsReplacedNotWrittenThrough) {
    testing::TempDir data;
    testing::TempDir elsewhere;
    elsewhere.put("precious", "keep me");
    fs::create_symlink(elsewhere / "precious", data / "MATDIM.TMP");
    ASSERT_TRUE(writeWholeFile(data / "MATDIM.TMP", "new"));
    EXPECT_FALSE(fs::is_symlink(data / "MATDIM.TMP"));
    EXPECT_EQ(data.read("MATDIM.TMP"), "new");
    EXPECT_EQ(elsewhere.read("precious"), "keep me");
}

TEST(TemporaryFile, AFolderThatTakesNoFileWritesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    testing::TempDir data;
    fs::permissions(data.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(writeWholeFile(data / "OUTP.TMP", "x"));
    fs::permissions(data.path(), fs::perms::owner_all);
    EXPECT_TRUE(namesIn(data.path()).empty());
}

}  // namespace
}  // namespace radon
