// XSGRAPH in a real terminal, started from a real MATSIM after a default analysis: the graph is
// legible on an 80x25 pane, its PNG is written, and the answer hands back to MATSIM.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/terminal/tmux_session.h"

namespace radon::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kRunTime = std::chrono::milliseconds(120000);  // a sanitized default analysis is slow

// Pixels of the PNG in the curve's colour (magenta, 0xAA00AA).
int magentaPixels(const fs::path& path) {
    // The simplified libpng interface needs a zeroed structure with its version set before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    // Asking for RGB makes libpng convert whatever the file holds to three bytes a pixel. The row
    // stride of 0 below means rows without padding, so the loop can step through the buffer by
    // threes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    int count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        count += rgb[i] == 0xAA && rgb[i + 1] == 0 && rgb[i + 2] == 0xAA;
    return count;
}

// Waits for the menu before typing, so that the item is not sent to an earlier screen. The
// function returns void because ASSERT_TRUE can only be used in such functions.
void choose(TmuxSession& session, const std::string& item) {
    ASSERT_TRUE(session.waitForText("MAIN MENU")) << session.dump();
    session.sendKeys({item, "Enter"});
}

TEST(XsgraphOnTerminal, GraphOfADefaultRunThenBackToMatsim) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession session;
    // Both programs are needed side by side, as the test goes from matsim to xsgraph and back.
    const fs::path bin = session.directory() / "bin";
    fs::create_directories(bin);
    for (const char* program : {"matsim", "xsgraph"}) {
        fs::copy_file(fs::path(RADON_BIN_DIR) / program, bin / program);
    }
    // The pane size matters: the checks below read fixed rows and columns of an 80 by 25 screen.
    session.start(80, 25, runAndReport(shellQuoted((bin / "matsim").string())));

    // Each key is sent only after its prompt has appeared. The menu items must come in this order,
    // because the graph chosen with 5 draws the results of the analysis started with 3.
    ASSERT_TRUE(session.waitForText("Press any key to continue...")) << session.dump();
    session.sendKeys({"Space"});
    choose(session, "3");
    ASSERT_TRUE(session.waitForText("DO YOU WISH TO EDIT")) << session.dump();
    session.sendKeys({"N", "Enter"});
    ASSERT_TRUE(session.waitForText("DO YOU WANT TO CONTINUE")) << session.dump();
    session.sendKeys({"Y", "Enter"});
    // This wait spans the whole analysis and therefore gets the long time limit.
    ASSERT_TRUE(session.waitForText("Press any key to return to MAIN MENU", kRunTime)) << session.dump();
    session.sendKeys({"Space"});
    choose(session, "4");
    ASSERT_TRUE(session.waitForText("Do you wish to rename")) << session.dump();
    session.sendKeys({"N", "Enter"});
    choose(session, "5");

    ASSERT_TRUE(session.waitForText("Your cross section (k/K or j/J)?")) << session.dump();
    session.sendKeys({"k", "Enter"});
    ASSERT_TRUE(session.waitForText("locate your slice position?")) << session.dump();
    session.sendKeys({"1", "5", "Enter"});
    ASSERT_TRUE(session.waitForText("another cross section/slice position ? (y/n) :")) << session.dump();

    // The titles, labels and question as characters; the curve in magenta in the plot area.
    const PaneScreen screen = session.screen();
    EXPECT_EQ(rowText(screen, 2, 31, 18), "PRESSURE EXTENSION") << session.dump();
    EXPECT_EQ(rowText(screen, 3, 30, 19), "AXIAL CROSS-SECTION") << session.dump();
    EXPECT_TRUE(session.showsText("NUMBER OF CELLS"));
    EXPECT_TRUE(session.showsText("-8000"));
    // The labels for 31 cells, 6 cells and 13 columns apart.
    EXPECT_TRUE(session.showsText(" 1            7           13           19           25           31"));
    int curveCells = 0;
    for (int row = 3; row <= 20; ++row) {
        for (int column = 9; column <= 72; ++column) {
            // Rows and columns count from 1 on the screen but from 0 in the vectors. A cell counts
            // if either of its colours is 5, which is magenta on a terminal, since the curve may
            // be shown by the character or by its background.
            const PaneCell& cell =
                screen[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
            curveCells += cell.foreground == 5 || cell.background == 5;
        }
    }
    EXPECT_GE(curveCells, 30) << session.dump();

    session.sendKeys({"n", "Enter"});
    ASSERT_TRUE(session.waitForText("MAIN MENU")) << session.dump();
    // The first flag of -1 makes MATSIM skip its title, so the menu must come up without it.
    EXPECT_FALSE(session.showsText("INTRODUCTION"));
    // Binary mode keeps the carriage return, which is part of the expected record.
    std::ifstream flags(session.workDirectory() / "FLAG.TMP", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(flags), {}), "-1            -1 \r\n");
    const fs::path png = session.workDirectory() / "cross-section-axial-k15.png";
    ASSERT_TRUE(fs::exists(png));
    // An unreadable PNG gives -1 and so fails here as well.
    EXPECT_GT(magentaPixels(png), 30);
}

}  // namespace
}  // namespace radon::testing
