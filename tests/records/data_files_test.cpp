/*
 * Puts DataFiles through writing, reading, renaming and deleting in a fresh temporary directory.
 * Writing goes by a file number: open, write items, close. The text reaches the disk at the close,
 * so a test reads the file back after closeFile, whose result tells whether the text was stored.
 * Numbers fall into 14-column print zones, and reading takes the items back one at a time,
 * whatever the line layout.
 */
#include "records/data_files.h"

#include <gtest/gtest.h>

#include "model/num_text.h"
#include "tests/support/temp_dir.h"

namespace radon {
namespace {

using testing::TempDir;

// A text padded with blanks to one print zone.
std::string zone(const std::string& text) {
    // Takes at most 14 characters: a longer text would make the unsigned subtraction wrap and the
    // string constructor throw. " 50 " gets 10 blanks.
    return text + std::string(14 - text.size(), ' ');
}

TEST(DataFiles, SeventeenZoneSeparatedNumbersRoundTrip) {
    TempDir dir;
    DataFiles files(dir.path());
    const float values[17] = {50,         50, 6E-07f, 46, 1,     1234,     25,     25, 400, -1.234567E+04f,
                              -12345.67f, 0,  0,      0,  -0.5f, 1.5E-07f, 9999999};
    std::vector<Item> items;
    for (float v : values) items.push_back(numberItem(v));
    ASSERT_TRUE(files.openForWriting(1, "suctpit.tmp"));
    ASSERT_TRUE(files.writeItems(1, items));
    ASSERT_TRUE(files.closeFile(1));

    const std::string line = dir.read("suctpit.tmp");
    EXPECT_EQ(line.substr(0, 28), zone(" 50 ") + zone(" 50 "));
    // The third number starts at 2 * 14 = 28. It is written without an exponent and without a zero
    // before the point.
    EXPECT_EQ(line.substr(28, 10), " .0000006 ");
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");

    ASSERT_TRUE(files.openForReading(1, "SUCTPIT.TMP"));
    for (float v : values) {
        const auto read = files.readNumber(1);
        ASSERT_TRUE(read.has_value());
        // The file holds the rounded number text, so the value read is compared with that text
        // converted back, not with the float written.
        EXPECT_EQ(*read, std::stof(numText(v)));
    }
    EXPECT_FALSE(files.readNumber(1).has_value()) << "reading past the end is a failure";
    files.closeFile(1);
}

TEST(DataFiles, NumbersStartAtZoneStartsAndTextsJoin) {
    TempDir dir;
    DataFiles files(dir.path());
    ASSERT_TRUE(files.openForWriting(2, "CONTOUR.DAT"));
    // LineEnd closes the line right after the number, with no blanks up to the next zone; Join
    // sets the next text directly behind this one.
    files.writeItems(2, {numberItem(1), numberItem(14), numberItem(-400, Separator::LineEnd)});
    files.writeItems(2, {textItem("PRES", Separator::Join), textItem(".DAT", Separator::LineEnd)});
    files.writeItems(2, {numberItem(1.0f / 70.0f), numberItem(2)});
    files.closeFile(2);
    // " 1.428571E-02 " with its blanks is 14 characters long, a full zone, so the 2 follows with
    // no padding in between.
    EXPECT_EQ(dir.read("CONTOUR.DAT"), zone(" 1 ") + zone(" 14 ") + "-400 \r\n" + "PRES.DAT\r\n" +
                                           zone(" 1.428571E-02 ") + zone(" 2 ") + "\r\n");
}

TEST(DataFiles, NamesMatchWithoutLetterCase) {
    TempDir dir;
    DataFiles files(dir.path());
    files.openForWriting(1, "suctpit.tmp");
    files.writeItems(1, {numberItem(1)});
    files.closeFile(1);
    files.openForWriting(1, "SUCTPIT.TMP");  // replaces the same file
    files.writeItems(1, {numberItem(2)});
    files.closeFile(1);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++count;
        // The second open uses capitals but finds the first file, which keeps its lower-case name
        // on disk.
        EXPECT_EQ(entry.path().filename(), "suctpit.tmp");
    }
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(files.openForReading(1, "Suctpit.Tmp"));
    EXPECT_EQ(files.readNumber(1), 2.0f);
    files.closeFile(1);
    EXPECT_TRUE(files.deleteFile("SUCTPIT.TMP"));
    EXPECT_FALSE(dir.has("suctpit.tmp"));
    EXPECT_FALSE(files.deleteFile("SUCTPIT.TMP")) << "deleting a missing file is reported";
}

TEST(DataFiles, ReadingAcceptsLineFeedsCommasQuotesAndBrokenLines) {
    TempDir dir;
    // The blank line after -2E+01 yields no item, while the comma that opens the line after 3
    // stands for an empty one. The quotes keep their inner comma, and the last item needs no line
    // end.
    dir.put("IN.TXT", "  1.5, -2E+01\n\n3\r\n,\"PRES, final.DAT\"  , plain text  \n.25");
    DataFiles files(dir.path());
    ASSERT_TRUE(files.openForReading(1, "in.txt"));
    EXPECT_EQ(files.readNumber(1), 1.5f);
    EXPECT_EQ(files.readNumber(1), -20.0f);
    EXPECT_EQ(files.readNumber(1), 3.0f);
    EXPECT_EQ(files.readNumber(1), 0.0f) << "an empty item reads as 0";
    EXPECT_EQ(files.readText(1), "PRES, final.DAT");
    EXPECT_EQ(files.readText(1), "plain text");
    EXPECT_EQ(files.readNumber(1), 0.25f);
    EXPECT_FALSE(files.readText(1).has_value());
    files.closeFile(1);
    EXPECT_FALSE(files.openForReading(1, "missing.txt"));
}

TEST(DataFiles, AFileIsWrittenWholeOrNotAtAll) {
    TempDir dir;
    dir.put("PRES.DAT", "old run\r\n");
    {
        DataFiles files(dir.path());
        files.openForWriting(1, "PRES.DAT");
        files.writeItems(1, {numberItem(1)});
        EXPECT_EQ(dir.read("PRES.DAT"), "old run\r\n") << "nothing reaches the file before it is closed";
        files.abandonFile(1);
    }
    EXPECT_EQ(dir.read("PRES.DAT"), "old run\r\n");
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++count;
    EXPECT_EQ(count, 1) << "no temporary is left behind";
}

TEST(DataFiles, AFailedWriteIsReported) {
    TempDir dir;
    DataFiles files(dir.path() / "no-such-directory");
    // Opening succeeds although the directory does not exist; the failure shows at the close.
    ASSERT_TRUE(files.openForWriting(1, "SUCTPIT.TMP"));
    files.writeItems(1, {numberItem(1)});
    EXPECT_FALSE(files.closeFile(1));
}

TEST(DataFiles, RenameNeverReplacesAFile) {
    TempDir dir;
    dir.put("contour.dat", "new\r\n");
    dir.put("MYRUN.dat", "kept\r\n");
    DataFiles files(dir.path());
    EXPECT_EQ(files.renameFile("CONTOUR.DAT", "myrun.DAT"), RenameResult::TargetExists);
    EXPECT_EQ(dir.read("MYRUN.dat"), "kept\r\n");
    EXPECT_EQ(files.renameFile("CONTOUR.DAT", "other.dat"), RenameResult::Renamed);
    EXPECT_EQ(dir.read("other.dat"), "new\r\n");
    EXPECT_FALSE(dir.has("contour.dat"));
    EXPECT_EQ(files.renameFile("CONTOUR.DAT", "again.dat"), RenameResult::SourceMissing);
    // other.dat exists by now, so it is the path in the new name that makes this fail, not a
    // missing source.
    EXPECT_EQ(files.renameFile("other.dat", "../escape.dat"), RenameResult::Failed);
}

TEST(DataFiles, PlainFileNames) {
    for (const char* good : {"MYRUN.dat", "a", "run_1.DAT"}) EXPECT_TRUE(isPlainFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "a:b", "a*b", "a?b", "\x01", "a\"b"}) {
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    }
}

}  // namespace
}  // namespace radon
