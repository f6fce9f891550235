// The text viewer: loading limits, line cutting, tabs and scrolling.
#include "viewer/text_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text_screen.h"
#include "tests/support/mask_fixture.h"

namespace {

// A window of rows 2 to 24 (23 rows, h = 22) at columns 2 to 79, as the information screen uses.
class ViewerTest : public ::testing::Test {
  protected:
    // Runs the viewer over the text with the keys; returns the window's first column of each row
    // (as text, trailing blanks removed) at each wait for input.
    std::vector<std::vector<std::string>> view(const std::string& text, const std::string& keys) {
        test_support::write_file(dir.file("t.inf"), text);
        std::vector<std::vector<std::string>> views;
        test_support::fresh_pc_observed(keys, [&] {
            std::vector<std::string> rows;
            for (int row = 2; row <= 24; ++row) {
                std::string line = test_support::screen_row(row).substr(1, 78);
                line.erase(line.find_last_not_of(' ') + 1);
                rows.push_back(line);
            }
            views.push_back(rows);
        });
        viewer::view_text_file(1, 32767, 2, 2, 79, 24, 0, 7, dir.file("t.inf"));
        return views;
    }
    static std::string numbered_lines(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
        return text;
    }
    test_support::TempDirectory dir;
};

TEST_F(ViewerTest, AShortTextStaysPutWhateverKey) {
    auto views = view(numbered_lines(5), "Down\nPgDn\nEnd\nHome\nEnter\nEsc");
    ASSERT_EQ(views.size(), 6u);
    for (const auto& rows : views) {
        EXPECT_EQ(rows[0], "Zeile 1");
        EXPECT_EQ(rows[4], "Zeile 5");
        EXPECT_EQ(rows[5], "");
    }
}

TEST_F(ViewerTest, PagesScrollByTheWindowHeightAndStopAtTheEnds) {
    auto views = view(numbered_lines(60), "PgDn\nPgDn\nPgDn\nUp\nPgUp\nPgUp\nEnd\nHome\nDown\nEsc");
    auto top = [&](std::size_t i) { return views[i][0]; };
    EXPECT_EQ(top(0), "Zeile 1");
    EXPECT_EQ(top(1), "Zeile 24");  // 23 lines on
    EXPECT_EQ(top(2), "Zeile 38");  // stops with line 60 in the bottom row
    EXPECT_EQ(views[2][22], "Zeile 60");
    EXPECT_EQ(top(3), "Zeile 38");
    EXPECT_EQ(top(4), "Zeile 37");
    EXPECT_EQ(top(5), "Zeile 14");
    EXPECT_EQ(top(6), "Zeile 1");   // stops at the first line
    EXPECT_EQ(top(7), "Zeile 38");  // End
    EXPECT_EQ(top(8), "Zeile 1");   // Home
    EXPECT_EQ(top(9), "Zeile 2");
}

TEST_F(ViewerTest, TabsEmptyLinesAndAMissingLastLineEnd) {
    auto views = view("\tein\r\n\t\tzwei\r\n\r\nletzte", "Esc");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0][0], std::string(8, ' ') + "ein");
    EXPECT_EQ(views[0][1], std::string(16, ' ') + "zwei");
    EXPECT_EQ(views[0][2], "");
    EXPECT_EQ(views[0][3], "letzt");  // the last character is lost without a line end
}

TEST_F(ViewerTest, FileSizeLimitIs64000Bytes) {
    std::string exact(64000, 'x');
    for (std::size_t i = 70; i < exact.size(); i += 72) exact[i - 1] = '\r', exact[i] = '\n';
    auto views = view(exact, "Esc");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0][0], std::string(69, 'x'));

    test_support::write_file(dir.file("big.inf"), exact + "x");
    test_support::fresh_pc();  // no key needed: the message pauses on its own
    viewer::view_text_file(1, 32767, 2, 2, 79, 24, 0, 7, dir.file("big.inf"));
    EXPECT_EQ(test_support::screen_row(2).substr(1, 13), "Datei zu gro\xE1");

    // A sparse 1 GB file is refused as soon as its 64001st byte is read.
    std::filesystem::resize_file(dir.file("big.inf"), std::uintmax_t{1} << 30);
    test_support::fresh_pc();
    viewer::view_text_file(1, 32767, 2, 2, 79, 24, 0, 7, dir.file("big.inf"));
    EXPECT_EQ(test_support::screen_row(2).substr(1, 13), "Datei zu gro\xE1");
}

TEST_F(ViewerTest, TooManyLinesAndAMissingFileGiveMessages) {
    test_support::write_file(dir.file("lines.inf"), std::string(2 * 32000, '\r'));
    test_support::fresh_pc();
    viewer::view_text_file(1, 32767, 2, 2, 79, 24, 0, 7, dir.file("lines.inf"));
    // The table fills while the text is cut, after the loading notice.
    EXPECT_EQ(test_support::screen_row(2).substr(1, 44),
              "Informationen werden geladen...Datei zu gro\xE1");

    test_support::fresh_pc();
    viewer::view_text_file(1, 32767, 2, 2, 79, 24, 0, 7, dir.file("none.inf"));
    EXPECT_EQ(test_support::screen_row(2).substr(1, 20), "Datei nicht gefunden");
}

TEST_F(ViewerTest, MouseMovesScrollAtTheViewersThreshold) {
    auto views = view(numbered_lines(60), "mouse 0 16\nclick right");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1][0], "Zeile 2");
}

}  // namespace
